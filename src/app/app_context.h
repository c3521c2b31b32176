#pragma once

#include <QObject>
#include <functional>
#include <memory>

class MockAuthProvider;
class SettingsViewModel;
class ShellAppearance;
class ShellSession;
class SyncService;
struct AppServices;

// Owns what the screens share: the sign-in session, the settings' appearance and (as they come)
// the view models, each made on first use and kept for the rest of the run, and hands out the
// sync service that start-up made. Screens reach these only through the context they are given.
class AppContext : public QObject
{
    Q_OBJECT
public:
    using SessionFactory = std::function<std::unique_ptr<ShellSession>(AppContext &)>;
    using AppearanceFactory = std::function<std::unique_ptr<ShellAppearance>(AppContext &)>;

    explicit AppContext(SyncService *syncService, QObject *parent = nullptr);
    // The real session and settings: made from start-up's repositories on first use.
    explicit AppContext(AppServices &services, QObject *parent = nullptr);
    ~AppContext() override;

    SyncService *syncService() const { return _syncService; }

    // Made on first use by the factory in force, or signed out / light when none is set.
    ShellSession &session();
    ShellAppearance &appearance();
    bool hasSession() const { return _session != nullptr; }

    // Only with start-up's services; made on first use and kept for the run.
    MockAuthProvider &authProvider();
    SettingsViewModel &settingsViewModel();
    bool hasServices() const { return _services != nullptr; }
    bool hasAppearance() const { return _appearance != nullptr; }

    // Only before the first use; a later call has no effect on an object already made.
    void setSessionFactory(SessionFactory factory) { _sessionFactory = std::move(factory); }
    void setAppearanceFactory(AppearanceFactory factory)
    {
        _appearanceFactory = std::move(factory);
    }

private:
    SyncService *_syncService;
    AppServices *_services = nullptr;
    std::unique_ptr<SettingsViewModel> _settingsViewModel;
    std::unique_ptr<MockAuthProvider> _authProvider;
    SessionFactory _sessionFactory;
    AppearanceFactory _appearanceFactory;
    std::unique_ptr<ShellSession> _session;
    std::unique_ptr<ShellAppearance> _appearance;
};
