/*
 * Checks length limits at two levels: the text field that reports them to the user, and the view
 * models that enforce them before saving. The field test feeds text of a given length to a field
 * and reads its error. The view model test passes a save function as test data, runs it on
 * in-memory repositories, and compares both the failure message and the number of saves that got
 * through.
 */
#include "core/errors/failure.h"
#include "domain/entities/text_limits.h"
#include "features/properties/property_view_model.h"
#include "features/services/service_view_model.h"
#include "shared/forms/app_text_field.h"
#include "support/fake_platform.h"
#include "support/memory_app_context.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;
using TestSupport::MemoryAppContext;
using TestSupport::runSync;

namespace {
using Save = std::function<QCoro::Task<void>(AppContext &, const QString &)>;

// The name is taken by value because a coroutine keeps its parameters in its own frame, where a
// reference could outlive the caller's string. The context is a reference and must live until the
// task ends.
QCoro::Task<void> saveProperty(AppContext &context, QString name)
{
    PropertyViewModel &model = context.model<PropertyViewModel>();
    const PropertyViewModel::NewProperty input { .name = name,
        .address = u"1 Main Rd"_s,
        .city = u"Pune"_s,
        .state = u"MH"_s,
        .pinCode = u"411001"_s,
        .ownerId = u"API_1"_s };
    co_await model.addProperty(input);
}

QCoro::Task<void> saveService(AppContext &context, QString description)
{
    ServiceViewModel &model = context.model<ServiceViewModel>();
    // Name and cost are filled in so that the description is the one value the rows vary.
    const ServiceViewModel::NewService input {
        .name = u"Parking"_s, .cost = 500, .description = description
    };
    co_await model.addService(input);
}
} // namespace

// The macro must stand at global scope, hence its place after the unnamed namespace. It lets a
// Save travel through a test data column.
Q_DECLARE_METATYPE(Save)

// Text longer than its field takes: the form names the limit, and the view models refuse it
// even when no form stands in front of them.
class TestTextLimits : public QObject
{
    Q_OBJECT

    TestSupport::FakePlatform _platform;

private slots:
    void fieldNamesItsLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("message");
        // The limit is inclusive: 100 characters pass and 101 are refused. An empty message means
        // the length check has nothing to say.
        QTest::newRow("at the limit") << TextLimits::name << TextLimits::name << QString();
        QTest::newRow("one over") << TextLimits::name << TextLimits::name + 1
                                  << u"Too long: at most 100 characters (101 entered)."_s;
        QTest::newRow("a pasted book") << TextLimits::notes << 10'000
                                       << u"Too long: at most 2000 characters (10000 entered)."_s;
        // A limit of 0 switches the check off, so even 10,000 characters pass it.
        QTest::newRow("no limit") << 0 << 10'000 << QString();
    }

    void fieldNamesItsLimit()
    {
        QFETCH(int, limit);
        QFETCH(int, length);
        QFETCH(QString, message);
        // Both a one-line and a three-line field are tried, since the limit must hold for either.
        for (const int lines : { 1, 3 }) {
            // The validator rejects everything with "rule", so validate() fails in each row and
            // the error text tells which check spoke. Over the limit, the length message must win
            // over the validator's.
            AppTextField field({ .label = u"Name"_s,
                .validator = [](const QString &) { return std::optional<QString>(u"rule"_s); },
                .maxLines = lines,
                .maxLength = limit });
            // Kept whole as pasted: the user sees what is too long.
            field.setText(QString(length, u'a'));
            QCOMPARE(field.text().size(), length);
            QVERIFY(!field.validate());
            QCOMPARE(field.errorText(), message.isEmpty() ? u"rule"_s : message);
        }
    }

    void viewModelsRefuseLongText_data()
    {
        QTest::addColumn<Save>("save");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("property name within")
            << Save(&saveProperty) << TextLimits::name << QString();
        QTest::newRow("property name of 10,000")
            << Save(&saveProperty) << 10'000
            << u"Property name is too long: at most 100 characters (10000 entered)."_s;
        QTest::newRow("service description")
            << Save(&saveService) << TextLimits::notes + 1
            << u"Description is too long: at most 2000 characters (2001 entered)."_s;
    }

    void viewModelsRefuseLongText()
    {
        QFETCH(Save, save);
        QFETCH(int, length);
        QFETCH(QString, refusal);
        MemoryAppContext app;
        app.loadAll();
        QString raised;
        try {
            // Only a ValidationFailure is caught, so an exception of another type fails the test.
            // If nothing is thrown, raised stays empty and matches the row that expects no
            // refusal.
            runSync(save(app.context, QString(length, u'x')));
        } catch (const ValidationFailure &failure) {
            raised = failure.message();
        }
        QCOMPARE(raised, refusal);
        // Each row saves to just one of the two repositories, so the sum serves both kinds. A
        // refused text must leave it at 0, which shows that the check comes before the write.
        const int saves = app.repos.properties.callCount(u"saveProperty"_s)
            + app.repos.services.callCount(u"saveService"_s);
        QCOMPARE(saves, refusal.isEmpty() ? 1 : 0);
    }
};

TOLVEX_TEST_MAIN(TestTextLimits)
#include "tst_text_limits.moc"
