#include "core/platform/document_output.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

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

QCoro::Task<bool> HeadlessDocumentOutput::printPages(const PrintablePages &, const QString &jobName)
{
    qWarning() << "[DocumentOutput] Printing is not available without a window:" << jobName;
    co_return false;
}

QCoro::Task<bool> HeadlessDocumentOutput::saveBytes(const QByteArray &bytes,
                                                    const QString &suggestedName, const QString &)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(sanitizeFileName(suggestedName)));
    if (!file.open(QIODevice::WriteOnly))
        co_return false;
    co_return file.write(bytes) == bytes.size();
}
