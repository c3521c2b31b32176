#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TestSupport {

// Reads PDF bytes back with poppler's command-line tools, a reader we did not write.
class PdfProbe
{
public:
    explicit PdfProbe(const QByteArray &pdf);
    ~PdfProbe();

    bool isValid() const { return _pages > 0; }
    int pageCount() const { return _pages; }
    QString info() const { return _info; } // pdfinfo output
    QString fonts() const; // pdffonts output
    QString text(int page = 0) const; // pdftotext -layout; page 0: all pages
    QStringList pageTexts() const; // one entry per page
    // Renders one page (1-based) to a PNG file at `dpi` and returns its path (kept on disk).
    QString renderPng(int page, const QString &baseName, int dpi = 80) const;

    static bool toolsAvailable();

private:
    QString _path;
    QString _info;
    int _pages = 0;
};

// True when `needles` occur in `haystack` in this order.
bool containsInOrder(
    const QString &haystack, const QStringList &needles, QString *missing = nullptr);

} // namespace TestSupport
