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
    return QByteArrayLiteral("fake-protected:") + plain.toBase64();
}

std::optional<QByteArray> FakeSecretProtector::unprotect(const QByteArray &stored)
{
    static const QByteArray prefix = QByteArrayLiteral("fake-protected:");
    if (!stored.startsWith(prefix))
        return std::nullopt;
    return QByteArray::fromBase64(stored.mid(prefix.size()));
}

QCoro::Task<bool> RecordingDocumentOutput::printPages(
    const PrintablePages &pages, const QString &jobName)
{
    printed.append({ jobName, pages.pageCount() });
    const bool outcome = result;
    co_return outcome;
}

QCoro::Task<bool> RecordingDocumentOutput::saveBytes(
    const QByteArray &bytes, const QString &suggestedName, const QString &mimeType)
{
    saved.append({ bytes, suggestedName, mimeType });
    const bool outcome = result;
    co_return outcome;
}

FakePlatform::FakePlatform()
{
    Platform::setClock(&clock);
    Platform::setPreferences(&preferences);
    Platform::setSecretProtector(&secretProtector);
    Platform::setDocumentOutput(&documentOutput);
    Platform::setShellLauncher(&shellLauncher);
    Platform::setAppInfo(&appInfo);
    Platform::setAppLifecycle(&appLifecycle);
    Platform::setProcessExit(&processExit);
}

FakePlatform::~FakePlatform()
{
    Platform::setClock(nullptr);
    Platform::setPreferences(nullptr);
    Platform::setSecretProtector(nullptr);
    Platform::setDocumentOutput(nullptr);
    Platform::setShellLauncher(nullptr);
    Platform::setAppInfo(nullptr);
    Platform::setAppLifecycle(nullptr);
    Platform::setProcessExit(nullptr);
}

} // namespace TestSupport
