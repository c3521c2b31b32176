/*
 * Puts the given PDF bytes in a uniquely named temporary file and learns about them by running
 * poppler's tools on it. The constructor runs pdfinfo once and keeps its output and the page
 * count. Fonts, text and rendering start a new process on each call, so they need the file, which
 * stays until the destructor removes it.
 */
#include "support/pdf_probe.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

namespace TestSupport {

namespace {
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // False both when the program could not be started and when 30 seconds pass; callers see empty
    // output either way.
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

PdfProbe::PdfProbe(const QByteArray &pdf)
{
    _path = QDir::temp().filePath(
        QStringLiteral("probe-%1.pdf").arg(QUuid::createUuid().toString(QUuid::Id128)));
    QFile file(_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(pdf);
    // Closing flushes the bytes to disk before another process reads them.
    file.close();
    _info = run(QStringLiteral("pdfinfo"), { _path });
    // "Pages:   12" gives 12; without a match the count stays 0 and isValid() is false.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(_info);
    if (m.hasMatch())
        _pages = m.captured(1).toInt();
}

PdfProbe::~PdfProbe()
{
    QFile::remove(_path);
}

QString PdfProbe::fonts() const
{
    return run(QStringLiteral("pdffonts"), { _path });
}

QString PdfProbe::text(int page) const
{
    QStringList args { QStringLiteral("-layout") };
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    // The final "-" sends the text to standard output, where run() collects it.
    args << _path << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

QStringList PdfProbe::pageTexts() const
{
    QStringList pages;
    for (int i = 1; i <= _pages; ++i)
        pages << text(i);
    return pages;
}

QString PdfProbe::renderPng(int page, const QString &baseName, int dpi) const
{
    const QString dir = qEnvironmentVariable("TOLVEX_TEST_RENDER_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    const QString base = QDir(dir).filePath(baseName);
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
            QString::number(page), QStringLiteral("-l"), QString::number(page),
            QStringLiteral("-singlefile"), _path, base });
    return base + QStringLiteral(".png");
}

bool PdfProbe::toolsAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

bool containsInOrder(const QString &haystack, const QStringList &needles, QString *missing)
{
    qsizetype from = 0;
    for (const QString &needle : needles) {
        const qsizetype at = haystack.indexOf(needle, from);
        if (at < 0) {
            if (missing)
                *missing = needle;
            return false;
        }
        // Searching on behind the match keeps needles from overlapping: "ab" then "b" is not found
        // in "ab".
        from = at + needle.size();
    }
    return true;
}

} // namespace TestSupport
