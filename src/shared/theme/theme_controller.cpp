/*
 * Applies a theme to the application and fades the windows over to it. setDarkMode() ends any fade
 * in progress, covers each visible window with a picture of its present look, applies the new
 * theme beneath, and then lets the pictures fade. That order matters: a picture taken after
 * _apply() would already show the new look. Without overlays the change is immediate.
 */
#include "shared/theme/theme_controller.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_style_sheet.h"
#include "shared/components/menu_placement.h"
#include "shared/forms/wheel_guard.h"
#include "shared/theme/focus_ring.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {
// A picture of a window's old look laid over it, fading out.
class ThemeFadeOverlay final : public QWidget
{
public:
    ThemeFadeOverlay(QWidget *window, QPixmap picture)
        : QWidget(window)
        , _picture(std::move(picture))
    {
        setObjectName(QStringLiteral("themeFadeOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
        raise();
        show();
    }
    void setOpacity(qreal opacity)
    {
        _opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(_opacity);
        p.drawPixmap(0, 0, _picture);
    }

private:
    QPixmap _picture;
    qreal _opacity = 1.0;
};
} // namespace

ThemeController &ThemeController::instance()
{
    // Created on first use as a child of the application. Code run inside this initialiser must
    // not call instance() again, because the static is not yet set.
    static ThemeController *controller = [] {
        auto *c = new ThemeController;
        c->_apply(AppTheme::lightTheme());
        FocusRing::install();
        WheelGuard::install();
        MenuPlacement::install();
        return c;
    }();
    return *controller;
}

ThemeController::ThemeController()
    : QObject(QCoreApplication::instance())
{ }

bool ThemeController::isTransitionRunning() const
{
    return !_animation.isNull();
}

void ThemeController::setDarkMode(bool dark)
{
    if (dark == isDarkMode())
        return;
    // Removes the overlays of an unfinished fade first, otherwise grab() would include them in the
    // new pictures.
    _finishTransition();

    QList<QWidget *> overlays;
    // A duration of 0 makes no overlays, and _startTransition() then returns without an animation.
    if (_transitionMs > 0) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->isMinimized() || window->windowType() == Qt::Popup
                || window->windowType() == Qt::ToolTip)
                continue;
            overlays << new ThemeFadeOverlay(window, window->grab());
        }
    }
    _apply(AppTheme::forDarkMode(dark));
    _startTransition(overlays);
}

void ThemeController::_apply(const ThemeData &theme)
{
    // Stored before the style sheet and the signal, so that widgets repainting because of them
    // read the new theme from current().
    _theme = theme;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        AppFonts::load();
        QFont base(AppFonts::bodyFamily());
        base.setPixelSize(14);
        // Unhinted like the text styles: what the style sheet draws (buttons, fields, menus)
        // inherits it, and a face at a size hinted two ways was two font engines to make.
        base.setHintingPreference(QFont::PreferNoHinting);
        QApplication::setFont(base);
        QApplication::setPalette(_theme.palette());
        qApp->setStyleSheet(AppStyleSheet::build(_theme));
    }
    emit themeChanged();
}

void ThemeController::_startTransition(const QList<QWidget *> &overlays)
{
    if (overlays.isEmpty())
        return;
    for (QWidget *overlay : overlays) {
        // Raised again because widgets may have been added or raised while the theme was applied.
        overlay->raise();
        _overlays << overlay;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(_transitionMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        for (const auto &overlay : std::as_const(_overlays)) {
            // An overlay is deleted with its window, which may close during the fade; its pointer
            // is then null.
            if (overlay)
                static_cast<ThemeFadeOverlay *>(overlay.data())->setOpacity(value.toReal());
        }
    });
    connect(animation, &QVariantAnimation::finished, this, &ThemeController::_finishTransition);
    _animation = animation;
    animation->start();
}

void ThemeController::_finishTransition()
{
    if (_animation) {
        // Disconnected before stopping, so the animation can no longer call back into this object.
        _animation->disconnect(this);
        _animation->stop();
        // This method also runs from the animation's own finished() signal, where deleting the
        // sender directly would destroy it while it is still emitting.
        _animation->deleteLater();
        _animation = nullptr;
    }
    for (const auto &overlay : std::as_const(_overlays))
        delete overlay.data();
    _overlays.clear();
}
