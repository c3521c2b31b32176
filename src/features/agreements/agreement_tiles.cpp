/*
 * Paints three small themed widgets for the agreement screens: a tinted rounded box, an icon on a
 * tinted disc or rounded square, and a one-pixel rule. Each connects the theme controller's change
 * signal to its own update and looks the colours up again while painting, so a new theme shows
 * without rebuilding anything.
 */
#include "features/agreements/agreement_tiles.h"

#include "shared/components/icon_glyph.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QPainter>

namespace AgreementTiles {

TintBox::TintBox(TextRole role, QWidget *parent)
    : QWidget(parent)
    , _role(role)
{
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void TintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = ThemedLabel::colorFor(_role);
    const bool dark = ThemeController::current().isDark();
    p.setPen(QPen(AppColors::withAlpha(base, dark ? 0.35 : 0.25), 1));
    p.setBrush(AppColors::withAlpha(base, dark ? 0.14 : 0.07));
    // Half a pixel in on each side keeps the one-pixel outline inside the widget; on the bare
    // rectangle its outer half would be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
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
    // A negative radius asks for half the height, which turns the square into a circle: size 40
    // gives 20.
    const qreal r = _radius < 0 ? height() / 2.0 : _radius;
    p.drawRoundedRect(QRectF(rect()), r, r);
}

Divider::Divider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeController::current().divider);
}

} // namespace AgreementTiles
