/*
 * Runs one scenario twice against a real SQLite file: a payment is entered after the file has been
 * deleted, or after its folder has been renamed. init() opens the services, seeds a property,
 * unit, tenant, agreement and bill, and reads the file's location from the database itself. The
 * test opens the dialog first and only then takes the file away, so the failure meets an app that
 * is already loaded. It checks the notice, the dialog and the view model, and for the renamed
 * folder also reads the moved file.
 */
#include "data/repositories/repository_fixture.h"
#include "features/billing/billing_dialog_fixture.h"
#include "support/sqlite_screen_world.h"
#include "support/test_main.h"

#include "app/app_services.h"
#include "app/app_services_context.h"
#include "core/database/connection/sqlite_connection.h"
#include "features/payments/record_payment_dialog.h"
#include "shared/forms/money_field.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace RepositoryFixture;

// The user's file taken away under the running app: a payment entered then is refused with one
// notice that names the file, the dialog keeps what was typed, and nothing is said to be saved.
class TestSaveOnVanishedFile : public QObject
{
    Q_OBJECT

    TestSupport::SqliteScreenWorld _world;
    // Full path of the main database file, read again in each init(); cleanup() derives the folder
    // to restore from it.
    QString _path;

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }
    void init()
    {
        _world.openServices(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        // The rows are saved parents first, since the unit names the property, the agreement names
        // tenant, property and unit, and the bill is made from the agreement.
        runSync(_world.services->properties->saveProperty(makeProperty(u"P1"_s)));
        runSync(_world.services->units->saveUnit(makeUnit(u"U1"_s, u"P1"_s)));
        runSync(_world.services->tenants->saveTenant(makeTenant(u"T1"_s)));
        const TenancyAgreement agreement = makeAgreement(u"A1"_s, u"T1"_s, u"P1"_s, u"U1"_s);
        runSync(_world.services->agreements->saveAgreement(agreement));
        runSync(_world.services->bills->saveBill(makeBill(u"B1"_s, agreement, u"2026-03"_s)));
        // SQLite lists the main database first, and its file column holds the path that was really
        // opened.
        _path = rows(u"PRAGMA database_list"_s).first().value("file").toString();
        QVERIFY(_world.showWindow(QSize(1200, 900)));
    }
    void cleanup()
    {
        _world.close();
        // The world is closed before the folder goes back under its old name. After the deletion
        // row there is no "-moved" folder, so the rename fails and its result is ignored.
        QDir().rename(
            QFileInfo(_path).absolutePath() + u"-moved"_s, QFileInfo(_path).absolutePath());
    }

    void aPaymentIsRefusedOnceWithTheSentence_data()
    {
        QTest::addColumn<bool>("moveFolder");
        QTest::newRow("file deleted") << false;
        QTest::newRow("folder moved") << true;
    }

    void aPaymentIsRefusedOnceWithTheSentence()
    {
        QFETCH(bool, moveFolder);
        BillingViewModel &billing = _world.context->model<BillingViewModel>();
        QTRY_VERIFY(!billing.isLoading());
        const std::optional<Bill> bill = billing.findBill(u"B1"_s);
        QVERIFY(bill);
        QCoro::Task<void> shown
            = RecordPaymentDialog::show(_world.window.get(), *_world.context, bill);
        // Looked up without waiting, so show() must have created the dialog before it first
        // suspends. The QPointer turns null if the dialog is destroyed, which the later check
        // relies on.
        QPointer<RecordPaymentDialog> dialog = _world.window->findChild<RecordPaymentDialog *>();
        QVERIFY(dialog);

        const QString folder = QFileInfo(_path).absolutePath();
        QString keptAt;
        if (moveFolder) {
            QVERIFY(QDir().rename(folder, folder + u"-moved"_s));
            keptAt = QDir(folder + u"-moved"_s).filePath(QFileInfo(_path).fileName());
        } else {
            // SQLite may keep recent changes in the -wal and -shm files beside the main one, so
            // they go too; one that does not exist is passed over.
            for (const QString &suffix : { u""_s, u"-wal"_s, u"-shm"_s })
                QFile::remove(_path + suffix);
        }
        BillingDialogFixture::typeInto(dialog->amountField(), u"5000"_s);
        BillingDialogFixture::clickOn(dialog->submitButton());
        const QString sentence = u"The data file \""_s + QDir::toNativeSeparators(_path)
            + u"\" was moved or deleted while the app was open; the change was not saved. "
              "Restart the app."_s;
        QTRY_COMPARE(_world.notices.notices.size(), 1);
        QCOMPARE(_world.notices.notices.first().kind, NoticeKind::error);
        QCOMPARE(_world.notices.notices.first().message, sentence);
        // The dialog stays with the amount typed; the books on screen are as they were.
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->amountField()->text(), u"5000"_s);
        QVERIFY(billing.payments().isEmpty());
        QCOMPARE(billing.findBill(u"B1"_s)->paidAmount, 0.0);
        // One more turn of the event loop lets a queued second notice arrive before the count is
        // checked again.
        QCoreApplication::processEvents();
        QCOMPARE(_world.notices.notices.size(), 1);

        dialog->close();
        runSync(std::move(shown));
        // Only the moved folder leaves a file that can be read; after a deletion keptAt is empty
        // and the test ends here.
        if (keptAt.isEmpty())
            return;
        // The app's own connection is closed before a second one opens the file at its new place.
        runSync(AppDatabase::close());
        SqliteConnection moved(keptAt);
        QCOMPARE(
            moved.query(u"SELECT COUNT(*) AS n FROM payments"_s).first().value("n").toInt(), 0);
        QCOMPARE(
            moved.query(u"SELECT paid_amount FROM bills"_s).first().value("paid_amount").toDouble(),
            0.0);
    }
};

TOLVEX_TEST_MAIN(TestSaveOnVanishedFile)
#include "tst_save_on_vanished_file.moc"
