#include "core/coroutines/coroutine_values.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

using namespace CoroutineValues;

// The project's way of awaiting a call that takes a braced value or a closure: name the value
// first. The sanitiser build runs these; the same calls with the temporary written inside the
// co_await are in coroutine_miscompile_probe.cpp, which the sanitiser must catch.
class TestCoroutineTemporaries : public QObject
{
    Q_OBJECT

    static QCoro::Task<QString> designatedChanges(Record record)
    {
        const Record renamed = record.copyWith({ .name = heapText(), .count = 2 });
        const QString name = co_await nameAfterSuspending(renamed);
        co_return name;
    }

    static QCoro::Task<QString> aggregate()
    {
        const Record record { heapText(), 3 };
        const QString name = co_await nameAfterSuspending(record);
        co_return name;
    }

    static QCoro::Task<QString> capturingLambda()
    {
        const QString text = heapText();
        const auto produce = [text] { return text; };
        const QString produced = co_await callAfterSuspending(produce);
        co_return produced;
    }

private slots:
    void aNamedValueArrivesWhole_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("designated changes") << 0;
        QTest::newRow("aggregate") << 1;
        QTest::newRow("capturing lambda") << 2;
    }

    void aNamedValueArrivesWhole()
    {
        QFETCH(int, form);
        const Record original { QStringLiteral("old"), 1 };
        QString arrived;
        // Several rounds: a reference count dropped once too often frees the text on a later one.
        for (int round = 0; round < 3; ++round) {
            if (form == 0)
                arrived = runSync(designatedChanges(original));
            else if (form == 1)
                arrived = runSync(aggregate());
            else
                arrived = runSync(capturingLambda());
            QCOMPARE(arrived, heapText());
        }
        QCOMPARE(original.name, QStringLiteral("old"));
    }
};

TOLVEX_CORE_TEST_MAIN(TestCoroutineTemporaries)
#include "tst_coroutine_temporaries.moc"
