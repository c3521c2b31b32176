/*
 * Gives the program one access point for each platform service and lets another implementation be
 * put in its place. An accessor returns the installed object if there is one and otherwise the
 * real service, which its slot creates on first use. The slots are globals without a lock, so
 * services should be installed, and first used, before several threads need them.
 */
#include "core/platform/platform.h"

#include "core/platform/app_info.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/clock.h"
#include "core/platform/document_output.h"
#include "core/platform/preferences.h"
#include "core/platform/process_exit.h"
#include "core/platform/random_source.h"
#include "core/platform/secret_protector.h"
#include "core/platform/shell_launcher.h"
#include "core/platform/timers.h"

#include <memory>

namespace {
// Pairs an interface with its default implementation. Real must derive from Service and be
// constructible without arguments.
template<typename Service, typename Real>
struct Slot
{
    // Borrowed, not owned: the installer keeps the object alive while it is in place. Setting null
    // brings the real service back.
    Service *installed = nullptr;
    // Owned by the slot and kept once made, even while another object is installed, so going back
    // returns the same instance with its state.
    std::unique_ptr<Real> real;

    Service &get()
    {
        if (installed)
            return *installed;
        // Creation waits for the first call instead of static initialization. GuiAppLifecycle
        // depends on this, since its constructor looks for the running application object.
        if (!real)
            real = std::make_unique<Real>();
        return *real;
    }
};

Slot<Clock, SystemClock> clockSlot;
Slot<Preferences, IniPreferences> preferencesSlot;
Slot<SecretProtector, SystemSecretProtector> secretSlot;
// The default has no print dialog: printing reports a failure until another output is installed.
Slot<DocumentOutput, HeadlessDocumentOutput> documentSlot;
Slot<ShellLauncher, SystemShellLauncher> shellSlot;
Slot<AppInfo, BuildAppInfo> appInfoSlot;
Slot<AppLifecycle, GuiAppLifecycle> lifecycleSlot;
Slot<ProcessExit, SystemProcessExit> exitSlot;
Slot<Timers, QtTimers> timersSlot;
Slot<RandomSource, SystemRandomSource> randomSlot;
} // namespace

namespace Platform {
// The accessors return references into the current choice, so a caller that keeps one does not
// follow a later change.
Clock &clock() { return clockSlot.get(); }
Preferences &preferences() { return preferencesSlot.get(); }
SecretProtector &secretProtector() { return secretSlot.get(); }
DocumentOutput &documentOutput() { return documentSlot.get(); }
ShellLauncher &shellLauncher() { return shellSlot.get(); }
AppInfo &appInfo() { return appInfoSlot.get(); }
AppLifecycle &appLifecycle() { return lifecycleSlot.get(); }
ProcessExit &processExit() { return exitSlot.get(); }
Timers &timers() { return timersSlot.get(); }
RandomSource &random() { return randomSlot.get(); }

// The setters only swap a pointer; they neither delete the previous object nor create the real
// one.
void setClock(Clock *clock) { clockSlot.installed = clock; }
void setPreferences(Preferences *preferences) { preferencesSlot.installed = preferences; }
void setSecretProtector(SecretProtector *protector) { secretSlot.installed = protector; }
void setDocumentOutput(DocumentOutput *output) { documentSlot.installed = output; }
void setShellLauncher(ShellLauncher *launcher) { shellSlot.installed = launcher; }
void setAppInfo(AppInfo *info) { appInfoSlot.installed = info; }
void setAppLifecycle(AppLifecycle *lifecycle) { lifecycleSlot.installed = lifecycle; }
void setProcessExit(ProcessExit *processExit) { exitSlot.installed = processExit; }
void setTimers(Timers *timers) { timersSlot.installed = timers; }
void setRandom(RandomSource *random) { randomSlot.installed = random; }
} // namespace Platform
