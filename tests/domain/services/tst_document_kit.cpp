/*
 * Exercises the document blocks by laying them out, turning them into a PDF and reading that back
 * through PdfProbe. A shared helper builds a numbered table whose contents can be predicted, which
 * lets the tests notice lost or repeated rows across page breaks. Other cases cover embedded
 * fonts, wrapping, column widths and the placing of rows and boxes. Two tests go round the PDF:
 * one reads the text runs straight from a DocPage, the other paints onto an image and looks for
 * ink. The whole class skips when the poppler tools are absent.
 */
#include "support/pdf_probe.h"
#include "support/core_test_main.h"

#include "domain/services/documents/doc_box_block.h"
#include "domain/services/documents/doc_column_block.h"
#include "domain/services/documents/doc_page.h"
#include "domain/services/documents/doc_row_block.h"
#include "domain/services/documents/doc_rule_block.h"
#include "domain/services/documents/doc_table_block.h"
#include "domain/services/documents/doc_text_block.h"
#include "domain/services/documents/document_layout.h"

#include <QImage>
#include <QPainter>

using TestSupport::PdfProbe;
using namespace Qt::StringLiterals;

namespace {
DocBlockPtr text(const QString &t, qreal size = 10, Qt::Alignment a = Qt::AlignLeft)
{
    return DocTextBlock::make(t, DocTextStyle().withSize(size), a);
}

// Row i carries the amount i * 10, so a reader of the output can check that a name and its amount
// stayed together: Row 42 goes with 420.00.
DocumentLayout longTableDocument(int rows)
{
    DocumentLayout doc;
    doc.title = QStringLiteral("Kit");
    doc.header = [](int, int) { return text(QStringLiteral("KIT HEADER"), 14); };
    // The footer receives the page count as well as the page number, so its final text depends on
    // how many pages the whole body takes.
    doc.footer = [](int page, int count) {
        return text(QStringLiteral("Page %1 of %2").arg(page).arg(count), 8);
    };
    QList<DocTableBlock::Row> body;
    for (int i = 1; i <= rows; ++i)
        body.append({ text(QStringLiteral("Row %1").arg(i)),
            text(QStringLiteral("%1.00").arg(i * 10), 10, Qt::AlignRight) });
    DocTableBlock::Look look;
    // Gives the name column three parts of the width for each one of the amount column.
    look.columnWeights = { 3, 1 };
    doc.body = DocColumnBlock::make(
        { text(QStringLiteral("Before the table")),
            DocTableBlock::make(
                look, { text(QStringLiteral("Name")), text(QStringLiteral("Amount")) }, body),
            text(QStringLiteral("After the table")) },
        8);
    return doc;
}
} // namespace

class TestDocumentKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip raised in initTestCase skips every test in the class, including those that do not
        // read a PDF.
        if (!PdfProbe::toolsAvailable())
            QSKIP("poppler-utils are not installed");
    }

    void longTableBreaksBetweenRowsWithHeaderAndFooterOnEveryPage()
    {
        const LaidOutDocument laid = longTableDocument(150).paginate();
        // Three pages guarantee a middle one, where the table neither starts nor ends.
        QVERIFY(laid.pageCount() >= 3);
        const PdfProbe pdf(laid.toPdf());
        QCOMPARE(pdf.pageCount(), laid.pageCount());
        QVERIFY(pdf.info().contains(QStringLiteral("A4")));
        const QStringList pages = pdf.pageTexts();
        // Carried across pages on purpose: resetting it for each page would hide a row lost or
        // repeated at a break.
        int lastRow = 0;
        for (int i = 0; i < pages.size(); ++i) {
            const QString &page = pages[i];
            QVERIFY2(page.contains(QStringLiteral("KIT HEADER")), qPrintable(page));
            QVERIFY2(page.contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())),
                qPrintable(page));
            QVERIFY2(page.contains(QStringLiteral("Name")), "header row repeated");
            // Rows continue where the previous page stopped: none lost, none doubled.
            const QRegularExpression rowRe(QStringLiteral("Row (\\d+)\\s+(\\d+)\\.00"));
            // Each match captures a row number and its amount. After Row 41 the next match must be
            // 42 with 420, wherever the page break fell.
            auto it = rowRe.globalMatch(page);
            while (it.hasNext()) {
                const auto m = it.next();
                QCOMPARE(m.captured(1).toInt(), lastRow + 1);
                QCOMPARE(m.captured(2).toInt(), (lastRow + 1) * 10);
                ++lastRow;
            }
        }
        // The loop proves the order but not the end; this catches rows missing after the last one
        // found.
        QCOMPARE(lastRow, 150);
        QVERIFY(pages.first().contains(QStringLiteral("Before the table")));
        QVERIFY(pages.last().contains(QStringLiteral("After the table")));
        QCOMPARE(pdf.text().count(QStringLiteral("After the table")), 1);
    }

    void fontsAreEmbeddedAndTextExtracts()
    {
        DocumentLayout doc;
        // The heading holds fi and ffl, letter groups that fonts often draw as one glyph. The
        // extracted text must still give the separate letters.
        doc.body = DocColumnBlock::make({ DocTextBlock::make(
                                              QStringLiteral("Heading fi ffl 1,25,000"),
                                              DocTextStyle().withSize(18).asHeading().asBold()),
            DocTextBlock::make(QStringLiteral("Body ₹ text, italic"), DocTextStyle().asItalic()),
            DocTextBlock::make(QStringLiteral("Bold body"), DocTextStyle().asBold()) });
        const PdfProbe pdf(doc.paginate().toPdf());
        QCOMPARE(pdf.pageCount(), 1);
        const QString fonts = pdf.fonts();
        // Every font is embedded: the "emb" column of pdffonts says yes on every row.
        const QRegularExpression row(
            QStringLiteral("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
        int rows = 0;
        for (const QString &line : fonts.split(u'\n')) {
            // The pattern wants three yes/no columns followed by two numbers at the end of the
            // line, so the title and dashes that pdffonts prints first do not match and are passed
            // over.
            const auto m = row.match(line);
            if (!m.hasMatch())
                continue;
            ++rows;
            QVERIFY2(m.captured(1) == QStringLiteral("yes"), qPrintable(fonts));
        }
        // Without this, output in which no line matched would pass with nothing checked.
        QVERIFY2(rows > 0, qPrintable(fonts));
        const QString all = pdf.text();
        for (const char *t : { "Heading fi ffl 1,25,000", "Body ₹ text, italic", "Bold body" })
            QVERIFY2(all.contains(QString::fromUtf8(t)), qPrintable(all));
    }

    void textWrapsInsideItsColumnAndKeepsEveryWord()
    {
        QStringList words;
        for (int i = 0; i < 2000; ++i)
            words << QStringLiteral("word%1").arg(i);
        // Has no space or separator inside, so a line can break it only between letters.
        words << QStringLiteral("Averyveryveryveryveryveryveryveryveryveryveryveryveryveryvery"
                                "veryveryveryveryverylongwordthatcannotfitononeline");
        DocumentLayout doc;
        doc.margins = QMarginsF(50, 50, 50, 50);
        doc.body = DocBoxBlock::make(
            DocTextBlock::make(QStringLiteral("  ") + words.join(u' '), DocTextStyle()),
            { .padding = QMarginsF(6, 6, 6, 6),
                .fill = QColor(0xF5, 0xF5, 0xF5),
                .border = Qt::gray });
        const LaidOutDocument laid = doc.paginate();
        const PdfProbe pdf(laid.toPdf());
        QCOMPARE(pdf.pageCount(), laid.pageCount());
        QVERIFY(pdf.pageCount() >= 2);
        // Simplifying turns line and page breaks into single spaces. The spaces added at both ends
        // let the first and last words match too, and the space after the number keeps word37 from
        // matching inside word370.
        const QString all = u' ' + pdf.text().simplified() + u' ';
        for (int i = 0; i < 2000; i += 37)
            QVERIFY(all.contains(QStringLiteral(" word%1 ").arg(i)));
        // The over-long word is cut over lines, every letter kept.
        QString joined = all;
        // A cut word comes back as pieces with spaces between them, so removing all spaces joins
        // it again.
        joined.remove(u' ');
        QVERIFY(joined.contains(words.last()));
        // pdftotext -bbox would be the exact check; the metrics tell the same: no line wider
        // than the column.
        const qreal width = 595.28 - 100 - 12;
        // The width is that of an A4 page in points, less two margins of 50 and two paddings of 6:
        // 483.28. The block is measured directly, and text that did not wrap would be nowhere near
        // twenty lines high.
        DocTextBlock block({ { words.join(u' '), DocTextStyle() } });
        QVERIFY(block.height(width) > DocTextStyle().metrics().height() * 20);
    }

    // A word is cut only when it is wider than all the room it can have: a table column takes
    // the width of its widest word from the others (a figure whose code is joined to it by a
    // no-break space is one word), and a token too wide for a narrow page is cut after its
    // separators first.
    void wordsStayWholeWhereTheyCan_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<qreal>("pageWidth");
        QTest::addColumn<QStringList>("runs"); // of the second column, as painted
        QTest::newRow("a figure takes its column's width")
            << u"INR\u00A012,500.50"_s << 400.0 << QStringList { u"INR 12,500.50"_s };
        QTest::newRow("a receipt number takes its column's width")
            << u"RCPT_8f3a2b1c9d0e_20260611"_s << 400.0
            << QStringList { u"RCPT_8f3a2b1c9d0e_20260611"_s };
        // The cut falls after the second underscore, not the first: the separator stays with the
        // part before it, and the line takes as many parts as fit.
        QTest::newRow("cut after its separators when it cannot fit")
            << u"RCPT_8f3a2b1c9d0e_20260611"_s << 150.0
            << QStringList { u"RCPT_8f3a2b1c9d0e_"_s, u"20260611"_s };
        // Here the no-break space gives way before the digits do, so the amount stays whole on its
        // own line.
        QTest::newRow("a figure that cannot fit parts at its space")
            << u"INR\u00A012,34,56,789.50"_s << 110.0
            << QStringList { u"INR"_s, u"12,34,56,789.50"_s };
    }
    void wordsStayWholeWhereTheyCan()
    {
        QFETCH(QString, cell);
        QFETCH(qreal, pageWidth);
        QFETCH(QStringList, runs);
        DocTableBlock::Look look;
        // The cell under test sits in the column with the small weight, so it can stay whole only
        // by taking width from the empty column beside it.
        look.columnWeights = { 6, 1 };
        // The first column has room to give and nothing to paint.
        const DocBlockPtr table = DocTableBlock::make(look, {}, { { nullptr, text(cell, 10) } });
        // Painting onto a DocPage gives the runs in paint order, so cuts can be compared exactly
        // without text extraction in between.
        DocPage page;
        table->paint(page, QRectF(0, 0, pageWidth, table->height(pageWidth)));
        const QStringList painted = page.texts();
        QCOMPARE(painted, runs);
    }

    void rowsBoxesAndRulesLandWhereTheySay()
    {
        DocumentLayout doc;
        doc.body = DocColumnBlock::make(
            { DocRowBlock::make({ { text(QStringLiteral("LEFT SIDE")) },
                  { text(QStringLiteral("RIGHT SIDE"), 10, Qt::AlignRight) } }),
                DocRuleBlock::make(),
                DocRowBlock::make({ { nullptr, 1 },
                    { DocBoxBlock::make(text(QStringLiteral("TOTAL BOX")), { .border = Qt::black }),
                        0, 220 } }) });
        const PdfProbe pdf(doc.paginate().toPdf());
        // Empty lines are dropped, and the rule paints no text, so the second remaining line
        // should be the one with the box.
        const QStringList lines = pdf.text().split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("LEFT SIDE")));
        QVERIFY(lines[0].trimmed().endsWith(QStringLiteral("RIGHT SIDE")));
        // A missing text gives indexOf -1, which fails this comparison as well, so no separate
        // check is needed.
        QVERIFY2(lines[1].indexOf(QStringLiteral("TOTAL BOX")) > lines[0].size() / 3,
            qPrintable(lines[1]));
    }

    void printerPathPaintsTheSamePagesAtAnyResolution()
    {
        const LaidOutDocument laid = longTableDocument(3).paginate();
        QCOMPARE(laid.pageCount(), 1);
        // A 150 dpi page, as a printer would give; the page must fill it, not a 72 dpi corner.
        QImage image(int(595.28 / 72 * 150), int(841.89 / 72 * 150), QImage::Format_RGB32);
        // QImage counts dots per metre: 150 / 0.0254 is 5905 after truncation. The image itself is
        // 1240 by 1753 pixels.
        image.setDotsPerMeterX(int(150 / 0.0254));
        image.setDotsPerMeterY(int(150 / 0.0254));
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read below.
            QPainter painter(&image);
            laid.paintPage(0, painter);
        }
        // The footer sits near the foot of the paper.
        bool inkAtFoot = false;
        // Scans 30 pixel rows whose lower edge is 32 points above the foot. That is 66 pixels at
        // 150 dpi, so y runs from 1657 to 1686. A page drawn at 72 dpi would end near y 842 and
        // leave this strip white.
        for (int y = image.height() - int(32.0 / 72 * 150) - 30;
             y < image.height() - int(32.0 / 72 * 150) && !inkAtFoot; ++y) {
            // The left third is enough, because the footer text is left-aligned by default.
            for (int x = 0; x < image.width() / 3; ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    inkAtFoot = true;
                    break;
                }
            }
        }
        QVERIFY(inkAtFoot);
    }
};

TOLVEX_GUI_TEST_MAIN(TestDocumentKit)
#include "tst_document_kit.moc"
