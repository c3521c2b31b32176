#include "core/platform/document_output.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString DocumentOutcome::savedSentence() const
{
    if (!isDone() || path.isEmpty())
        return {};
    return QStringLiteral("Saved ") + QFileInfo(path).fileName() + u'.';
}

QString DocumentOutcome::failureSentence(const QString &documentName) const
{
    const QString why = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    if (!path.isEmpty())
        return QStringLiteral("Could not save %1: %2.").arg(QDir::toNativeSeparators(path), why);
    return QStringLiteral("Could not print %1: %2.").arg(documentName, why);
}

QString DocumentOutput::sanitizeFileNamePart(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
            || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
        result.append(allowed ? c : QChar(u'_'));
    }
    // No leading dots: a name made of them points at a folder, and one would hide the file.
    while (result.startsWith(u'.'))
        result.remove(0, 1);
    return result;
}

QString DocumentOutput::sanitizeFileName(const QString &name)
{
    const QString result = sanitizeFileNamePart(name);
    return result.isEmpty() ? QStringLiteral("document") : result;
}

QCoro::Task<DocumentOutcome> HeadlessDocumentOutput::printPages(
    const PrintablePages &, const QString &jobName)
{
    qWarning() << "[DocumentOutput] Printing is not available without a window:" << jobName;
    co_return DocumentOutcome::failed(
        QString(), QStringLiteral("printing is not available without a window"));
}

QCoro::Task<DocumentOutcome> HeadlessDocumentOutput::saveBytes(
    const QByteArray &bytes, const QString &suggestedName, const QString &)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(sanitizeFileName(suggestedName));
    co_return writeWhole(path, bytes);
}

DocumentOutcome DocumentOutput::writeWhole(const QString &path, const QByteArray &bytes)
{
    // Written whole or not at all: a failed save never leaves half a file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return DocumentOutcome::failed(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return DocumentOutcome::failed(path, reason);
    }
    if (!file.commit())
        return DocumentOutcome::failed(path, file.errorString());
    return DocumentOutcome::done(path);
}
