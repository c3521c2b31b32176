// Payments benchmark: the walk "recording a payment" over a portfolio of the seed tool's size, on
// the application's own services and screens. The record-payment dialog is opened from the
// dashboard (a bill chosen there), from the billing desk (none chosen) and from an agreement's
// bills; a bill is looked for and picked in it; the payment is saved; each step with the longest
// time the event loop could not run (what the window feels). The save's own work, and the first
// status refresh of a day, are set against SQLite running the very statements they ran (logged
// as SQLite expanded them, replayed on a copy of the file, each prepared once).

#include "app/app_services.h"
#include "app/app_services_context.h"
#include "core/app_resources.h"
#include "core/database/connection/database_connection.h"
#include "core/database/connection/database_worker.h"
#include "core/errors/error_handler.h"
#include "core/theme/app_fonts.h"
#include "data/database/app_database.h"
#include "domain/services/billing_engine.h"
#include "domain/services/payment_service.h"
#include "features/agreements/agreement_view_model.h"
#include "features/auth/mock_auth_provider.h"
#include "features/billing/agreement_bills_screen.h"
#include "features/billing/bill_actions.h"
#include "features/billing/billing_screen.h"
#include "features/billing/billing_view_model.h"
#include "features/dashboard/dashboard_view_model.h"
#include "features/dashboard/owner_dashboard_screen.h"
#include "features/payments/record_payment_dialog.h"
#include "features/properties/property_view_model.h"
#include "features/tenants/tenant_view_model.h"
#include "shared/components/notice_bar.h"
#include "shared/forms/app_dropdown.h"
#include "shared/theme/theme_controller.h"

#include "../../tools/seed-records/portfolio_seed.h"
#include "../support/event_loop_bench.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QMutex>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

using BenchSupport::await;
using BenchSupport::StallMeter;

double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Every statement the application's connections run while the log is on, as SQLite expanded it
// with its bound values. Installed before the first connection opens (an automatic extension
// turns the trace on for each).
class StatementLog
{
public:
    static StatementLog &instance()
    {
        static StatementLog log;
        return log;
    }
    static void install()
    {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StatementLog::_entry));
    }
    void start()
    {
        const QMutexLocker lock(&_mutex);
        _statements.clear();
        _texts.clear();
        _templates.clear();
        _on = true;
    }
    QList<QByteArray> stop()
    {
        const QMutexLocker lock(&_mutex);
        _on = false;
        return std::exchange(_statements, {});
    }
    // How often each statement text ran since the last start (values not filled in).
    QHash<QByteArray, int> takeTexts()
    {
        const QMutexLocker lock(&_mutex);
        return std::exchange(_texts, {});
    }
    QList<QByteArray> takeTemplates()
    {
        const QMutexLocker lock(&_mutex);
        return std::exchange(_templates, {});
    }

private:
    static int _entry(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementLog::_onTrace, nullptr);
        return SQLITE_OK;
    }
    static int _onTrace(unsigned type, void *, void *statement, void *text)
    {
        // A trigger's statements run inside the one that fired them.
        const char *sql = static_cast<const char *>(text);
        if (type != SQLITE_TRACE_STMT || (sql && sql[0] == '-' && sql[1] == '-'))
            return 0;
        StatementLog &log = instance();
        const QMutexLocker lock(&log._mutex);
        if (!log._on)
            return 0;
        char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
        log._statements << QByteArray(expanded ? expanded : sql);
        sqlite3_free(expanded);
        log._templates << QByteArray(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        log._texts[log._templates.last()] += 1;
        return 0;
    }

    QMutex _mutex;
    bool _on = false;
    QList<QByteArray> _statements;
    QHash<QByteArray, int> _texts;
    QList<QByteArray> _templates; // the texts of _statements, values not filled in
};

// With --statements, each replay row is followed by the statements the application ran.
bool showStatements = false;
// With --engine-only, the screens are left out: the service and the status refresh alone.
bool engineOnly = false;

// How often each statement text ran in the application, and its time in the replay.
void printTexts(const QHash<QByteArray, int> &texts, const QHash<QByteArray, double> &ms)
{
    QList<std::pair<int, QByteArray>> sorted;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        sorted.append({ it.value(), it.key() });
    std::sort(sorted.begin(), sorted.end(),
        [&ms](const auto &a, const auto &b) { return ms.value(a.second) > ms.value(b.second); });
    for (const auto &[count, text] : sorted)
        std::printf("      %6d %8.2f ms  %.130s\n", count, ms.value(text), text.constData());
}

// A copy of the application's file as it stands now (committed data, through SQLite's backup).
void copyDatabase(const QString &from, const QString &to)
{
    for (const char *suffix : { "", "-wal", "-shm" })
        QFile::remove(to + QString::fromLatin1(suffix));
    sqlite3 *source = nullptr;
    sqlite3 *target = nullptr;
    sqlite3_open_v2(from.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open(to.toUtf8().constData(), &target);
    sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main");
    sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    sqlite3_close(source);
    sqlite3_close(target);
}

// SQLite alone running the statements logged, in order, on a copy of the file taken before them:
// the application's connection settings, each statement prepared once before the clock starts,
// every column of every row read. The reads run once beforehand, so both start from a warm cache.
struct Replay
{
    double ms = 0;
    double cpuMs = 0;
    int statements = 0;
    int failed = 0;
    QHash<QByteArray, double> msByText; // each statement text's share of `ms`
};

Replay replay(
    const QString &copy, const QList<QByteArray> &logged, const QList<QByteArray> &templates)
{
    sqlite3 *db = nullptr;
    sqlite3_open(copy.toUtf8().constData(), &db);
    for (const QString &pragma : DatabaseWorker::connectionPragmas())
        sqlite3_exec(db, pragma.toUtf8().constData(), nullptr, nullptr, nullptr);
    Replay result;
    QList<sqlite3_stmt *> statements;
    QHash<sqlite3_stmt *, QByteArray> templateOf;
    for (qsizetype i = 0; i < logged.size(); ++i) {
        const QByteArray &sql = logged.at(i);
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v3(
                db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
                != SQLITE_OK
            || !stmt) {
            ++result.failed;
            continue;
        }
        statements << stmt;
        templateOf.insert(stmt, templates.value(i));
    }
    double sink = 0;
    QElapsedTimer each;
    const auto runAll = [&](bool readsOnly) {
        for (sqlite3_stmt *stmt : std::as_const(statements)) {
            each.start();
            if (readsOnly && !sqlite3_stmt_readonly(stmt))
                continue;
            if (readsOnly && sqlite3_strnicmp(sqlite3_sql(stmt), "SELECT", 6) != 0)
                continue;
            int rc = 0;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                const int n = sqlite3_column_count(stmt);
                for (int c = 0; c < n; ++c) {
                    switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER:
                        sink += double(sqlite3_column_int64(stmt, c));
                        break;
                    case SQLITE_FLOAT:
                        sink += sqlite3_column_double(stmt, c);
                        break;
                    case SQLITE_TEXT:
                        sink += sqlite3_column_bytes(stmt, c);
                        break;
                    default:
                        break;
                    }
                }
            }
            if (rc != SQLITE_DONE && !readsOnly)
                ++result.failed;
            sqlite3_reset(stmt);
            if (!readsOnly)
                result.msByText[templateOf.value(stmt)] += each.nsecsElapsed() / 1e6;
        }
    };
    runAll(true);
    QElapsedTimer timer;
    const double cpu0 = StallMeter::threadCpuMs();
    timer.start();
    runAll(false);
    result.ms = timer.nsecsElapsed() / 1e6;
    result.cpuMs = StallMeter::threadCpuMs() - cpu0;
    result.statements = int(statements.size());
    for (sqlite3_stmt *stmt : std::as_const(statements))
        sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (sink < 0)
        std::printf(" ");
    return result;
}

void header()
{
    std::printf("%-58s %9s %22s %10s\n", "step", "ms", "longest stall ms", "worker");
    std::printf("%-58s %9s %11s %10s %10s\n", "", "", "wall", "main CPU", "CPU ms");
}

struct Measured
{
    double ms = 0; // until the step was done
    StallMeter::Result stall;
    double workerCpuMs = 0;
};

void row(const char *what, const Measured &m)
{
    std::printf("%-58s %9.1f %11.1f %10.1f %10.1f\n", what, m.ms, m.stall.wallMs, m.stall.cpuMs,
        m.workerCpuMs);
    std::fflush(stdout);
}

// A user's action started from the event loop, which runs on until `done` holds (checked at
// every turn) and then `settleMs` longer, for the work the action queued (rebuilds over several
// turns, lists freed off the loop). `ms` is the time until `done` held.
Measured interaction(
    const std::function<void()> &action, const std::function<bool()> &done, int settleMs = 400)
{
    StallMeter stalls;
    QEventLoop loop;
    QElapsedTimer timer;
    Measured m;
    bool finished = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished || !done())
            return;
        finished = true;
        m.ms = timer.nsecsElapsed() / 1e6;
        QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
    });
    QTimer::singleShot(0, [&] {
        timer.start();
        action();
        poll.start();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    const double main0 = StallMeter::threadCpuMs();
    const double all0 = processCpuMs();
    stalls.start();
    loop.exec();
    m.stall = stalls.stop();
    m.workerCpuMs = (processCpuMs() - all0) - (StallMeter::threadCpuMs() - main0);
    if (!finished)
        m.ms = -1;
    return m;
}

// Awaited work with the loop running meanwhile; `start` makes the task once the clock runs (a
// task begins when it is made).
template<typename Start> Measured awaited(Start start)
{
    StallMeter stalls;
    QElapsedTimer timer;
    const double main0 = StallMeter::threadCpuMs();
    const double all0 = processCpuMs();
    stalls.start();
    timer.start();
    await(start());
    Measured m;
    m.ms = timer.nsecsElapsed() / 1e6;
    m.stall = stalls.stop();
    m.workerCpuMs = (processCpuMs() - all0) - (StallMeter::threadCpuMs() - main0);
    return m;
}

void settle(int ms = 300)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void sendKey(QWidget *to, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
}

struct Sizes
{
    PortfolioSeed::Sizes portfolio;
    int stale = 667;
    int rounds = 1; // of each status refresh, the fastest shown
};

class Walk
{
public:
    Walk(AppContext &context, QWidget &window, const QString &databasePath, const QString &copy)
        : _context(context)
        , _window(window)
        , _databasePath(databasePath)
        , _copy(copy)
    { }

    RecordPaymentDialog *dialog() const { return _window.findChild<RecordPaymentDialog *>(); }

    // Opens the dialog through `open`, looks for a bill and picks one, then saves; `label`
    // names the place it was opened from.
    void recordFrom(const char *label, const std::function<void()> &open, bool pick)
    {
        std::printf("%s\n", label);
        row("  record-payment dialog, built and shown",
            interaction(
                open, [this] { return dialog() && dialog()->isVisible(); }, 600));
        RecordPaymentDialog *shown = dialog();
        if (!shown) {
            std::printf("  (the dialog did not open)\n");
            return;
        }
        std::printf("  %-56s %9lld\n", "bills offered", qint64(shown->billField()->items().size()));
        QComboBox *combo = shown->billField()->comboBox();
        if (pick) {
            row("  bill list opened",
                interaction([combo] { combo->showPopup(); }, [] { return true; }));
            QAbstractItemView *view = combo->view();
            row("  a letter typed in the open list (keyboard search)",
                interaction([view] { sendKey(view, Qt::Key_E, u"e"_s); }, [] { return true; }));
            const int target = int(combo->count() / 2);
            row("  a bill picked (Enter on it)",
                interaction(
                    [view, combo, target] {
                        view->setCurrentIndex(combo->model()->index(target, 0));
                        sendKey(view, Qt::Key_Return);
                    },
                    [] { return true; }));
        }
        StatementLog::instance().start();
        QPointer<RecordPaymentDialog> saving(shown);
        const Measured save = interaction(
            [saving] { saving->submit(); }, [saving] { return saving.isNull(); }, 600);
        const QList<QByteArray> statements = StatementLog::instance().stop();
        row("  save (until closed, the receipt notice and the lists read)", save);
        _replayRow("    SQLite alone, the save's statements", statements, save.ms);
        copyDatabase(_databasePath, _copy);
    }

    void copyNow() { copyDatabase(_databasePath, _copy); }

    void replayRow(const char *what, const QList<QByteArray> &statements, double appMs)
    {
        _replayRow(what, statements, appMs);
    }

private:
    void _replayRow(const char *what, const QList<QByteArray> &statements, double appMs)
    {
        const QHash<QByteArray, int> texts = StatementLog::instance().takeTexts();
        const QList<QByteArray> templates = StatementLog::instance().takeTemplates();
        const Replay r = replay(_copy, statements, templates);
        std::printf("%-58s %9.1f   (%d statements%s, ratio %.1f, CPU %.1f ms)\n", what, r.ms,
            r.statements, r.failed ? " , some failed" : "", r.ms > 0 ? appMs / r.ms : 0.0, r.cpuMs);
        if (showStatements)
            printTexts(texts, r.msByText);
        std::fflush(stdout);
    }

    AppContext &_context;
    QWidget &_window;
    QString _databasePath;
    QString _copy;
};

int run(const Sizes &sizes)
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(u"copy.db"_s);
    await(AppDatabase::switchUser(u"bench_"_s + QUuid::createUuid().toString(QUuid::Id128)));
    const QString databasePath = await(AppDatabase::getDatabasePath());
    QElapsedTimer seeding;
    seeding.start();
    PortfolioSeed::Written written;
    await(PortfolioSeed::write(u"API_1"_s, sizes.portfolio, &written));
    std::printf("Payments benchmark: %d properties, %d units, %d tenants and agreements, %d bills, "
                "%d payments (seeding took %.0f ms)\n\n",
        written.properties, written.units, written.agreements, written.bills, written.payments,
        seeding.nsecsElapsed() / 1e6);

    AppServices services = AppServices::build();
    AppServicesContext context(services);
    BillingViewModel &billing = context.model<BillingViewModel>();
    TenantViewModel &tenants = context.model<TenantViewModel>();
    PropertyViewModel &properties = context.model<PropertyViewModel>();
    AgreementViewModel &agreements = context.model<AgreementViewModel>();
    DashboardViewModel &dashboard = context.model<DashboardViewModel>();
    (void)context.authProvider();
    const auto loading = [&] {
        return billing.isLoading() || tenants.isLoading() || properties.isLoading()
            || agreements.isLoading() || dashboard.isLoading()
            || context.authProvider().isCheckingAuth();
    };
    while (loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    QWidget window;
    window.resize(1280, 900);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    NoticeBar notices(&window);
    ErrorHandler::setPresenter(&notices);
    window.show();
    Walk walk(context, window, databasePath, copy);

    header();
    if (!engineOnly) {
        std::unique_ptr<OwnerDashboardScreen> screen;
        row("dashboard, built and shown",
            interaction(
                [&] {
                    screen = std::make_unique<OwnerDashboardScreen>(context);
                    layout->addWidget(screen.get());
                },
                [] { return true; }, 800));
        walk.copyNow();
        walk.recordFrom(
            "from the dashboard's overdue list (Collect Payment):",
            [&] {
                const auto buttons = screen->findChildren<QToolButton *>(u"collectPaymentButton"_s);
                if (!buttons.isEmpty())
                    buttons.first()->click();
            },
            false);
        walk.recordFrom(
            "from the dashboard's Record Payment (no bill chosen):",
            [&] {
                if (auto *button = screen->findChild<QAbstractButton *>(u"recordPaymentButton"_s))
                    button->click();
            },
            true);
        row("  one billing notification, the dashboard shown",
            interaction([&] { emit billing.changed(); }, [] { return true; }));
    }
    settle();
    if (!engineOnly) {
        std::unique_ptr<BillingScreen> screen;
        row("billing desk, built and shown",
            interaction(
                [&] {
                    screen = std::make_unique<BillingScreen>(context, &window);
                    layout->addWidget(screen.get());
                },
                [] { return true; }, 800));
        walk.copyNow();
        walk.recordFrom(
            "from the billing desk's Record Payment (no bill chosen):",
            [&] {
                if (auto *button = screen->findChild<QAbstractButton *>(u"recordPaymentButton"_s))
                    button->click();
            },
            true);
        row("  one billing notification, the billing desk shown",
            interaction([&] { emit billing.changed(); }, [] { return true; }));
    }
    settle();
    if (!engineOnly) {
        // The agreement of the first open bill.
        std::optional<Bill> open;
        for (const Bill &bill : billing.bills()) {
            if (bill.status == BillStatus::partiallyPaid || bill.status == BillStatus::due
                || bill.status == BillStatus::overdue) {
                open = bill;
                break;
            }
        }
        std::optional<TenancyAgreement> lease;
        for (const TenancyAgreement &agreement : agreements.agreements()) {
            if (open && agreement.id == open->agreementId)
                lease = agreement;
        }
        if (open && lease) {
            std::unique_ptr<AgreementBillsScreen> screen;
            row("an agreement's bills, built and shown",
                interaction(
                    [&] {
                        screen = std::make_unique<AgreementBillsScreen>(&window, context, *lease);
                        layout->addWidget(screen.get());
                    },
                    [] { return true; }, 800));
            walk.copyNow();
            walk.recordFrom(
                "from an agreement's bill (Record Payment on its card):",
                [&] { BillActions::recordPayment(screen.get(), context, *open); }, false);
        }
    }
    settle();

    // The service alone, as the dialog's save starts it.
    std::printf("\nthe payment service alone (one unit of work: the bill read, the payment, the "
                "bill and the audit row written with their sync entries)\n");
    {
        std::optional<Bill> open;
        for (const Bill &bill : billing.bills()) {
            if (bill.status == BillStatus::due || bill.status == BillStatus::overdue) {
                open = bill;
                break;
            }
        }
        if (open) {
            walk.copyNow();
            PaymentService::Request request;
            request.billId = open->id;
            request.amount = 100;
            request.paymentDate = QDateTime::currentDateTime();
            request.paymentMethod = PaymentMethod::upi;
            request.recordedBy = u"API_1"_s;
            StatementLog::instance().start();
            const Measured m
                = awaited([&] { return services.paymentService->recordPayment(request); });
            const QList<QByteArray> statements = StatementLog::instance().stop();
            row("  PaymentService::recordPayment", m);
            walk.replayRow("    SQLite alone, its statements", statements, m.ms);
            walk.copyNow();
            StatementLog::instance().start();
            const Measured reload = awaited([&] { return billing.loadBillingData(); });
            const QList<QByteArray> reloadStatements = StatementLog::instance().stop();
            row("  the billing reload after it (loadBillingData)", reload);
            walk.replayRow("    SQLite alone, its statements", reloadStatements, reload.ms);
        }
    }

    // The first refresh of a day: open bills whose stored status the rule no longer gives them,
    // as yesterday's would be, written back in one unit. Each case is set up twice, once timed
    // and once with the statement log on (the log costs time of its own) for SQLite to replay.
    std::printf("\nthe day's first status refresh (BillingEngine::refreshAllBillStatuses)\n");
    const DatabaseConnection db = await(AppDatabase::database());
    struct Case
    {
        const char *what;
        int stale;
        bool pushed; // the bills' earlier entries went to the server, or still wait
    };
    const Case cases[] = {
        { "  %1 statuses changed, earlier changes pushed", sizes.stale, true },
        { "  %1 statuses changed, earlier changes still queued", sizes.stale, false },
        { "  %1 statuses changed (every open bill), pushed", 1000000, true },
        { "  nothing changed%1", 0, true },
    };
    const auto makeStale = [&](const Case &c) {
        const qint64 made = await(db.execute(
            u"UPDATE bills SET status = CASE status WHEN 'overdue' THEN 'due' ELSE 'overdue' END "
            "WHERE id IN (SELECT id FROM bills WHERE status IN ('overdue', 'partially_paid', "
            "'due') AND remaining_amount > 0 ORDER BY id LIMIT ?)"_s,
            c.stale));
        if (c.pushed) {
            await(db.execute(u"UPDATE sync_queue SET status = 'synced', synced_at = ? WHERE "
                             "status IN ('pending', 'failed')"_s,
                u"2026-01-01T00:00:00.000"_s));
            // Row by row, as the push deletes them (a table emptied in one go is not reported).
            await(db.execute(u"DELETE FROM sync_outbox WHERE id IS NOT NULL"_s));
        }
        // The kept list current, as after the last load.
        await(services.bills->getAllBills(std::nullopt));
        return made;
    };
    const auto refresh = [&] { return services.billingEngine->refreshAllBillStatuses(); };
    for (const Case &c : cases) {
        Measured best;
        qint64 made = 0;
        for (int round = 0; round < sizes.rounds; ++round) {
            made = makeStale(c);
            const Measured m = awaited(refresh);
            if (round == 0 || m.ms < best.ms)
                best = m;
        }
        const QByteArray label = QString::fromLatin1(c.what)
                                     .arg(made > 0 ? QString::number(made) : QString())
                                     .toUtf8();
        row(label.constData(), best);
        makeStale(c);
        walk.copyNow();
        StatementLog::instance().start();
        const Measured logged = awaited(refresh);
        const QList<QByteArray> statements = StatementLog::instance().stop();
        walk.replayRow("    SQLite alone, its statements", statements, best.ms);
        (void)logged;
    }

    ErrorHandler::setPresenter(nullptr);
    await(AppDatabase::close());
    for (const char *suffix : { "", "-wal", "-shm" })
        QFile::remove(databasePath + QString::fromLatin1(suffix));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    StatementLog::install();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"TolvexIvrelBench"_s);
    QCommandLineParser parser;
    parser.addHelpOption();
    Sizes sizes;
    const QList<std::pair<QString, int *>> options {
        { u"properties"_s, &sizes.portfolio.properties },
        { u"units"_s, &sizes.portfolio.units },
        { u"months"_s, &sizes.portfolio.months },
        { u"stale"_s, &sizes.stale },
        { u"rounds"_s, &sizes.rounds },
    };
    for (const auto &[name, value] : options)
        parser.addOption(
            { name, u"Number of "_s + name + u"."_s, u"n"_s, QString::number(*value) });
    const QCommandLineOption statementsOption(
        u"statements"_s, u"List the statements behind each replayed row."_s);
    parser.addOption(statementsOption);
    const QCommandLineOption engineOption(
        u"engine-only"_s, u"Only the payment service and the status refresh, no screens."_s);
    parser.addOption(engineOption);
    parser.process(app);
    showStatements = parser.isSet(statementsOption);
    engineOnly = parser.isSet(engineOption);
    for (const auto &[name, value] : options) {
        bool ok = false;
        const int n = parser.value(name).toInt(&ok);
        if (!ok || n < 1) {
            std::fprintf(stderr, "--%s needs a positive number\n", qPrintable(name));
            return 2;
        }
        *value = n;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    AppResources::init();
    AppFonts::load();
    ThemeController::instance();
    int code = 1;
    try {
        code = run(sizes);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
    }
    DatabaseWorker::instance().shutdown();
    return code;
}
