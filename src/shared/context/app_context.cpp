/*
 * Makes shared objects on demand and controls the order in which they die. _model() looks a type
 * up by the address of its meta-object, runs its factory once and keeps the result in _entries,
 * while _made remembers the order of completion. The session and appearance follow the same
 * pattern with a preset fallback, but the navigator has to be set before it is asked for.
 */
#include "shared/context/app_context.h"

#include "shared/context/navigator.h"
#include "shared/shell/preset_shell_appearance.h"
#include "shared/shell/preset_shell_session.h"

#include <stdexcept>

AppContext::AppContext(SyncService *syncService, QObject *parent)
    : QObject(parent)
    , _syncService(syncService)
{ }

AppContext::~AppContext()
{
    // The adapters watch the models: drop them first, then the models, newest first.
    _session.reset();
    _appearance.reset();
    _navigator.reset();
    // The map is ordered by address, so _made supplies the order. A model is destroyed before
    // those its factory asked for, which it may still refer to.
    for (auto it = _made.rbegin(); it != _made.rend(); ++it) {
        for (auto &[type, entry] : _entries) {
            if (entry.object.get() == *it)
                entry.object.reset();
        }
    }
}

QObject &AppContext::_model(const QMetaObject &type)
{
    const auto found = _entries.find(&type);
    if (found == _entries.end() || !found->second.factory)
        throw std::logic_error(std::string("AppContext: nothing makes a ") + type.className());
    Entry &entry = found->second;
    if (entry.object)
        return *entry.object;
    // A factory may ask the context for other models. If that chain leads back here, as when A
    // needs B and B needs A, the flag turns endless recursion into an exception.
    if (entry.making)
        throw std::logic_error(
            std::string("AppContext: a ") + type.className() + " needs itself to be made");
    entry.making = true;
    std::unique_ptr<QObject> made;
    try {
        made = entry.factory(*this);
    } catch (...) {
        // Cleared on failure too, so a later request runs the factory again instead of reporting a
        // cycle.
        entry.making = false;
        throw;
    }
    entry.making = false;
    if (!made)
        throw std::logic_error(
            std::string("AppContext: the factory of ") + type.className() + " made nothing");
    // The factory may have made other models meanwhile; the map's entries stay where they are.
    Entry &settled = _entries.at(&type);
    settled.object = std::move(made);
    // Appended only after the factory returned, so models made inside it already stand earlier in
    // the list.
    _made.push_back(settled.object.get());
    return *settled.object;
}

QObject *AppContext::_existing(const QMetaObject &type) const
{
    const auto found = _entries.find(&type);
    return found == _entries.end() ? nullptr : found->second.object.get();
}

void AppContext::_setFactory(const QMetaObject &type, AnyFactory factory)
{
    // Creates the entry for a new type; for a known one only the factory changes and a made object
    // stays.
    _entries[&type].factory = std::move(factory);
}

ShellSession &AppContext::session()
{
    if (!_session)
        _session
            = _sessionFactory ? _sessionFactory(*this) : std::make_unique<PresetShellSession>();
    return *_session;
}

ShellAppearance &AppContext::appearance()
{
    if (!_appearance)
        _appearance = _appearanceFactory ? _appearanceFactory(*this)
                                         : std::make_unique<PresetShellAppearance>();
    return *_appearance;
}

Navigator &AppContext::navigator()
{
    if (!_navigator)
        throw std::logic_error("AppContext: no navigator is set");
    return *_navigator;
}

void AppContext::setNavigator(std::unique_ptr<Navigator> navigator)
{
    // Destroys the previous navigator, so references obtained from navigator() earlier must not be
    // kept across this call.
    _navigator = std::move(navigator);
}
