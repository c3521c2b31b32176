#include "core/services/provider_scope.h"
#include "core/services/sync/sync_service.h"
#include "support/test_main.h"

#include <stdexcept>

namespace {
using Model = ProviderScope::Model;

class Scope final : public ProviderScope
{
public:
    bool startReload(Model model) override
    {
        // Throws before recording, so the failing model is not in the list.
        if (failing && *failing == model)
            throw std::runtime_error("model not published");
        started << model;
        return true;
    }
    std::optional<Model> failing;
    QList<Model> started;
};
} // namespace

class TestRefreshAllProviders : public QObject
{
    Q_OBJECT

private slots:
    void startsEachModelInOrderAndStopsAtAFailure_data()
    {
        // -1 means that no model fails; any other value is the model to fail at.
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QList<Model>>("started");
        const QList<Model> all { Model::property, Model::tenant, Model::agreement, Model::billing,
            Model::dashboard, Model::service };
        QTest::newRow("all start") << -1 << all;
        QTest::newRow("agreement fails: nothing after it")
            << int(Model::agreement) << all.mid(0, 2);
        // The service model comes last, so its failure leaves the five before it started, and no
        // message is expected.
        QTest::newRow("service fails: ignored") << int(Model::service) << all.mid(0, 5);
    }

    void startsEachModelInOrderAndStopsAtAFailure()
    {
        QFETCH(int, failAt);
        QFETCH(QList<Model>, started);
        Scope scope;
        if (failAt >= 0)
            scope.failing = Model(failAt);
        // If this message does not come, the test fails.
        if (failAt == int(Model::agreement))
            QTest::ignoreMessage(
                QtDebugMsg, "SyncService refreshAllProviders error: model not published");
        SyncService::refreshAllProviders(scope);
        QCOMPARE(scope.started, started);
    }
};

TOLVEX_TEST_MAIN(TestRefreshAllProviders)
#include "tst_refresh_all_providers.moc"
