/*
 * Gives tests platform services they can script and installs them in the global Platform. Timers
 * run on a fake millisecond count that advance() moves: each FakeTimer registers with its
 * FakeTimers owner, and advance() fires the due ones while it steps the attached clock.
 * Preferences live in a map, and document output records each request before it answers.
 */
#include "support/fake_platform.h"

#include "core/platform/platform.h"

namespace TestSupport {

std::optional<QString> FakePreferences::getString(const QString &key) const
{
    if (!values.contains(key))
        return std::nullopt;
    return values.value(key).toString();
}

std::optional<qint64> FakePreferences::getInt(const QString &key) const
{
    if (!values.contains(key))
        return std::nullopt;
    // toLongLong gives 0 for text that is no number, so ok tells a stored 0 from a value such as
    // "abc".
    bool ok = false;
    const qint64 v = values.value(key).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QByteArray FakeSecretProtector::protect(const QByteArray &plain)
{
    if (failProtect)
        return {};
    // "abc" becomes "fake-protected:YWJj". Empty input still gets the prefix, so unprotect() gives
    // back an empty array and not nullopt.
    return QByteArrayLiteral("fake-protected:") + plain.toBase64();
}

std::optional<QByteArray> FakeSecretProtector::unprotect(const QByteArray &stored)
{
    static const QByteArray prefix = QByteArrayLiteral("fake-protected:");
    if (!stored.startsWith(prefix))
        return std::nullopt;
    return QByteArray::fromBase64(stored.mid(prefix.size()));
}

QCoro::Task<DocumentOutcome> RecordingDocumentOutput::printPages(
    const PrintablePages &pages, const QString &jobName)
{
    // Recorded before the outcome is chosen, so a cancelled print is listed too.
    printed.append({ jobName, pages.pageCount() });
    const DocumentOutcome outcome
        = scripted ? *scripted : (result ? DocumentOutcome::done() : DocumentOutcome::cancelled());
    co_return outcome;
}

QCoro::Task<DocumentOutcome> RecordingDocumentOutput::saveBytes(
    const QByteArray &bytes, const QString &suggestedName, const QString &mimeType)
{
    saved.append({ bytes, suggestedName, mimeType });
    const DocumentOutcome outcome = scripted
        ? *scripted
        : (result ? DocumentOutcome::done(suggestedName) : DocumentOutcome::cancelled());
    co_return outcome;
}

FakeTimer::FakeTimer(FakeTimers &owner, const QString &name, bool singleShot)
    : _owner(owner)
    , _name(name)
    , _singleShot(singleShot)
{
    setObjectName(name);
    _owner._timers.append(this);
}

FakeTimer::~FakeTimer()
{
    _owner._timers.removeOne(this);
}

void FakeTimer::start(std::chrono::milliseconds interval)
{
    _interval = interval;
    _dueAt = _owner._now + interval.count();
    _active = true;
}

// The state changes before the signal, so a slot that calls start() or stop() has the last word.
void FakeTimer::fire()
{
    if (_singleShot)
        _active = false;
    else
        _dueAt = _owner._now + _interval.count();
    emit timeout();
}

std::unique_ptr<PlatformTimer> FakeTimers::create(const QString &name, bool singleShot)
{
    return std::make_unique<FakeTimer>(*this, name, singleShot);
}

FakeTimer *FakeTimers::find(const QString &name) const
{
    for (FakeTimer *timer : _timers) {
        if (timer->name() == name)
            return timer;
    }
    return nullptr;
}

// Each round looks again for the timer due first, as a slot may start, stop, create or destroy
// timers. From 0, a periodic timer of 400 ms and a step of 1000 fire at 400 and 800, and the clock
// then moves the last 200.
void FakeTimers::advance(std::chrono::milliseconds by)
{
    const qint64 target = _now + by.count();
    for (;;) {
        FakeTimer *next = nullptr;
        for (FakeTimer *timer : std::as_const(_timers)) {
            if (timer->isActive() && timer->dueAt() <= target
                && (!next || timer->dueAt() < next->dueAt()))
                next = timer;
        }
        if (!next)
            break;
        // The clock moves by the difference, so a date the test has set is kept, and it moves
        // before a slot can read it.
        if (clock)
            clock->set(clock->now().addMSecs(next->dueAt() - _now));
        _now = next->dueAt();
        next->fire();
    }
    if (clock)
        clock->set(clock->now().addMSecs(target - _now));
    _now = target;
}

FakePlatform::FakePlatform()
{
    timers.clock = &clock;
    Platform::setClock(&clock);
    Platform::setPreferences(&preferences);
    Platform::setSecretProtector(&secretProtector);
    Platform::setDocumentOutput(&documentOutput);
    Platform::setShellLauncher(&shellLauncher);
    Platform::setAppInfo(&appInfo);
    Platform::setAppLifecycle(&appLifecycle);
    Platform::setProcessExit(&processExit);
    Platform::setTimers(&timers);
    Platform::setRandom(&random);
}

FakePlatform::~FakePlatform()
{
    // Platform was given pointers to the members, so they are cleared here, before the members are
    // destroyed.
    Platform::setClock(nullptr);
    Platform::setPreferences(nullptr);
    Platform::setSecretProtector(nullptr);
    Platform::setDocumentOutput(nullptr);
    Platform::setShellLauncher(nullptr);
    Platform::setAppInfo(nullptr);
    Platform::setAppLifecycle(nullptr);
    Platform::setProcessExit(nullptr);
    Platform::setTimers(nullptr);
    Platform::setRandom(nullptr);
}

} // namespace TestSupport
