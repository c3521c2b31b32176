#pragma once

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

#include <QList>
#include <QMap>
#include <QVariant>

namespace TestSupport {

class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 15), QTime(10, 0)))
        : _now(std::move(start))
    { }
    QDateTime now() const override { return _now; }
    void set(const QDateTime &now) { _now = now; }
    void setToday(const QDate &date) { _now = QDateTime(date, _now.time()); }
    void advanceSeconds(qint64 seconds) { _now = _now.addSecs(seconds); }

private:
    QDateTime _now;
};

class FakePreferences final : public Preferences
{
public:
    std::optional<QString> getString(const QString &key) const override;
    bool setString(const QString &key, const QString &value) override
    {
        if (readOnly)
            return false;
        values[key] = value;
        return true;
    }
    std::optional<qint64> getInt(const QString &key) const override;
    bool setInt(const QString &key, qint64 value) override
    {
        if (readOnly)
            return false;
        values[key] = value;
        return true;
    }
    bool contains(const QString &key) const override { return values.contains(key); }
    bool remove(const QString &key) override
    {
        if (readOnly)
            return false;
        values.remove(key);
        return true;
    }

    QMap<QString, QVariant> values;
    // A store that cannot be written: every write fails and changes nothing.
    bool readOnly = false;
};

// Reversible, and visibly not the clear text, so tests can see that a value went through it.
class FakeSecretProtector final : public SecretProtector
{
public:
    QByteArray protect(const QByteArray &plain) override;
    std::optional<QByteArray> unprotect(const QByteArray &stored) override;
    bool failProtect = false;
};

class RecordingDocumentOutput final : public DocumentOutput
{
public:
    struct Printed
    {
        QString jobName;
        int pageCount = 0;
    };
    struct Saved
    {
        QByteArray bytes;
        QString suggestedName;
        QString mimeType;
    };

    QCoro::Task<DocumentOutcome> printPages(
        const PrintablePages &pages, const QString &jobName) override;
    QCoro::Task<DocumentOutcome> saveBytes(
        const QByteArray &bytes, const QString &suggestedName, const QString &mimeType) override;

    QList<Printed> printed;
    QList<Saved> saved;
    // Done (to a printer, or to the suggested name when saving) when true, cancelled when false;
    // `scripted` replaces both.
    bool result = true;
    std::optional<DocumentOutcome> scripted;
};

// Records each file it is asked to open and answers with `result` (opened by default).
class RecordingShellLauncher final : public ShellLauncher
{
public:
    ShellLaunchResult openFile(const QString &path) override
    {
        opened << path;
        return result;
    }
    QStringList opened;
    ShellLaunchResult result { ShellLaunchResult::Outcome::opened, {} };
};

class FakeAppInfo final : public AppInfo
{
public:
    QString versionName() const override { return version; }
    QString buildNumber() const override { return build; }
    QString platformName() const override { return platform; }
    bool reportsRunningBuild() const override { return runningBuild; }
    QString version = QStringLiteral("1.0.0");
    QString build = QStringLiteral("1");
    QString platform = QStringLiteral("windows");
    bool runningBuild = false;
};

class FakeAppLifecycle final : public AppLifecycle
{
    Q_OBJECT
public:
    using AppLifecycle::AppLifecycle;
    bool isForeground() const override { return _foreground; }
    void setForeground(bool foreground)
    {
        if (foreground == _foreground)
            return;
        _foreground = foreground;
        emit foregroundChanged(foreground);
    }

private:
    bool _foreground = true;
};

class RecordingProcessExit final : public ProcessExit
{
public:
    void exit(int code) override { codes << code; }
    QList<int> codes;
};

class FakeTimers;

// A timer that fires only when the test moves the fake time on (or fires it by hand).
class FakeTimer final : public PlatformTimer
{
    Q_OBJECT
public:
    FakeTimer(FakeTimers &owner, const QString &name, bool singleShot);
    ~FakeTimer() override;

    void start(std::chrono::milliseconds interval) override;
    void stop() override { _active = false; }
    bool isActive() const override { return _active; }

    QString name() const { return _name; }
    bool isSingleShot() const { return _singleShot; }
    std::chrono::milliseconds interval() const { return _interval; }
    // Milliseconds of fake time at which it fires next.
    qint64 dueAt() const { return _dueAt; }
    // Fires now, as the real timer would at its time (a one-shot stops, a periodic one re-arms).
    void fire();

private:
    FakeTimers &_owner;
    QString _name;
    bool _singleShot;
    bool _active = false;
    std::chrono::milliseconds _interval { 0 };
    qint64 _dueAt = 0;
};

// Fake time for timers: advance() fires every timer that falls due, in order, and moves the
// attached clock along with it.
class FakeTimers final : public Timers
{
public:
    std::unique_ptr<PlatformTimer> create(const QString &name, bool singleShot) override;

    void advance(std::chrono::milliseconds by);
    // The live timer with that name, or nullptr.
    FakeTimer *find(const QString &name) const;
    qint64 now() const { return _now; }

    FakeClock *clock = nullptr;

private:
    friend class FakeTimer;
    QList<FakeTimer *> _timers;
    qint64 _now = 0;
};

class FakeRandom final : public RandomSource
{
public:
    // The value given, held within the asked range.
    int bounded(int lowest, int highest) override { return qBound(lowest, next, highest); }
    int next = 0;
};

// Installs a fake of every platform service for the lifetime of the object.
class FakePlatform
{
public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform &) = delete;
    FakePlatform &operator=(const FakePlatform &) = delete;

    FakeClock clock;
    FakePreferences preferences;
    FakeSecretProtector secretProtector;
    RecordingDocumentOutput documentOutput;
    RecordingShellLauncher shellLauncher;
    FakeAppInfo appInfo;
    FakeAppLifecycle appLifecycle;
    RecordingProcessExit processExit;
    FakeTimers timers;
    FakeRandom random;
};

} // namespace TestSupport
