/*
 * Builds the data and surroundings that the portfolio screen tests share. The make functions
 * return filled entities that a test puts into the in-memory repositories, and World ties those
 * repositories to a context, a notice recorder and a parent window. Once a screen or dialog stands
 * under that window, the helpers at the end find it, read its labels and operate its dropdowns. A
 * helper that cannot find its target ends the run through qFatal, so callers use the result
 * without a null check.
 */
#pragma once

#include "support/fake_platform.h"
#include "support/memory_app_context.h"
#include "support/recording_notice_presenter.h"

#include "core/errors/error_handler.h"
#include "domain/entities/building.h"
#include "domain/entities/custom_service.h"
#include "domain/entities/property.h"
#include "domain/entities/unit.h"
#include "shared/forms/app_dropdown.h"
#include "shared/theme/theme_controller.h"

#include <QComboBox>

#include <QLabel>
#include <QTest>
#include <memory>

// The portfolio screens' world: in-memory repositories under the real view models, recorded
// notices, a fake clock and a shown window the screens and dialogs stand in.
namespace PortfolioScreenFixture {

using namespace Qt::StringLiterals;

// One fixed time for both created and updated, so a test can compare stamps without reading a
// clock.
inline const QDateTime kStamp(QDate(2026, 1, 2), QTime(9, 0));

inline Property makeProperty(const QString &id, const QString &name,
    PropertyType type = PropertyType::apartment, const QString &city = u"Pune"_s)
{
    Property p;
    p.id = id;
    p.name = name;
    p.type = type;
    p.address = u"Plot 42"_s;
    p.city = city;
    p.state = u"Maharashtra"_s;
    p.pinCode = u"411001"_s;
    p.ownerId = u"USR_1"_s;
    p.createdAt = p.updatedAt = kStamp;
    return p;
}

inline Building makeBuilding(
    const QString &id, const QString &propertyId, const QString &name, int floors = 5)
{
    Building b;
    b.id = id;
    b.propertyId = propertyId;
    b.name = name;
    b.totalFloors = floors;
    b.createdAt = b.updatedAt = kStamp;
    return b;
}

// The deposit follows the rent: the default rent of 10000 gives a deposit of 20000. No building is
// set; a test that needs one assigns buildingId itself.
inline Unit makeUnit(const QString &id, const QString &propertyId, const QString &number,
    double rent = 10000, UnitStatus status = UnitStatus::available)
{
    Unit u;
    u.id = id;
    u.propertyId = propertyId;
    u.unitNumber = number;
    u.monthlyRent = rent;
    u.securityDeposit = rent * 2;
    u.status = status;
    u.createdAt = u.updatedAt = kStamp;
    return u;
}

inline CustomService makeService(const QString &id, const QString &name, double cost,
    ServiceCostingInterval interval, bool active = true)
{
    CustomService s;
    s.id = id;
    s.name = name;
    s.cost = cost;
    s.defaultInterval = interval;
    s.isActive = active;
    s.createdAt = s.updatedAt = kStamp;
    return s;
}

// References from repos() and context() point into app and end with the World. The window and the
// app are held by pointer so that the destructor can release them in its own order.
struct World
{
    TestSupport::FakePlatform platform;
    TestSupport::RecordingNoticePresenter notices;
    std::unique_ptr<TestSupport::MemoryAppContext> app
        = std::make_unique<TestSupport::MemoryAppContext>();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    World()
    {
        // The app context and the window were already built by the member initialisers, so this
        // time applies only from here on.
        platform.clock.set(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        ThemeController::instance().setTransitionMs(0);
        ErrorHandler::setPresenter(&notices);
        window->resize(1000, 760);
    }
    // The window goes first and takes its child widgets with it while the context they were given
    // still exists. The presenter is unset before the notices member is destroyed, so the error
    // handler keeps no dangling pointer.
    ~World()
    {
        window.reset();
        app.reset();
        ErrorHandler::setPresenter(nullptr);
    }

    TestSupport::MemoryRepositories &repos() { return app->repos; }
    AppContext &context() { return app->context; }

    void show()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window did not show");
    }
};

// The one dialog of type T open over `window`.
template<typename T> T *openDialog(QWidget *window)
{
    // Polls for up to two seconds while events run, so a dialog opened from a queued call is found
    // too. The wait's result is dropped because the pointer itself tells whether it succeeded.
    T *dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = window->findChild<T *>()) != nullptr; }, 2000);
    if (!dialog)
        qFatal("the dialog did not open");
    return dialog;
}

// Picks `value` in a dropdown as a user does.
inline void pick(AppDropdown *field, const QVariant &value)
{
    const QList<AppDropdown::Item> items = field->items();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].value == value) {
            field->comboBox()->setCurrentIndex(i);
            // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
            // signal is sent by hand for handlers that listen to it.
            emit field->comboBox()->activated(i);
            return;
        }
    }
    qFatal("no such item");
}

// Every label text under `parent`, in creation order.
inline QStringList texts(QWidget *parent)
{
    // The search goes through nested widgets and takes hidden labels as well, so a text found here
    // is not proof that it can be seen.
    QStringList all;
    for (const QLabel *label : parent->findChildren<QLabel *>())
        all << label->text();
    return all;
}

// Finds a descendant at any depth by type and object name together; a widget with the right name
// but another type counts as missing.
template<typename T> T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

} // namespace PortfolioScreenFixture
