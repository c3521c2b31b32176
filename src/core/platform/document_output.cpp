/*
 * Turns laid-out pages into PDF bytes, makes text usable as a file name, writes files atomically
 * and words the result for the user. In the headless output, saveBytes cleans the suggested name,
 * places it in the documents folder and lets writeWhole do the writing, while printPages reports a
 * failure. File errors travel back inside a DocumentOutcome, whereas pdfOf throws.
 */
#include "core/platform/document_output.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

namespace {
// What a file system refuses in a name, and the direction marks that would show a name other
// than it is (a right-to-left override turns "fdp.exe" around).
bool refusedInFileName(QChar c)
{
    // The same set is refused on every platform, so a name made on one system also works on
    // another. It includes both path separators, which keeps a name from reaching into another
    // folder.
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    if (refused.contains(c) || c.category() == QChar::Other_Control)
        return true;
    const char16_t u = c.unicode();
    // The two direction marks, then the embeddings and overrides, then the isolates. They are
    // invisible, and Unicode does not class them as control characters, so the test above lets
    // them through.
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E)
        || (u >= 0x2066 && u <= 0x2069);
}

bool trimmedAtEnds(QChar c)
{
    return c == u'.' || c.isSpace();
}
} // namespace
QString DocumentOutcome::savedSentence() const
{
    if (!isDone() || path.isEmpty())
        return {};
    if (savedForLackOfPrinter) {
        return QStringLiteral("No printer is installed: saved ") + QFileInfo(path).fileName()
            + QStringLiteral(" instead.");
    }
    return QStringLiteral("Saved ") + QFileInfo(path).fileName() + u'.';
}

QString DocumentOutcome::failureSentence(const QString &documentName) const
{
    // The path alone picks the sentence: with one it speaks of saving, without one of printing.
    const QString why = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    if (!path.isEmpty())
        return QStringLiteral("Could not save %1: %2.").arg(QDir::toNativeSeparators(path), why);
    return QStringLiteral("Could not print %1: %2.").arg(documentName, why);
}

QString DocumentOutput::sanitizeFileNamePart(const QString &text)
{
    // Letters, marks and digits of every script stay ("राहुल_शर्मा").
    QString result;
    result.reserve(text.size());
    // Each refused character becomes one underscore, so "a/b:c" gives "a_b_c" and the length stays
    // the same.
    for (const QChar c : text)
        result.append(refusedInFileName(c) ? QChar(u'_') : c);
    // No dots or blanks at the ends: a name made of dots points at a folder, a leading dot hides
    // the file, and Windows drops trailing ones.
    qsizetype first = 0;
    while (first < result.size() && trimmedAtEnds(result.at(first)))
        ++first;
    qsizetype last = result.size();
    // Stopping at first keeps the length from going negative: for "..." both indexes end at 3 and
    // the result is empty.
    while (last > first && trimmedAtEnds(result.at(last - 1)))
        --last;
    return result.mid(first, last - first);
}

QString DocumentOutput::sanitizeFileName(const QString &name)
{
    const QString result = sanitizeFileNamePart(name);
    // An empty name would make the joined path point at the folder itself.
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
    // The result is not tested here; if the folder is still missing, opening the file in
    // writeWhole fails and gives the reason.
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
        // The reason is copied before the write is cancelled, so that it describes the failed
        // write.
        const QString reason = file.errorString();
        file.cancelWriting();
        return DocumentOutcome::failed(path, reason);
    }
    // Until commit succeeds the bytes sit in a temporary file and a file already at the path is
    // unchanged; commit then replaces it.
    if (!file.commit())
        return DocumentOutcome::failed(path, file.errorString());
    return DocumentOutcome::done(path);
}

QByteArray DocumentOutput::pdfOf(const PrintablePages &pages, const QString &title)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the painter and then the writer before the buffer is read, also
        // when an exception leaves it.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one device unit equals one point, so pages paint in point
        // coordinates.
        writer.setResolution(72);
        // The layout is set before the painter begins, because begin opens the first page.
        writer.setPageLayout(pages.pageLayout());
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tolvex Ivrel"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("the PDF writer could not start the document");
        for (int i = 0; i < pages.pageCount(); ++i) {
            // Page 0 is already open after begin, so three pages need two calls to newPage.
            if (i > 0 && !writer.newPage())
                throw std::runtime_error("the PDF writer could not start a new page");
            pages.paintPage(i, painter);
        }
        // Ending the painter completes the PDF, so its result is checked before the bytes are
        // used.
        if (!painter.end())
            throw std::runtime_error("the PDF writer could not finish the document");
    }
    if (buffer.data().isEmpty())
        throw std::runtime_error("the PDF writer produced no data");
    return buffer.data();
}
