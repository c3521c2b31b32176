#pragma once

class Clock;
class Preferences;
class SecretProtector;
class DocumentOutput;
class ShellLauncher;
class AppInfo;
class AppLifecycle;
class ProcessExit;
class Timers;
class RandomSource;

// The process-wide platform services. Each getter returns the installed service, or the real
// implementation made on first use. Tests install fakes; passing nullptr restores the real one.
// Installed services are not owned.
namespace Platform {
Clock &clock();
Preferences &preferences();
SecretProtector &secretProtector();
DocumentOutput &documentOutput();
ShellLauncher &shellLauncher();
AppInfo &appInfo();
AppLifecycle &appLifecycle();
ProcessExit &processExit();
Timers &timers();
RandomSource &random();

void setClock(Clock *clock);
void setPreferences(Preferences *preferences);
void setSecretProtector(SecretProtector *protector);
void setDocumentOutput(DocumentOutput *output);
void setShellLauncher(ShellLauncher *launcher);
void setAppInfo(AppInfo *info);
void setAppLifecycle(AppLifecycle *lifecycle);
void setProcessExit(ProcessExit *processExit);
void setTimers(Timers *timers);
void setRandom(RandomSource *random);
} // namespace Platform
