/*
 * Draws the tinted surfaces of the agreement screens: a box whose fill and border strengths are
 * passed to TintBox, and an icon tile that paints its own background under a child glyph and
 * repaints when the theme changes.
 */
#include "features/agreements/widgets/agreement_tiles.h"

#include "shared/components/icon_glyph.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>

namespace AgreementTiles {

TintBox *tintBox(TextRole role, QWidget *parent)
{
    return new TintBox(TintBox::tinted(role,
                           { .fill = 0.07, .darkFill = 0.14, .border = 0.25, .darkBorder = 0.35 }),
        10, parent);
}

TintedIcon::TintedIcon(const QString &icon, int size, int radius, QWidget *parent)
    : QWidget(parent)
    , _radius(radius)
{
    setFixedSize(size, size);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new IconGlyph(icon, size / 2, TextRole::accent, this), 0, Qt::AlignCenter);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void TintedIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const ThemeData &t = ThemeController::current();
    p.setBrush(AppColors::withAlpha(t.roles.brandAccent, t.isDark() ? 0.22 : 0.12));
    // A negative radius becomes half the height: a 40 px tile gets 20 and, being square, is drawn
    // as a circle. Zero is kept and gives sharp corners.
    const qreal r = _radius < 0 ? height() / 2.0 : _radius;
    p.drawRoundedRect(QRectF(rect()), r, r);
}

} // namespace AgreementTiles
