/*
 * Builds a working billing environment in memory and drives its dialogs through real widget
 * events. A test makes a World, seeds its repositories, has the models loaded and opens a dialog
 * over the window; it then fetches that dialog with open() and works it with the free functions
 * below. The engine, the payment service and the view models are given the same repositories, so
 * what a dialog saves can be read back from repos. The helpers check with QTest macros, which on
 * failure return only from the function they stand in, so the calling test goes on unless it
 * checks for the failure itself.
 */
#pragma once

#include "support/billing_records.h"
#include "support/exact_money.h"
#include "support/fake_platform.h"
#include "support/memory_repositories.h"
#include "support/recording_notice_presenter.h"
#include "support/run_sync.h"

#include "core/errors/error_handler.h"
#include "domain/services/billing_engine.h"
#include "domain/services/payment_service.h"
#include "features/agreements/agreement_view_model.h"
#include "features/auth/mock_auth_provider.h"
#include "features/billing/billing_view_model.h"
#include "features/properties/property_view_model.h"
#include "features/reports/reports_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/components/app_button.h"
#include "shared/components/progress_spinner.h"
#include "shared/context/app_context.h"
#include "shared/dialogs/date_picker_dialog.h"
#include "shared/dialogs/form_dialog.h"
#include "shared/forms/app_date_picker.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/theme/theme_controller.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <memory>

// The dialogs' world: in-memory repositories under the real view models, engine and payment
// service, an app context that makes them, a shown window to open dialogs over, recorded
// notices and a fake clock (10 March 2026, 10:00).
namespace BillingDialogFixture {

using namespace Qt::StringLiterals;

using BillingRecords::kStamp;

// The factories below capture this, so a World must stay where it was made; its unique_ptr members
// and declared destructor rule out copying and moving it.
struct World
{
    TestSupport::FakePlatform platform;
    TestSupport::MemoryRepositories repos;
    // Members are initialised in the order they are declared, so repos must stay above the engine
    // and the payment service that are built from it.
    BillingEngine engine { repos.bills, repos.agreements, repos.units, repos.work };
    PaymentService paymentService { repos.payments, repos.bills, repos.audit, repos.work };
    TestSupport::RecordingNoticePresenter notices;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QWidget> window;

    World()
    {
        // The clock is set before any model exists, so nothing made later starts from another
        // date.
        platform.clock.set(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        ThemeController::instance().setTransitionMs(0);
        // The presenter is set for the whole process and points into this object, so only one
        // World should be alive at a time.
        ErrorHandler::setPresenter(&notices);
        context = std::make_unique<AppContext>(nullptr);
        // A factory runs when the context is asked for its model, not here, which leaves a test
        // time to seed the repositories first.
        context->setFactory<BillingViewModel>([this](AppContext &) {
            return std::make_unique<BillingViewModel>(
                repos.bills, engine, repos.payments, paymentService, repos.work);
        });
        context->setFactory<AgreementViewModel>([this](AppContext &) {
            return std::make_unique<AgreementViewModel>(repos.agreements, repos.units, repos.work);
        });
        context->setFactory<TenantViewModel>([this](AppContext &) {
            return std::make_unique<TenantViewModel>(repos.tenants, repos.users, repos.work);
        });
        context->setFactory<PropertyViewModel>([this](AppContext &) {
            return std::make_unique<PropertyViewModel>(
                repos.buildings, repos.properties, repos.units);
        });
        context->setFactory<MockAuthProvider>([this](AppContext &) {
            return std::make_unique<MockAuthProvider>(
                repos.tenants, repos.users, repos.userDatabase);
        });
        // This one captures nothing: it takes its three models from the context instead of
        // building its own from repos.
        context->setFactory<ReportsViewModel>([](AppContext &c) {
            return std::make_unique<ReportsViewModel>(c.model<BillingViewModel>(),
                c.model<PropertyViewModel>(), c.model<TenantViewModel>());
        });
        window = std::make_unique<QWidget>();
        window->resize(900, 760);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    ~World()
    {
        // Order matters: the window goes first, taking its child dialogs with it while the models
        // they use still exist, and the presenter is unset before the notices member is destroyed.
        window.reset();
        context.reset();
        ErrorHandler::setPresenter(nullptr);
    }

    BillingViewModel &billing() { return context->model<BillingViewModel>(); }
    AgreementViewModel &agreements() { return context->model<AgreementViewModel>(); }

    // Makes every model a dialog reads and lets their first loads end.
    void loadModels()
    {
        context->model<BillingViewModel>();
        context->model<AgreementViewModel>();
        context->model<TenantViewModel>();
        context->model<PropertyViewModel>();
        context->model<MockAuthProvider>();
        // Seed before calling this, so that the first loads find the rows. The wait runs the event
        // loop until both flags are clear, and fails the test if they stay set past the timeout.
        QTRY_VERIFY(!billing().isLoading() && !agreements().isLoading());
    }

    // Unit 101 let to Asha (AGR_1, rent 18,500.50, due day 31), unit 102 to Ravi (AGR_2, rent
    // 12,000, due day 5) and unit 103 once to Meera (AGR_OLD, terminated).
    void seedPortfolio()
    {
        Property property;
        property.id = u"PROP_1"_s;
        property.name = u"Lake View"_s;
        property.createdAt = property.updatedAt = kStamp;
        repos.properties.properties << property;
        const auto unit = [](const QString &id, const QString &number) {
            Unit u;
            u.id = id;
            u.propertyId = u"PROP_1"_s;
            u.unitNumber = number;
            u.createdAt = u.updatedAt = kStamp;
            return u;
        };
        repos.units.add(unit(u"UNIT_1"_s, u"101"_s));
        repos.units.add(unit(u"UNIT_2"_s, u"102"_s));
        repos.units.add(unit(u"UNIT_3"_s, u"103"_s));
        const auto tenant = [](const QString &id, const QString &name) {
            Tenant t;
            t.id = id;
            t.fullName = name;
            t.phone = u"9876543210"_s;
            t.createdAt = t.updatedAt = kStamp;
            return t;
        };
        repos.tenants.tenants << tenant(u"TNT_1"_s, u"Asha Rao"_s)
                              << tenant(u"TNT_2"_s, u"Ravi Kumar"_s)
                              << tenant(u"TNT_3"_s, u"Meera Nair"_s);
        // The due days fall on either side of the fake clock's 10 March: day 5 has passed, day 31
        // is still ahead. Day 31 also has no counterpart in February 2026, which ends on the 28th.
        repos.agreements.agreements
            << agreement(u"AGR_1"_s, u"TNT_1"_s, u"UNIT_1"_s, 18500.5, 31, QDate(2026, 1, 1))
            << agreement(u"AGR_2"_s, u"TNT_2"_s, u"UNIT_2"_s, 12000, 5, QDate(2025, 12, 1));
        TenancyAgreement old
            = agreement(u"AGR_OLD"_s, u"TNT_3"_s, u"UNIT_3"_s, 9000, 7, QDate(2024, 1, 1));
        // The agreement() helper takes no status, so it is changed here before the row is added.
        old.status = AgreementStatus::terminated;
        repos.agreements.agreements << old;
    }

    static TenancyAgreement agreement(const QString &id, const QString &tenantId,
        const QString &unitId, double rent, int dueDay, const QDate &start)
    {
        return BillingRecords::agreement(id, tenantId, unitId, rent, dueDay, start);
    }

    // The id must exist. The result is a copy, so read it again after a save to see the change.
    TenancyAgreement storedAgreement(const QString &id) const
    {
        return repos.agreements.find(id).value();
    }

    static Bill bill(const QString &id, const TenancyAgreement &a, const QString &period,
        BillingType type, double total, double paid = 0)
    {
        return BillingRecords::bill(id, a, period, type, total, paid);
    }

    // The dialog of that type now open over the window.
    template<typename Dialog> Dialog *open() const
    {
        // A dialog closed before is deleted only later: take the one that is shown.
        for (Dialog *dialog : window->findChildren<Dialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        // Null means no such dialog is shown, so a test can also use this to wait for one to
        // close.
        return nullptr;
    }
};

// As a user clicks it, after scrolling it into view: a click goes to whatever stands at its place.
inline void clickOn(QWidget *widget)
{
    // Pending layouts first: a widget just shown has no size until they ran.
    QCoreApplication::processEvents();
    // Only the nearest enclosing scroll area is moved; a widget outside any is clicked where it
    // stands.
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(parent)) {
            scroll->ensureWidgetVisible(widget, 0, 0);
            break;
        }
    }
    QTest::mouseClick(widget, Qt::LeftButton);
}

// As a user types: replaces the text and reports each keystroke as an edit.
inline void typeInto(AppTextField *field, const QString &text)
{
    if (QLineEdit *line = field->lineEdit()) {
        // With the old text selected, the first key replaces it: typing 250 over 100 gives 2, 25,
        // then 250. An empty text has no key to send, hence the Backspace.
        line->selectAll();
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Backspace);
        else
            QTest::keyClicks(line, text);
        return;
    }
    field->textEdit()->selectAll();
    QTest::keyClicks(field->textEdit(), text);
}

// As a user picks an entry of the list.
inline void choose(AppDropdown *dropdown, const QVariant &value)
{
    for (int i = 0; i < dropdown->items().size(); ++i) {
        if (dropdown->items().at(i).value == value) {
            dropdown->comboBox()->setCurrentIndex(i);
            // Setting the index from code does not emit activated, which Qt keeps for a user's
            // choice, so it is emitted by hand, even when the entry was already current. The row
            // in the combo box must match the index in items().
            emit dropdown->comboBox()->activated(i);
            return;
        }
    }
    QFAIL("no such entry");
}

// As a user picks a date in the calendar the field opens.
inline void pickDate(AppDatePicker *field, const QDate &date)
{
    field->openPicker();
    // The picker is looked up under the field's top-level window, so openPicker() has to return
    // while the picker is still open.
    auto *picker = field->window()->findChild<DatePickerDialog *>();
    QVERIFY(picker);
    // A date outside the calendar's allowed range does not become the selected one, and the
    // comparison below then fails.
    picker->calendar()->setSelectedDate(date);
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    QTRY_COMPARE(field->value(), std::optional<QDate>(date));
    // Deletes the closed picker now, since findChild() could otherwise return it on the next call.
    // Other objects waiting for deleteLater() go too, so don't keep pointers to closed dialogs
    // across this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keeps the order of the list, so comparing the result checks the order as well as the texts.
inline QStringList itemTexts(AppDropdown *dropdown)
{
    QStringList texts;
    for (const AppDropdown::Item &item : dropdown->items())
        texts << item.text;
    return texts;
}

// Checks the state at once, without waiting, and the dialog must be shown for the spinner to count
// as visible. With saving false the submit button must be enabled, so a form that disables it for
// another reason fails here.
inline void expectSaving(FormDialog *dialog, bool saving)
{
    QCOMPARE(dialog->isSaving(), saving);
    QCOMPARE(dialog->submitButton()->isEnabled(), !saving);
    QCOMPARE(dialog->cancelButton()->isEnabled(), !saving);
    QCOMPARE(dialog->savingSpinner()->isVisible(), saving);
    QCOMPARE(dialog->submitButton()->text().isEmpty(), saving);
}

} // namespace BillingDialogFixture
