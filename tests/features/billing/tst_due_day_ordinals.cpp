/*
 * Takes each day from 1 to 31 through the calendar helper and then through three places that state
 * it: the billing card's read-out, the portal card's label and the printed contract. Each row
 * starts from a fresh fixture agreement and changes only its due day. The expected ordinals are
 * written out by hand, so a wrong suffix in the helper cannot also slip into the expected text.
 */
#include "../../domain/services/report_fixtures.h"
#include "support/fake_platform.h"
#include "support/test_main.h"

#include "core/utils/lease_calendar.h"
#include "domain/services/report_engine.h"
#include "features/billing/billing_agreement_card.h"
#include "features/tenant_portal/widgets/lease_card.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

using namespace Qt::StringLiterals;

namespace {

// The index is the day minus one: day 1 sits at 0 and day 31 at 30. Days 11 to 13 take "th", while
// 21 to 23 and 31 go back to "st", "nd" and "rd".
const QStringList kOrdinals { u"1st"_s, u"2nd"_s, u"3rd"_s, u"4th"_s, u"5th"_s, u"6th"_s, u"7th"_s,
    u"8th"_s, u"9th"_s, u"10th"_s, u"11th"_s, u"12th"_s, u"13th"_s, u"14th"_s, u"15th"_s, u"16th"_s,
    u"17th"_s, u"18th"_s, u"19th"_s, u"20th"_s, u"21st"_s, u"22nd"_s, u"23rd"_s, u"24th"_s,
    u"25th"_s, u"26th"_s, u"27th"_s, u"28th"_s, u"29th"_s, u"30th"_s, u"31st"_s };

// The texts of every label inside the widget of that name.
QStringList labelsIn(const QWidget &root, const QString &name)
{
    QStringList texts;
    // findChild looks only below the root, so the root's own name is compared first.
    const QWidget *holder = root.objectName() == name ? &root : root.findChild<QWidget *>(name);
    // An unknown name gives an empty list, which makes the caller's contains check fail.
    if (!holder)
        return texts;
    // findChildren leaves out the holder itself, so a holder that is a label adds its own text
    // here.
    if (const auto *label = qobject_cast<const QLabel *>(holder))
        texts << label->text();
    for (const QLabel *label : holder->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

} // namespace

// The rent due day reads as an ordinal on every card and document that states it.
class TestDueDayOrdinals : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;

private slots:
    void initTestCase() { ThemeController::instance().setTransitionMs(0); }

    void everyDayOfTheMonth_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("ordinal");
        for (int day = 1; day <= 31; ++day)
            QTest::newRow(qPrintable(kOrdinals.at(day - 1))) << day << kOrdinals.at(day - 1);
    }
    void everyDayOfTheMonth()
    {
        QFETCH(int, day);
        QFETCH(QString, ordinal);
        QCOMPARE(LeaseCalendar::dayOrdinal(day), ordinal);

        TenancyAgreement agreement = Fixtures::agreement();
        agreement.rentDueDay = day;

        const BillingAgreementCardDelegate::Row desk { .agreement = agreement };
        QVERIFY(BillingAgreementCardDelegate::readOut(desk).contains(
            u"Due Day "_s + ordinal + u" of month"_s));

        const LeaseCard portal(agreement, Fixtures::property(), Fixtures::unit());
        QVERIFY(
            labelsIn(portal, u"leaseDueDay"_s).contains(u"Due on "_s + ordinal + u" of month"_s));

        const ReportDocument contract = ReportEngine::buildAgreementContract(
            { agreement, Fixtures::property(), {}, Fixtures::tenant(), Fixtures::unit() });
        // The run must equal this whole sentence, so text split over two runs would not match. Day
        // 3 expects "3rd day of each month (5 days grace period)".
        const QString term = ordinal + u" day of each month (5 days grace period)"_s;
        bool printed = false;
        for (const DocPage &page : contract.pages->pages()) {
            for (const auto &run : page.textRuns())
                printed = printed || run.text == term;
        }
        QVERIFY2(printed, qPrintable(term));
    }
};

TOLVEX_TEST_MAIN(TestDueDayOrdinals)
#include "tst_due_day_ordinals.moc"
