#pragma once

#include <QPointer>
#include <QWidget>

class AppContext;
class NoticeBar;
class QStackedLayout;

// The root window. It shows the loading screen while the session is being restored, the login
// screen while nobody is signed in and the application frame otherwise, and keeps the theme in
// step with the settings' dark-mode flag, changing over 200 ms.
class RealEstateApp : public QWidget
{
    Q_OBJECT
public:
    enum class Face { loading, login, frame };
    static constexpr int themeTransitionMs = 200;

    explicit RealEstateApp(AppContext &context, QWidget *parent = nullptr);
    ~RealEstateApp() override;

    // The loading screen wins even when a user is already known.
    static Face faceFor(bool isCheckingAuth, bool isSignedIn);

    Face face() const { return _face; }
    QWidget *currentScreen() const { return _screen; }
    bool isDarkThemeApplied() const { return _darkApplied; }
    NoticeBar *notices() const { return _notices; }

signals:
    void faceChanged(RealEstateApp::Face face);

private:
    void _update();
    void _applyTheme(bool dark);

    AppContext &_context;
    QStackedLayout *_stack = nullptr;
    QPointer<QWidget> _screen;
    NoticeBar *_notices = nullptr;
    Face _face = Face::loading;
    bool _hasFace = false;
    bool _darkApplied = false;
};
