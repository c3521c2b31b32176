#include "support/isolated_home.h"
#include "support/pdf_probe.h"
#include "support/recording_notice_presenter.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include "app/widget_document_output.h"
#include "core/errors/error_handler.h"
#include "domain/services/documents/doc_text_block.h"
#include "domain/services/documents/document_layout.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

namespace {
template<typename Dialog> void whenShown(std::function<void(Dialog *)> act)
{
    QTimer::singleShot(0, [act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible()) {
                act(d);
                return;
            }
        }
        QFAIL("the dialog was not shown");
    });
}

LaidOutDocument severalPages()
{
    DocumentLayout doc;
    QStringList lines;
    for (int i = 0; i < 180; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    doc.body = DocTextBlock::make(lines.join(u'\n'), DocTextStyle());
    return doc.paginate();
}
} // namespace

class TestWidgetDocumentOutput : public QObject
{
    Q_OBJECT

private slots:
    void saveProposesTheSanitisedNameAndWritesTheBytes()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("chosen.pdf"));
        QString proposed;
        whenShown<QFileDialog>([&](QFileDialog *d) {
            proposed = d->selectedFiles().value(0);
            d->selectFile(target);
            QMetaObject::invokeMethod(d, "accept");
        });
        WidgetDocumentOutput output;
        QVERIFY(runSync(output.saveBytes("%PDF-bytes", QStringLiteral("../Invoice 2025/06.pdf"),
            QStringLiteral("application/pdf"))));
        QVERIFY2(proposed.endsWith(QStringLiteral("/_Invoice 2025_06.pdf")), qPrintable(proposed));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-bytes"));
    }

    // A new account has no documents folder: the dialog offers one that exists, saving there
    // without choosing another folder writes the file, and the notice says where it went.
    void saveProposesAFolderThatExistsAndSaysWhereItSaved()
    {
        TestSupport::IsolatedHome home;
        TestSupport::RecordingNoticePresenter notices;
        ErrorHandler::setPresenter(&notices);
        const auto unset = qScopeGuard([] { ErrorHandler::setPresenter(nullptr); });
        const QString documents
            = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY2(documents.startsWith(home.path()), qPrintable(documents));
        QVERIFY(!QFileInfo::exists(documents));
        QString proposed;
        whenShown<QFileDialog>([&](QFileDialog *d) {
            proposed = d->selectedFiles().value(0);
            QMetaObject::invokeMethod(d, "accept");
        });
        WidgetDocumentOutput output;
        QVERIFY(runSync(output.saveBytes("a,b\n", QStringLiteral("Financial_Report_2026-03-14.csv"),
            QStringLiteral("text/csv"))));
        QCOMPARE(
            proposed, QDir(documents).filePath(QStringLiteral("Financial_Report_2026-03-14.csv")));
        QFile file(proposed);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("a,b\n"));
        QCOMPARE(notices.notices.size(), 1);
        QVERIFY(!notices.lastIsError());
        QCOMPARE(notices.lastMessage(),
            QStringLiteral("Saved to ") + QDir::toNativeSeparators(proposed));
    }

    void sanitisedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "Invoice_2025-06_A-101.pdf"
                               << "Invoice_2025-06_A-101.pdf";
        QTest::newRow("separators") << "a/b\\c:d.pdf"
                                    << "a_b_c_d.pdf";
        QTest::newRow("leading dots") << "..hidden.pdf"
                                      << "hidden.pdf";
        QTest::newRow("only dots") << "..."
                                   << "document";
        QTest::newRow("devanagari kept") << "Statement_राहुल_शर्मा_A-101.pdf"
                                         << "Statement_राहुल_शर्मा_A-101.pdf";
        QTest::newRow("refused characters") << "a*b?c\"d<e>f|g.pdf"
                                            << "a_b_c_d_e_f_g.pdf";
        QTest::newRow("trailing dots and blanks") << " Report.pdf. . "
                                                  << "Report.pdf";
        QTest::newRow("empty") << ""
                               << "document";
    }

    void sanitisedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(DocumentOutput::sanitizeFileName(name), safe);
    }

    void cancelledSaveWritesNothing()
    {
        whenShown<QFileDialog>([](QFileDialog *d) { d->reject(); });
        WidgetDocumentOutput output;
        QVERIFY(!runSync(output.saveBytes("x", QStringLiteral("a.pdf"), QString())));
    }

    void cancelledPrintReportsFalse()
    {
        const LaidOutDocument pages = severalPages();
        whenShown<QPrintDialog>([](QPrintDialog *d) { d->reject(); });
        WidgetDocumentOutput output;
        QVERIFY(!runSync(output.printPages(pages, QStringLiteral("Job"))));
    }

    void aDialogDestroyedUnderItCountsAsCancelled_data()
    {
        QTest::addColumn<bool>("print");
        QTest::newRow("save") << false;
        QTest::newRow("print") << true;
    }

    // Its window closed under it: the output completes instead of waiting for ever.
    void aDialogDestroyedUnderItCountsAsCancelled()
    {
        QFETCH(bool, print);
        WidgetDocumentOutput output;
        if (print) {
            const LaidOutDocument pages = severalPages();
            whenShown<QPrintDialog>([](QPrintDialog *d) { delete d; });
            QVERIFY(!runSync(output.printPages(pages, QStringLiteral("Job")), 3000));
        } else {
            whenShown<QFileDialog>([](QFileDialog *d) { delete d; });
            QVERIFY(!runSync(output.saveBytes("x", QStringLiteral("a.pdf"), QString()), 3000));
        }
    }

    void acceptedPrintPaintsEveryPage()
    {
        if (!TestSupport::PdfProbe::toolsAvailable())
            QSKIP("poppler-utils are not installed");
        const LaidOutDocument pages = severalPages();
        QVERIFY(pages.pageCount() >= 3);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("printed.pdf"));
        whenShown<QPrintDialog>([&](QPrintDialog *d) {
            d->printer()->setOutputFormat(QPrinter::PdfFormat);
            d->printer()->setOutputFileName(target);
            d->done(QDialog::Accepted);
        });
        WidgetDocumentOutput output;
        QVERIFY(runSync(output.printPages(pages, QStringLiteral("Job"))));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const TestSupport::PdfProbe pdf(file.readAll());
        QCOMPARE(pdf.pageCount(), pages.pageCount());
        QVERIFY(pdf.text(1).contains(QStringLiteral("Line 0")));
        QVERIFY(pdf.text(pages.pageCount()).contains(QStringLiteral("Line 179")));
    }
};

TOLVEX_TEST_MAIN(TestWidgetDocumentOutput)
#include "tst_widget_document_output.moc"
