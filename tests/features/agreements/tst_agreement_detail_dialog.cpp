/*
 * Opens the agreement sheet in a real window over in-memory repositories and checks its texts, its
 * layout, both documents, the edit form and the trip to the bills page. init() builds the
 * platform, context, records and window anew for each test or data row, and cleanup() takes them
 * down again. Tests change the stored records first and then call open(), which loads the view
 * models and returns once the unit's services are read. Printing and the bills page wait for a
 * signal from the test, so the state in between can be checked.
 */
#include "support/test_main.h"

#include "agreement_records.h"
#include "core/errors/error_handler.h"
#include "core/platform/platform.h"
#include "core/utils/currency_formatter.h"
#include "features/agreements/agreement_detail_dialog.h"
#include "features/agreements/agreement_view_model.h"
#include "features/agreements/create_agreement_dialog.h"
#include "features/billing/billing_view_model.h"
#include "shared/components/app_button.h"
#include "shared/components/progress_spinner.h"
#include "shared/forms/money_field.h"
#include "shared/theme/theme_controller.h"
#include "support/fake_platform.h"
#include "support/memory_app_context.h"
#include "support/recording_navigator.h"
#include "support/recording_notice_presenter.h"
#include "support/run_sync.h"

#include "features/agreements/widgets/agreement_service_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace AgreementRecords;
using TestSupport::MemoryAppContext;

namespace {

// A print dialog that stays open until the test closes it, or fails.
class HeldDocumentOutput final : public QObject, public DocumentOutput
{
    Q_OBJECT
public:
    QCoro::Task<DocumentOutcome> printPages(
        const PrintablePages &pages, const QString &jobName) override
    {
        // Noted before the coroutine suspends, so a test can read the job right after the click.
        jobs << jobName;
        pageCounts << pages.pageCount();
        // Every call waiting here resumes on the same signal, so one close() ends the contract and
        // the statement together.
        co_await qCoro(this, &HeldDocumentOutput::closed);
        if (fail)
            throw std::runtime_error("the printer went away");
        co_return DocumentOutcome::done();
    }
    QCoro::Task<DocumentOutcome> saveBytes(
        const QByteArray &, const QString &, const QString &) override
    {
        // Answers at once with a cancelled save; unlike printing, nothing is held open.
        co_return DocumentOutcome::cancelled();
    }
    void close(bool failing = false)
    {
        // Set before the signal, because a waiting printPages() reads it as soon as it resumes.
        fail = failing;
        emit closed();
    }

    QStringList jobs;
    QList<int> pageCounts;
    bool fail = false;

signals:
    void closed();
};

// Flattens a section to lines such as "Rent Due Day: 5th of month" by joining the labels of each
// tile or pair in child order. The tiles come first and the label pairs after them, wherever they
// stand on screen, and the expected lists have to follow that order.
QStringList captionsAndValues(QWidget *section)
{
    QStringList shown;
    for (QWidget *tile : section->findChildren<QWidget *>(u"agreementSpecTile"_s)) {
        QStringList texts;
        for (QLabel *label : tile->findChildren<QLabel *>())
            texts << label->text();
        shown << texts.join(u": "_s);
    }
    for (QWidget *pair : section->findChildren<QWidget *>(u"agreementLabelValue"_s)) {
        QStringList texts;
        for (QLabel *label : pair->findChildren<QLabel *>())
            texts << label->text();
        shown << texts.join(u": "_s);
    }
    return shown;
}

// Matches the start of the title because one title ends in a count, as in "Assigned Custom
// Services (2)". Gives the first match, or null if there is none.
QWidget *section(QWidget *dialog, const QString &titleStart)
{
    for (QWidget *box : dialog->findChildren<QWidget *>()) {
        // Widgets without this property give an empty string, which does not start with a real
        // title, so they are passed over.
        if (box->property("sectionTitle").toString().startsWith(titleStart))
            return box;
    }
    return nullptr;
}

} // namespace

// The agreement sheet over in-memory repositories: what it shows, how it follows reloads, and
// its document and editing actions.
class TestAgreementDetailDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<MemoryAppContext> _app;
    // Borrowed: the context owns the navigator, so this is valid from init() until _app is reset.
    TestSupport::RecordingNavigator *_navigator = nullptr;
    std::unique_ptr<QWidget> _window;
    HeldDocumentOutput _printer;
    TestSupport::RecordingNoticePresenter _notices;
    // A copy of the stored agreement. Changes a test makes to the repository do not reach it, and
    // the dialog is given this older state.
    TenancyAgreement _lease;

    TestSupport::MemoryRepositories &repos() { return _app->repos; }

    AgreementDetailDialog *open(const TenancyAgreement &agreement)
    {
        _app->loadAll();
        // The dialog deletes itself when closed, which the QPointer checks rely on; one still open
        // at the end goes with its parent window.
        auto *dialog = new AgreementDetailDialog(_window.get(), _app->context, agreement);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        // QVERIFY cannot be used here, since it returns without a value and this function must
        // give a dialog. qFatal ends the whole run instead.
        if (!QTest::qWaitFor([dialog] { return !dialog->isLoadingServices(); }, 5000))
            qFatal("the services were not read");
        return dialog;
    }

    static AppButton *button(QWidget *dialog, const char *name)
    {
        return dialog->findChild<AppButton *>(QLatin1String(name));
    }

private slots:
    // Set once for the whole class, so that theme transitions take no time in the tests below.
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }

    void init()
    {
        _platform = std::make_unique<TestSupport::FakePlatform>();
        Platform::setDocumentOutput(&_printer);
        _printer.jobs.clear();
        // The formatter's currency is global, and the rupee amounts expected below depend on it.
        CurrencyFormatter::setCurrency(u"INR"_s, u"\u20B9"_s);
        ErrorHandler::setPresenter(&_notices);
        _app = std::make_unique<MemoryAppContext>();
        auto navigator = std::make_unique<TestSupport::RecordingNavigator>();
        // Taken before the move, because the unique_ptr is empty afterwards.
        _navigator = navigator.get();
        _app->context.setNavigator(std::move(navigator));
        repos().properties.properties = { AgreementRecords::property(u"PROP_1"_s, u"Lake View"_s) };
        Unit let = unit(u"UNIT_1"_s, u"PROP_1"_s, u"A-101"_s);
        // unit() makes an available unit; this one is let, to agree with the active lease below.
        let.status = UnitStatus::occupied;
        repos().units.add(let);
        // Parking costs 1000 on the unit but 800 in the service list further down, so a test can
        // tell which price the sheet uses.
        repos().units.services
            = { unitService(u"USVC_1"_s, u"UNIT_1"_s, u"SVC_WIFI"_s, u"Wi-Fi"_s, 500),
                  unitService(u"USVC_2"_s, u"UNIT_1"_s, u"SVC_PARK"_s, u"Parking"_s, 1000,
                      ServiceCostingInterval::includedInRent) };
        repos().tenants.tenants = { tenant(u"TNT_1"_s, u"Asha Rao"_s) };
        repos().services.services = { service(u"SVC_WIFI"_s, u"Wi-Fi"_s, 500),
            service(u"SVC_PARK"_s, u"Parking"_s, 800) };
        _lease = agreement(u"AGR_3fa9c01b2d4e"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        _lease.termsText = u"No pets."_s;
        _lease.notes = u"   "_s;
        repos().agreements.agreements = { _lease };
        _window = std::make_unique<QWidget>();
        _window->resize(1000, 860);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    void cleanup()
    {
        // The window goes first and takes open dialogs with it while the context they were built
        // on still exists. The printer and presenter are members of this object, so the global
        // pointers to them are cleared before the platform goes.
        _window.reset();
        _app.reset();
        Platform::setDocumentOutput(nullptr);
        ErrorHandler::setPresenter(nullptr);
        _notices.clear();
        _platform.reset();
    }

    void showsEverySectionOfTheAgreement()
    {
        AgreementDetailDialog *dialog = open(_lease);
        // The heading takes the first eight characters of the id in capitals: AGR_3fa9c01b2d4e
        // becomes AGR_3FA9.
        QCOMPARE(
            dialog->findChild<QLabel *>(u"agreementNumber"_s)->text(), u"Agreement #AGR_3FA9"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"agreementCreatedOn"_s)->text(),
            u"Created on 20 Dec 2025"_s);
        QCOMPARE(captionsAndValues(section(dialog, u"Tenant & Leased Premises"_s)),
            QStringList({ u"Tenant Name: Asha Rao"_s, u"Phone Number: 98765 43210"_s,
                u"Email Address: asha@example.com"_s, u"Property Name: Lake View"_s,
                u"Unit Number: Unit A-101 (2 BHK)"_s, u"Address: 12 Lake Road, Pune, MH - 411001"_s,
                u"Specs: 2 Bed, 2 Bath \u2022 950 sqft"_s, u"Furnishing: Semi-Furnished"_s }));
        // The fixture sets no deposit status, fee type or escalation, so those texts come from the
        // entity's defaults. Changing a default breaks this list.
        QCOMPARE(captionsAndValues(section(dialog, u"Financial Schedule"_s)),
            QStringList(
                { u"Agreed Monthly Rent: \u20B918,000"_s, u"Security Deposit: \u20B936,000"_s,
                    u"Deposit Status: Received"_s, u"Rent Due Day: 5th of month"_s,
                    u"Grace Period: 3 days"_s, u"Late Payment Fee: \u20B9250 (Fixed Amount)"_s,
                    u"Rent Increase Escalation: 5.0% every 12 mos"_s }));
        QCOMPARE(captionsAndValues(section(dialog, u"Lease Validity"_s)),
            QStringList({ u"Start Date: 01 Jan 2026"_s, u"End Date: 01 Jan 2027"_s,
                u"Contract Duration: ~12 Months"_s }));
        QWidget *services = section(dialog, u"Assigned Custom Services"_s);
        QCOMPARE(services->property("sectionTitle").toString(), u"Assigned Custom Services (2)"_s);
        // 500 + 1000: the unit's own price for parking counts, not the 800 of the service list,
        // and it is added although it is included in the rent.
        QCOMPARE(services->findChild<QLabel *>(u"agreementTotalAddOns"_s)->text(),
            u"Total Add-ons: \u20B91,500"_s);
        QCOMPARE(services->findChildren<QWidget *>(u"agreementServiceLine"_s).size(), 2);
        // Terms are shown; notes of blanks alone are not.
        QVERIFY(dialog->findChild<QWidget *>(u"agreementTermsSection"_s));
        QVERIFY(!dialog->findChild<QWidget *>(u"agreementNotesSection"_s));
        QStringList actions;
        // The buttons are read in child order, so the list below pins their sequence as well as
        // their captions.
        for (QPushButton *action : dialog->actionRow()->findChildren<QPushButton *>())
            actions << action->text();
        QCOMPARE(actions,
            QStringList({ u"Close"_s, u"View Bills"_s, u"Edit / Services"_s, u"Statement PDF"_s,
                u"Print Agreement"_s }));
        QVERIFY(dialog->dismissesOnBarrierTap());
    }

    void aUnitWithoutServicesSaysHowToAddThem()
    {
        repos().units.services.clear();
        AgreementDetailDialog *dialog = open(_lease);
        QWidget *services = section(dialog, u"Assigned Custom Services"_s);
        QCOMPARE(services->property("sectionTitle").toString(), u"Assigned Custom Services (0)"_s);
        // Without services the total is left out altogether, not shown as zero.
        QVERIFY(!services->findChild<QLabel *>(u"agreementTotalAddOns"_s));
        QVERIFY(
            services->findChild<QLabel *>(u"agreementNoServices"_s)
                ->text()
                .startsWith(u"No custom services or add-on charges assigned to this agreement."_s));
    }

    void aNarrowWindowStacksTheParties()
    {
        // Narrowed before opening, so the first layout is already the stacked one; widening the
        // window later checks that an open sheet changes over.
        _window->resize(520, 800);
        AgreementDetailDialog *dialog = open(_lease);
        QVERIFY(dialog->isNarrow());
        QVERIFY(qobject_cast<QVBoxLayout *>(
            dialog->findChild<QWidget *>(u"agreementParties"_s)->layout()));
        _window->resize(1000, 800);
        // Retried instead of checked once, since the new layout may need a turn of the event loop
        // after the resize.
        QTRY_VERIFY(!dialog->isNarrow());
        QTRY_VERIFY(qobject_cast<QHBoxLayout *>(
            dialog->findChild<QWidget *>(u"agreementParties"_s)->layout()));
    }

    // The sheet shows the loaded agreement and follows reloads; one not loaded shows as given.
    void followsTheLoadedAgreement()
    {
        AgreementDetailDialog *dialog = open(_lease);
        // Changes the record behind the open sheet. The reload on the next line is what brings the
        // new rent to the view model, and the sheet must show it without being opened again.
        repos().agreements.agreements[0].monthlyRent = 21000;
        runSync(_app->context.model<AgreementViewModel>().loadAgreements());
        QVERIFY(captionsAndValues(section(dialog, u"Financial Schedule"_s))
                    .contains(u"Agreed Monthly Rent: \u20B921,000"_s));

        // Left out of the repository, so loading cannot find it. Its rent differs from the 21000
        // now stored, which shows that the sheet keeps the object it was given.
        TenancyAgreement pulled = agreement(u"AGR_SYNC1"_s, u"TNT_1"_s, u"PROP_1"_s, u"UNIT_1"_s);
        pulled.monthlyRent = 9999;
        AgreementDetailDialog *other = open(pulled);
        QCOMPARE(other->shownAgreement().monthlyRent, 9999.0);
    }

    void printsTheContractAndTheStatement()
    {
        // The statement lists the agreement's bills.
        Bill rent;
        rent.id = u"BILL_1"_s;
        // The link by which getBillsForAgreement() finds the bill below.
        rent.agreementId = _lease.id;
        rent.tenantId = u"TNT_1"_s;
        rent.propertyId = u"PROP_1"_s;
        rent.unitId = u"UNIT_1"_s;
        rent.billingPeriod = u"2026-01"_s;
        rent.dueDate = at(2026, 2, 5);
        rent.baseAmount = rent.totalAmount = rent.remainingAmount = 18000;
        rent.createdAt = rent.updatedAt = at(2026, 1, 1);
        repos().bills.bills = { rent };
        // A slash would split a file name into folders. The space, slash and space each become an
        // underscore, hence the three in a row in the job names.
        repos().tenants.tenants[0].fullName = u"Asha / Rao"_s;
        AgreementDetailDialog *dialog = open(_lease);
        // Waits until the bill is in the view model, so the statement is not started on an empty
        // list.
        QTRY_COMPARE(
            _app->context.model<BillingViewModel>().getBillsForAgreement(_lease.id).size(), 1);

        AppButton *print = button(dialog, "agreementPrintButton");
        // The print job stays suspended in HeldDocumentOutput, so the busy state checked next
        // cannot pass before it is seen.
        print->click();
        QVERIFY(dialog->isPrintingContract());
        QVERIFY(!print->isEnabled());
        QVERIFY(dialog->findChild<ProgressSpinner *>(u"agreementPrintSpinner"_s)->isVisible());
        // The two documents can be produced at once.
        AppButton *statement = button(dialog, "agreementStatementButton");
        // Clicked while the contract is still held at the printer: each document keeps its own
        // busy flag and blocks just its own button.
        statement->click();
        QVERIFY(dialog->isPrintingStatement());
        QCOMPARE(_printer.jobs,
            QStringList({ u"Lease_Agreement_Asha___Rao_A-101.pdf"_s,
                u"Statement_Asha___Rao_A-101.pdf"_s }));
        // Ends both jobs, after which both buttons must be usable again, with the spinner hidden
        // and no notice shown.
        _printer.close();
        QTRY_VERIFY(!dialog->isPrintingContract() && !dialog->isPrintingStatement());
        QVERIFY(print->isEnabled() && statement->isEnabled());
        QVERIFY(!dialog->findChild<ProgressSpinner *>(u"agreementPrintSpinner"_s)->isVisible());
        QCOMPARE(print->iconName(), u"print"_s);
        QVERIFY(_notices.notices.isEmpty());
    }

    void aFailedPrintIsShownAndTheButtonComesBack()
    {
        AgreementDetailDialog *dialog = open(_lease);
        button(dialog, "agreementPrintButton")->click();
        // The exception from the print job must also end the busy state. The user sees the general
        // message, not the text of the exception.
        _printer.close(true);
        QTRY_VERIFY(!dialog->isPrintingContract());
        QVERIFY(button(dialog, "agreementPrintButton")->isEnabled());
        QVERIFY(_notices.lastIsError());
        QCOMPARE(_notices.lastMessage(), u"An unexpected error occurred. Please try again."_s);
    }

    void missingRecordsStopBothDocuments_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("tenant") << u"tenant"_s;
        QTest::newRow("property") << u"property"_s;
        QTest::newRow("unit") << u"unit"_s;
    }

    void missingRecordsStopBothDocuments()
    {
        QFETCH(QString, missing);
        // Removed before open(), because loading there fills the view models the dialog looks the
        // records up in.
        if (missing == u"tenant"_s)
            repos().tenants.tenants.clear();
        if (missing == u"property"_s)
            repos().properties.properties.clear();
        if (missing == u"unit"_s)
            repos().units.units.clear();
        AgreementDetailDialog *dialog = open(_lease);
        button(dialog, "agreementPrintButton")->click();
        // Checked right after the click without waiting, so the refusal has to come before the
        // first suspension. Each document has its own wording, which tells whose notice was shown
        // last.
        QCOMPARE(_notices.lastMessage(),
            u"Required tenant or property details missing to generate PDF."_s);
        button(dialog, "agreementStatementButton")->click();
        QCOMPARE(_notices.lastMessage(), u"Required details missing for statement."_s);
        QVERIFY(_notices.lastIsError());
        // The records are checked before anything is sent to the printer, so no job may have been
        // started.
        QVERIFY(_printer.jobs.isEmpty());
        QVERIFY(!dialog->isPrintingContract() && !dialog->isPrintingStatement());
        QVERIFY(button(dialog, "agreementPrintButton")->isEnabled());
    }

    // The edit form opens over the sheet; when it closes, saved or not, the services are read
    // again and the sheet shows what was saved.
    void editServicesReadsTheServicesAgainAfterTheForm()
    {
        AgreementDetailDialog *dialog = open(_lease);
        // Counted after open(), so the sheet's own first read is already included.
        const int reads = repos().units.callCount(u"getServicesForUnit"_s);
        button(dialog, "agreementEditButton")->click();
        // Becomes null when the form is deleted, which is how the test sees that it has closed.
        QPointer<CreateAgreementDialog> form;
        QTRY_VERIFY((form = _window->findChild<CreateAgreementDialog *>()));
        QVERIFY(form->_isEdit());
        QTRY_VERIFY(form->servicesInitialized());
        form->cancelButton()->click();
        QTRY_VERIFY(!form);
        // One extra read may be the form's own. More than one is needed to show that the sheet has
        // read the services again, even after a cancel.
        QTRY_VERIFY(repos().units.callCount(u"getServicesForUnit"_s) > reads + 1);
        QVERIFY(dialog->isVisible());

        button(dialog, "agreementEditButton")->click();
        QTRY_VERIFY((form = _window->findChild<CreateAgreementDialog *>()));
        QTRY_VERIFY(form->submitButton()->isEnabled());
        form->findChild<MoneyField *>(u"agreementRent"_s)->setText(u"20500"_s);
        // Drops one of the two services, so the sheet must come back with a single one and the
        // count (1) in its title.
        form->serviceRows()[1]->setSelected(false);
        form->submitButton()->click();
        QTRY_VERIFY(!form);
        QTRY_COMPARE(dialog->unitServices().size(), 1);
        QVERIFY(captionsAndValues(section(dialog, u"Financial Schedule"_s))
                    .contains(u"Agreed Monthly Rent: \u20B920,500"_s));
        QCOMPARE(
            section(dialog, u"Assigned Custom Services"_s)->property("sectionTitle").toString(),
            u"Assigned Custom Services (1)"_s);
    }

    // "View Bills" steps aside for the bills page and comes back with the user.
    void viewBillsStepsAsideForTheBillsPage()
    {
        AgreementDetailDialog *dialog = open(_lease);
        // Stands for the open bills page: renaming this object emits objectNameChanged, which lets
        // the waiting coroutine finish.
        QObject gate;
        bool answer = true;
        _navigator->billsPage = [&](TenancyAgreement) {
            // The inner lambda takes pointers as parameters and captures nothing. Parameters are
            // copied into the coroutine, while captures would vanish with the temporary lambda at
            // the first suspension.
            return [](QObject *g, bool *back) -> QCoro::Task<bool> {
                co_await qCoro(g, &QObject::objectNameChanged);
                // Read after the wait, so the test can still choose the answer while the page is
                // open.
                const bool answered = *back;
                co_return answered;
            }(&gate, &answer);
        };
        button(dialog, "agreementViewBillsButton")->click();
        QCOMPARE(_navigator->opened, QStringList({ u"bills "_s + _lease.id }));
        // Hidden and not closed: closing would delete the dialog, and it could not come back.
        QVERIFY(!dialog->isVisible());
        gate.setObjectName(u"back"_s);
        QTRY_VERIFY(dialog->isVisible());

        // Second round with the answer false: the user went elsewhere, so the sheet must close for
        // good, and its deletion sets this pointer to null.
        QPointer<AgreementDetailDialog> alive(dialog);
        answer = false;
        button(dialog, "agreementViewBillsButton")->click();
        // Needs a name other than "back", since setting the same name again emits no signal and
        // the page would never return.
        gate.setObjectName(u"elsewhere"_s);
        QTRY_VERIFY(!alive);
    }
};

TOLVEX_TEST_MAIN(TestAgreementDetailDialog)
#include "tst_agreement_detail_dialog.moc"
