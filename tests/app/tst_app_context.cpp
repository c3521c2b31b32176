#include "shared/context/app_context.h"
#include "shared/view_models/view_model.h"
#include "support/test_main.h"

#include <stdexcept>

namespace {

QStringList &events()
{
    static QStringList list;
    return list;
}

// A model that records being made, loaded and destroyed.
class RecordingModel : public ViewModel
{
    Q_OBJECT
public:
    explicit RecordingModel(const QString &name)
        : ViewModel(name)
        , _name(name)
    {
        events() << "made " + name;
    }
    ~RecordingModel() override { events() << "destroyed " + _name; }

    QCoro::Task<void> load() override
    {
        events() << "load " + _name;
        co_return;
    }

protected:
    void clearLoadedData() override { }

private:
    QString _name;
};

class TenantModel final : public RecordingModel
{
    Q_OBJECT
public:
    TenantModel()
        : RecordingModel("tenants")
    { }
};

class ServiceModel final : public RecordingModel
{
    Q_OBJECT
public:
    ServiceModel()
        : RecordingModel("services")
    { }
};

// Reads the tenant model while it is made, as a model built from another would.
class PortalModel final : public RecordingModel
{
    Q_OBJECT
public:
    explicit PortalModel(TenantModel &tenants)
        : RecordingModel("portal")
        , tenantModel(tenants)
    { }
    TenantModel &tenantModel;
};

} // namespace

class TestAppContext : public QObject
{
    Q_OBJECT

private slots:
    void init() { events().clear(); }

    void makesEachModelOnceOnFirstUseAndDropsThemNewestFirst()
    {
        {
            AppContext context(nullptr);
            int made = 0;
            context.setFactory<TenantModel>([&made](AppContext &) {
                ++made;
                return std::make_unique<TenantModel>();
            });
            context.setFactory<PortalModel>([](AppContext &c) {
                return std::make_unique<PortalModel>(c.model<TenantModel>());
            });
            QVERIFY(context.canMake<TenantModel>());
            QVERIFY(!context.existing<TenantModel>());
            QCOMPARE(made, 0);

            PortalModel &portal = context.model<PortalModel>();
            QCOMPARE(&portal.tenantModel, &context.model<TenantModel>());
            QCOMPARE(context.existing<TenantModel>(), &portal.tenantModel);
            QCOMPARE(made, 1);
            QCOMPARE(events(), (QStringList { "made tenants", "made portal" }));
            events().clear();
        }
        QCOMPARE(events(), (QStringList { "destroyed portal", "destroyed tenants" }));
    }

    void aModelWithoutFactoryOrOneThatNeedsItselfIsRefused()
    {
        AppContext context(nullptr);
        QVERIFY(!context.canMake<ServiceModel>());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, context.model<ServiceModel>());

        context.setFactory<ServiceModel>([](AppContext &c) {
            c.model<ServiceModel>();
            return std::make_unique<ServiceModel>();
        });
        QVERIFY_THROWS_EXCEPTION(std::logic_error, context.model<ServiceModel>());
        QVERIFY(!context.existing<ServiceModel>());
    }
};

TOLVEX_TEST_MAIN(TestAppContext)
#include "tst_app_context.moc"
