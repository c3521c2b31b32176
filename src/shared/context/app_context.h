#pragma once


#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class MockAuthProvider;
class Navigator;
class SettingsViewModel;
class ShellAppearance;
class ShellSession;
class SyncService;

// What the screens share, and the one way they reach it. Every view model (and the sign-in
// session) is made by its factory the first time a screen asks for it, owned here for the rest
// of the run and handed to every later asker:
//
//     PropertyViewModel &properties = context.model<PropertyViewModel>();
//
// The application's composition root (AppServicesContext in app/) registers the real factories
// over start-up's services (AppModels::registerDefaults, one line per model). A test gives the
// models it needs their own factories, e.g. over the in-memory repositories of tests/support:
//
//     AppContext context(&syncService);
//     context.setFactory<PropertyViewModel>([&](AppContext &) {
//         return std::make_unique<PropertyViewModel>(buildings, properties, units);
//     });
class AppContext : public QObject
{
    Q_OBJECT
public:
    template<typename T> using Factory = std::function<std::unique_ptr<T>(AppContext &)>;
    using SessionFactory = std::function<std::unique_ptr<ShellSession>(AppContext &)>;
    using AppearanceFactory = std::function<std::unique_ptr<ShellAppearance>(AppContext &)>;

    explicit AppContext(SyncService *syncService, QObject *parent = nullptr);
    ~AppContext() override;

    SyncService *syncService() const { return _syncService; }

    // The one T of the run, made on first use; throws std::logic_error when T has no factory.
    template<typename T> T &model() { return static_cast<T &>(_model(T::staticMetaObject)); }
    // The T made so far, or nullptr.
    template<typename T> T *existing() const
    {
        return static_cast<T *>(_existing(T::staticMetaObject));
    }
    template<typename T> bool canMake() const { return _entries.count(&T::staticMetaObject) > 0; }
    // Replaces T's factory; has no effect on a T already made.
    template<typename T> void setFactory(Factory<T> factory)
    {
        _setFactory(T::staticMetaObject,
            [factory = std::move(factory)](
                AppContext &context) -> std::unique_ptr<QObject> { return factory(context); });
    }

    // Made on first use by the factory in force, or signed out / light when none is set.
    ShellSession &session();
    ShellAppearance &appearance();
    bool hasSession() const { return _session != nullptr; }
    bool hasAppearance() const { return _appearance != nullptr; }

    // The sign-in session and the settings; made on first use. Templates so that this layer
    // names the feature types without including them: the caller's include completes them.
    template<typename Auth = MockAuthProvider> Auth &authProvider() { return model<Auth>(); }
    template<typename Settings = SettingsViewModel> Settings &settingsViewModel()
    {
        return model<Settings>();
    }

    // How the screens open another area's pages and dialogs. The application's context
    // (AppServicesContext) holds its navigator from the start; any other has one only when it is
    // given one, and navigator() throws std::logic_error until then.
    Navigator &navigator();
    bool hasNavigator() const { return _navigator != nullptr; }
    void setNavigator(std::unique_ptr<Navigator> navigator);

    // Only before the first use; a later call has no effect on an object already made.
    void setSessionFactory(SessionFactory factory) { _sessionFactory = std::move(factory); }
    void setAppearanceFactory(AppearanceFactory factory)
    {
        _appearanceFactory = std::move(factory);
    }

private:
    using AnyFactory = std::function<std::unique_ptr<QObject>(AppContext &)>;
    struct Entry
    {
        AnyFactory factory;
        std::unique_ptr<QObject> object;
        bool making = false;
    };

    QObject &_model(const QMetaObject &type);
    QObject *_existing(const QMetaObject &type) const;
    void _setFactory(const QMetaObject &type, AnyFactory factory);

    SyncService *_syncService;
    std::map<const QMetaObject *, Entry> _entries;
    // In the order they were made; destroyed in the reverse order.
    std::vector<QObject *> _made;
    SessionFactory _sessionFactory;
    AppearanceFactory _appearanceFactory;
    std::unique_ptr<ShellSession> _session;
    std::unique_ptr<ShellAppearance> _appearance;
    std::unique_ptr<Navigator> _navigator;
};
