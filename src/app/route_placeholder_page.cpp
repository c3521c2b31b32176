/*
 * Stacks an icon, a heading and a message in a centred column once, and keeps colours apart from
 * that layout: _restyle() reads them from the palette, at the end of the constructor and again on
 * each palette change.
 */
#include "app/route_placeholder_page.h"

#include "shared/shell/shell_style.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

RoutePlaceholderPage::RoutePlaceholderPage(
    const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent)
    , _title(title)
{
    setObjectName(QStringLiteral("routePlaceholder"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    // The stretches of 1 here and 2 at the end share out the spare height, so with 300 px left
    // over the group sits 100 px below the top margin.
    column->addStretch(1);
    _icon = new QLabel(ShellStyle::iconGlyph(QStringLiteral("construction")), this);
    _icon->setFont(ShellStyle::iconFont(40));
    _icon->setAlignment(Qt::AlignCenter);
    _heading = new QLabel(title, this);
    _heading->setObjectName(QStringLiteral("placeholderTitle"));
    _heading->setFont(ShellStyle::headingFont(24, QFont::Bold));
    _heading->setAlignment(Qt::AlignCenter);
    _message = new QLabel(message, this);
    _message->setFont(ShellStyle::bodyFont(13));
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    column->addWidget(_icon);
    column->addSpacing(8);
    column->addWidget(_heading);
    column->addSpacing(4);
    column->addWidget(_message);
    column->addStretch(2);
    _restyle();
}

void RoutePlaceholderPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        _restyle();
    QWidget::changeEvent(event);
}

void RoutePlaceholderPage::_restyle()
{
    QColor tint = ShellStyle::primary(this);
    tint.setAlphaF(0.55);
    // HexArgb keeps the alpha that a plain name() would drop: 0.55 comes out as 8c in front of the
    // RGB digits.
    _icon->setStyleSheet(QStringLiteral("color: %1;").arg(tint.name(QColor::HexArgb)));
    _heading->setStyleSheet(QStringLiteral("color: %1;").arg(ShellStyle::onSurface(this).name()));
    _message->setStyleSheet(QStringLiteral("color: %1;").arg(ShellStyle::muted(this).name()));
}
