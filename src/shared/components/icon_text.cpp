#include "shared/components/icon_text.h"

#include "shared/components/icon_glyph.h"

#include <QHBoxLayout>

IconText::IconText(const QString &icon, const QString &text, TextStyleFactory style, TextRole role,
    QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    _label = new ThemedLabel(text, std::move(style), role, this);
    // The icon stands as tall as a line of the text, on its first line when it wraps.
    const int size = qMax(12, _label->fontMetrics().height());
    _glyph = new IconGlyph(icon, size, role, this);
    _glyph->setObjectName(QStringLiteral("iconTextGlyph"));
    _glyph->setFixedSize(size, size);
    row->addWidget(_glyph, 0, Qt::AlignTop);
    row->addWidget(_label, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}
