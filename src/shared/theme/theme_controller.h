#pragma once

#include "core/theme/app_theme.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QWidget;

// Holds the theme in force for the whole application and carries it to every open window:
// the palette and the generated style sheet go to the application, drawn controls repaint on
// themeChanged(), and a change cross-fades each visible window from its old look.
class ThemeController : public QObject
{
    Q_OBJECT

public:
    // The first call applies the light theme to the application.
    static ThemeController &instance();
    static const ThemeData &current() { return instance().theme(); }
    static const ColorRoles &roles() { return instance().theme().roles; }

    const ThemeData &theme() const { return _theme; }
    bool isDarkMode() const { return _theme.isDark(); }

    // Switches the theme; open windows fade from the old look over transitionMs().
    void setDarkMode(bool dark);
    int transitionMs() const { return _transitionMs; }
    void setTransitionMs(int ms) { _transitionMs = ms; }
    bool isTransitionRunning() const;

signals:
    void themeChanged();

private:
    ThemeController();
    void _apply(const ThemeData &theme);
    void _startTransition(const QList<QWidget *> &overlays);
    void _finishTransition();

    ThemeData _theme;
    int _transitionMs = 200;
    QPointer<QVariantAnimation> _animation;
    QList<QPointer<QWidget>> _overlays;
};
