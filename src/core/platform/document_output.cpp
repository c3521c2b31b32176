#include "core/platform/document_output.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
// What a file system refuses in a name, and the direction marks that would show a name other
// than it is (a right-to-left override turns "fdp.exe" around).
bool refusedInFileName(QChar c)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    if (refused.contains(c) || c.category() == QChar::Other_Control)
        return true;
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E)
        || (u >= 0x2066 && u <= 0x2069);
}

bool trimmedAtEnds(QChar c)
{
    return c == u'.' || c.isSpace();
}
} // namespace

QString DocumentOutput::sanitizeFileNamePart(const QString &text)
{
    // Letters, marks and digits of every script stay ("राहुल_शर्मा").
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        result.append(refusedInFileName(c) ? QChar(u'_') : c);
    // No dots or blanks at the ends: a name made of dots points at a folder, a leading dot hides
    // the file, and Windows drops trailing ones.
    qsizetype first = 0;
    while (first < result.size() && trimmedAtEnds(result.at(first)))
        ++first;
    qsizetype last = result.size();
    while (last > first && trimmedAtEnds(result.at(last - 1)))
        --last;
    return result.mid(first, last - first);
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

QCoro::Task<bool> HeadlessDocumentOutput::saveBytes(
    const QByteArray &bytes, const QString &suggestedName, const QString &)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(sanitizeFileName(suggestedName)));
    if (!file.open(QIODevice::WriteOnly))
        co_return false;
    co_return file.write(bytes) == bytes.size();
}
