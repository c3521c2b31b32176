/*
 * Drives WidgetDocumentOutput through its save and print dialogs and checks the files written, the
 * outcome reported and the notices shown. runSync() blocks until the output completes, so a case
 * first schedules the user's answer with whenShown(), which then runs from the event loop while
 * the dialog is up. The printer check and the dialog factory are passed in, so the print cases do
 * not depend on an installed printer. Two dialog classes imitate print dialogs that finish within
 * open() or never appear. Printed and saved PDFs are read back with PdfProbe, and those cases are
 * skipped where its tools are absent.
 */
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
// Has to be called before the output is started, because the caller is blocked from then on. The
// timer fires once, at the first turn of the event loop, so the dialog must be visible by then.
// The callbacks often capture locals by reference, so the output must be awaited in the same
// scope.
template<typename Dialog> void whenShown(std::function<void(Dialog *)> act)
{
    QTimer::singleShot(0, [act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible()) {
                // Returns straight after the callback, which may have deleted the dialog: neither
                // `d` nor the rest of the widget list is touched again.
                act(d);
                return;
            }
        }
        // Marks the running test as failed but returns only from this lambda; the blocked caller
        // goes on waiting for its output.
        QFAIL("the dialog was not shown");
    });
}

// As Windows' print dialog does: shown, answered and finished inside open(), before open()
// returns; `answer` plays the user and gives the result.
class FinishesInsideOpenDialog : public QDialog
{
public:
    FinishesInsideOpenDialog(
        QPrinter *printer, QWidget *parent, std::function<int(QPrinter *)> answer)
        : QDialog(parent)
        , _printer(printer)
        , _answer(std::move(answer))
    { }

    // QDialog::open() shows the dialog through this virtual method. The whole exchange therefore
    // takes place before open() returns to the output.
    void setVisible(bool visible) override
    {
        // done() hides the dialog and so comes back here with false, which must only hide. A
        // second show must not ask for an answer again.
        if (!visible || _ran) {
            QDialog::setVisible(visible);
            return;
        }
        // Set before the dialog is shown, so that a nested request to show it takes the plain
        // branch above.
        _ran = true;
        QDialog::setVisible(true);
        const int result = _answer(_printer);
        QDialog::setVisible(false);
        // Stores the result and emits finished() while the caller is still inside open(). An
        // output that starts listening only after open() has returned misses the signal and has to
        // look at the result instead.
        done(result);
    }

private:
    // Not owned: the dialog only passes it to `_answer`.
    QPrinter *_printer;
    std::function<int(QPrinter *)> _answer;
    bool _ran = false;
};

// As Windows' print dialog does for a printer it cannot drive: open() shows nothing.
class RefusesToOpenDialog : public QDialog
{
public:
    using QDialog::QDialog;
    // A request to show is dropped, so the dialog is still invisible when open() returns and
    // nobody can answer it. Waiting for its result would never end; the output has to notice that
    // it did not appear. Requests to hide are passed on.
    void setVisible(bool visible) override
    {
        if (!visible)
            QDialog::setVisible(false);
    }
};

// Reports a printer whatever the machine has. The empty `makeDialog` leaves the dialog to the
// output, and the cases that use this look for a QPrintDialog.
WidgetDocumentOutput::Printing withPrinter()
{
    return { .hasPrinter = [] { return true; }, .makeDialog = {} };
}

// 180 numbered lines, 0 to 179, spread over at least three pages. The first and last numbers let a
// case check that both ends of the document were painted.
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
            // Read before selectFile() replaces it: this is the name the output itself proposed.
            proposed = d->selectedFiles().value(0);
            d->selectFile(target);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(d, "accept");
        });
        WidgetDocumentOutput output;
        QVERIFY(runSync(output.saveBytes("%PDF-bytes", QStringLiteral("../Invoice 2025/06.pdf"),
            QStringLiteral("application/pdf"))));
        // From "../Invoice 2025/06.pdf" the leading dots are dropped and each slash becomes an
        // underscore, which gives "_Invoice 2025_06.pdf". The slash at the start of the expected
        // ending makes sure that this is the whole file name and not the tail of a longer one.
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
        // The error handler is shared and now points to a local object. The guard clears that
        // pointer before `notices` is destroyed, also when a failed check returns early.
        const auto unset = qScopeGuard([] { ErrorHandler::setPresenter(nullptr); });
        const QString documents
            = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The folder must lie inside the isolated home, so the test cannot write into the real
        // account. The next check makes sure that it is really absent, or the case would not stand
        // for a new account.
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
        // The folder was absent above and the file is read from it below, so it has been created
        // in between.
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
        // Each refused character becomes one underscore and none are merged: three separators give
        // three underscores here, and the six characters in the "refused characters" row give six.
        QTest::newRow("separators") << "a/b\\c:d.pdf"
                                    << "a_b_c_d.pdf";
        // Dots at the start are removed, not replaced, so no underscore is left in their place.
        QTest::newRow("leading dots") << "..hidden.pdf"
                                      << "hidden.pdf";
        // Stripping the dots leaves nothing, and an empty name falls back to "document", just as
        // in the last row.
        QTest::newRow("only dots") << "..."
                                   << "document";
        // Letters outside ASCII must survive, so the rule has to refuse particular characters and
        // not merely allow a basic set.
        QTest::newRow("devanagari kept") << "Statement_राहुल_शर्मा_A-101.pdf"
                                         << "Statement_राहुल_शर्मा_A-101.pdf";
        QTest::newRow("refused characters") << "a*b?c\"d<e>f|g.pdf"
                                            << "a_b_c_d_e_f_g.pdf";
        // The end is dot, blank, dot, blank, so trimming one kind after the other is not enough;
        // it has to go on until neither is left. The leading blank goes too.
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
        // withPrinter() matters even for a cancelled print: without a printer the output offers a
        // file dialog, and the QPrintDialog awaited here would not appear.
        WidgetDocumentOutput output(nullptr, withPrinter());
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
        WidgetDocumentOutput output(nullptr, withPrinter());
        if (print) {
            const LaidOutDocument pages = severalPages();
            whenShown<QPrintDialog>([](QPrintDialog *d) { delete d; });
            // The limit given to runSync() turns an output that never completes into a failed test
            // instead of a hung one.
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
        // Makes sure the sample has a first, a last and at least one page between them, so that
        // printing a single page could not pass.
        QVERIFY(pages.pageCount() >= 3);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("printed.pdf"));
        whenShown<QPrintDialog>([&](QPrintDialog *d) {
            // Sends the job to a PDF file, which needs no printer and can be read back. It must be
            // set before done(), because accepting the dialog lets the printing begin.
            d->printer()->setOutputFormat(QPrinter::PdfFormat);
            d->printer()->setOutputFileName(target);
            d->done(QDialog::Accepted);
        });
        WidgetDocumentOutput output(nullptr, withPrinter());
        QVERIFY(runSync(output.printPages(pages, QStringLiteral("Job"))));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const TestSupport::PdfProbe pdf(file.readAll());
        QCOMPARE(pdf.pageCount(), pages.pageCount());
        QVERIFY(pdf.text(1).contains(QStringLiteral("Line 0")));
        QVERIFY(pdf.text(pages.pageCount()).contains(QStringLiteral("Line 179")));
    }

    void aDialogThatFinishesInsideOpen_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("printed") << true;
        QTest::newRow("cancelled") << false;
    }

    // The result is there before the output starts awaiting it: the print still happens (or is
    // cancelled) instead of waiting for ever.
    void aDialogThatFinishesInsideOpen()
    {
        if (!TestSupport::PdfProbe::toolsAvailable())
            QSKIP("poppler-utils are not installed");
        QFETCH(bool, accept);
        const LaidOutDocument pages = severalPages();
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("printed.pdf"));
        // Runs inside the dialog's setVisible(). The target file is set in the cancelled row too,
        // so its absence afterwards means that nothing was painted, not that it was painted
        // elsewhere.
        const auto answer = [&](QPrinter *printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(target);
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        WidgetDocumentOutput output(nullptr,
            { .hasPrinter = [] { return true; },
                .makeDialog = [&](QPrinter *printer, QWidget *parent) -> QDialog * {
                    return new FinishesInsideOpenDialog(printer, parent, answer);
                } });
        const DocumentOutcome outcome
            = runSync(output.printPages(pages, QStringLiteral("Receipt_R-1.pdf")), 3000);
        // One pair of checks serves both rows: an accepted dialog gives a done outcome and a file,
        // a cancelled one gives neither.
        QCOMPARE(outcome.isDone(), accept);
        QCOMPARE(QFileInfo::exists(target), accept);
        if (accept) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(TestSupport::PdfProbe(file.readAll()).pageCount(), pages.pageCount());
        }
    }

    void aPrintDialogThatDoesNotOpenIsAFailure()
    {
        WidgetDocumentOutput output(nullptr,
            { .hasPrinter = [] { return true; },
                .makeDialog = [](QPrinter *, QWidget *parent) -> QDialog * {
                    return new RefusesToOpenDialog(parent);
                } });
        const DocumentOutcome outcome
            = runSync(output.printPages(severalPages(), QStringLiteral("Invoice_B-1.pdf")), 3000);
        // A dialog that never appeared must not pass for a cancelled one: the user made no choice,
        // so the outcome is a failure with a sentence that can be shown.
        QVERIFY(outcome.isFailed());
        QCOMPARE(outcome.failureSentence(QStringLiteral("Invoice_B-1.pdf")),
            QStringLiteral(
                "Could not print Invoice_B-1.pdf: the print dialog could not be opened."));
    }

    // No printer at all: the print dialog is not opened; the document is offered as a PDF to save,
    // and the notice says why it was saved rather than printed.
    void withoutAPrinterThePrintIsSavedAsPdf()
    {
        if (!TestSupport::PdfProbe::toolsAvailable())
            QSKIP("poppler-utils are not installed");
        const LaidOutDocument pages = severalPages();
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("receipt.pdf"));
        QString proposed;
        QString title;
        whenShown<QFileDialog>([&](QFileDialog *d) {
            // Only the file name is kept, because the proposed folder depends on the machine.
            proposed = QFileInfo(d->selectedFiles().value(0)).fileName();
            title = d->windowTitle();
            d->selectFile(target);
            QMetaObject::invokeMethod(d, "accept");
        });
        bool dialogMade = false;
        WidgetDocumentOutput output(nullptr,
            { .hasPrinter = [] { return false; },
                .makeDialog = [&](QPrinter *, QWidget *parent) -> QDialog * {
                    dialogMade = true;
                    // The factory has to return some dialog even though it should not be called.
                    // This one cannot appear, so a wrong call ends in failed checks and not in an
                    // open window.
                    return new RefusesToOpenDialog(parent);
                } });
        const DocumentOutcome outcome
            = runSync(output.printPages(pages, QStringLiteral("Receipt_R-7")), 3000);
        QVERIFY(!dialogMade);
        // The job name has no suffix, so the output adds ".pdf" to its proposal.
        QCOMPARE(proposed, QStringLiteral("Receipt_R-7.pdf"));
        QVERIFY2(title.startsWith(QStringLiteral("No printer is installed")), qPrintable(title));
        QVERIFY(outcome.isDone());
        QCOMPARE(outcome.path, target);
        // The sentence names receipt.pdf, the file chosen in the dialog, and not the proposed
        // Receipt_R-7.pdf.
        QCOMPARE(outcome.savedSentence(),
            QStringLiteral("No printer is installed: saved receipt.pdf instead."));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const TestSupport::PdfProbe pdf(file.readAll());
        // The saved file must have the same pages as a printed one, so its page count is compared
        // with the laid-out document.
        QCOMPARE(pdf.pageCount(), pages.pageCount());
        QVERIFY(pdf.text(pages.pageCount()).contains(QStringLiteral("Line 179")));
    }
};

TOLVEX_TEST_MAIN(TestWidgetDocumentOutput)
#include "tst_widget_document_output.moc"
