#pragma once

#include "data/repositories/repository_fixture.h"
#include "support/fake_platform.h"
#include "support/recording_notice_presenter.h"

#include "app/app_services.h"
#include "app/app_services_context.h"
#include "core/errors/error_handler.h"

#include <QDateTime>
#include <QSize>
#include <QTest>
#include <QWidget>
#include <memory>

namespace TestSupport {

// What a screen test on the real data layer stands on: the app's own services over a fresh
// SQLite file at a set time, notices recorded, then the screens' context and a shown window.
// Open the services, seed through them, show the window; close() undoes it all in reverse.
struct SqliteScreenWorld
{
    FakePlatform platform;
    RecordingNoticePresenter notices;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QWidget> window;

    void openServices(const QDateTime &now)
    {
        platform.clock.set(now);
        ErrorHandler::setPresenter(&notices);
        RepositoryFixture::openFreshDatabase();
        services = std::make_unique<AppServices>(AppServices::build());
    }

    // The context over the services and a window of `size`, shown; false when it never showed.
    [[nodiscard]] bool showWindow(const QSize &size)
    {
        context = std::make_unique<AppServicesContext>(*services);
        window = std::make_unique<QWidget>();
        window->resize(size);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    void close()
    {
        window.reset();
        context.reset();
        services.reset();
        ErrorHandler::setPresenter(nullptr);
        notices.clear();
    }
};

} // namespace TestSupport
