#include "core/app_resources.h"
#include "core/theme/app_fonts.h"
#include "features/units/unit_card.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/paged_list_view.h"
#include "shared/theme/theme_controller.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

namespace {

// The unit list's own card, with a property name and a "2 Beds" chip on every seventh unit.
QString propertyOf(const Unit &unit)
{
    return QStringLiteral("Lotus Residency, Block %1").arg(unit.propertyId);
}

int activeAgreementsOf(const Unit &unit)
{
    return unit.floor % 7 == 0 ? 2 : 1;
}

QWidget *unitCard(const Unit &unit)
{
    return new UnitCard({ .unit = unit,
        .propertyName = propertyOf(unit),
        .activeAgreements = activeAgreementsOf(unit),
        .onTap = [] {},
        .onEdit = [] {} });
}

struct Heartbeat
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer timer;

    Heartbeat()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { beat(); });
        clock.start();
        timer.start();
    }
    void beat()
    {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    void reset()
    {
        last = clock.nsecsElapsed();
        longest = 0;
    }
    double longestMs() const { return longest / 1e6; }
};

// CPU time of this thread: on a busy machine the wall-clock stall also holds other programs' time.
double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Runs the event loop, blocking between events, for the given time.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size())));
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption cardsOption(
        QStringLiteral("cards"), QStringLiteral("Units in the list."), QStringLiteral("n"), "2000");
    QCommandLineOption pauseOption(QStringLiteral("pause-ms"),
        QStringLiteral("Pause before a step shows its cards."), QStringLiteral("ms"), "200");
    parser.addOptions({ cardsOption, pauseOption });
    parser.process(app);
    const int cards = qMax(1, parser.value(cardsOption).toInt());
    const int pauseMs = qMax(0, parser.value(pauseOption).toInt());
    AppResources::init();
    AppFonts::load();
    ThemeController::instance(); // the app's fonts, palette and style sheet, as in the app

    QList<Unit> units;
    for (int i = 0; i < cards; ++i) {
        Unit unit;
        unit.id = QStringLiteral("UNIT_%1").arg(i);
        unit.propertyId = QChar('A' + i % 6);
        unit.unitNumber = QStringLiteral("U-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        unit.floor = i % 12;
        unit.unitType = UnitType(i % 5);
        unit.furnishingStatus = FurnishingStatus(i % 3);
        unit.status = UnitStatus(i % 4);
        unit.monthlyRent = 15000.0 + (i % 40) * 500;
        units << unit;
    }

    QWidget window;
    window.resize(1366, 768);
    auto *layout = new QVBoxLayout(&window);
    auto *view = new PagedListView(
        { .paging = { .pageSize = 16, .step = 16, .pauseMs = pauseMs },
            .itemLabel = QStringLiteral("units"),
            .count = [&units] { return int(units.size()); },
            .makeCard = [&units](int index) { return unitCard(units.at(index)); },
            .isCurrent =
                [&units](QWidget *card, int index) {
                    const auto *shown = qobject_cast<UnitCard *>(card);
                    const Unit &unit = units.at(index);
                    return shown && shown->shows(unit, propertyOf(unit), activeAgreementsOf(unit));
                },
            .columns =
                [](int width) {
                    if (width > 1200)
                        return 4;
                    if (width > 800)
                        return 3;
                    return width > 550 ? 2 : 1;
                } },
        &window);
    layout->addWidget(view);
    window.show();
    runFor(200);

    QTextStream out(stdout);
    Heartbeat heartbeat;
    QList<double> stalls;
    QList<double> cpu;
    QElapsedTimer total;
    total.start();
    while (view->pager().displayCount() < cards) {
        const int before = view->cardCount();
        // As the user does: scroll to the end of what is laid out (or press Load More while
        // everything fits). The scroll's own repaint is over before the pause ends; the figure
        // is the step: from the end of the pause until the loop is idle again.
        QScrollBar *bar = view->verticalScrollBar();
        if (bar->value() < bar->maximum())
            bar->setValue(bar->maximum());
        else
            view->pager().loadMore();
        if (!view->pager().isLoadingMore()) {
            out << "no step started at " << before << " cards\n";
            break;
        }
        runFor(qMax(0, pauseMs - 30));
        heartbeat.reset();
        const double cpuBefore = threadCpuMs();
        {
            QEventLoop loop;
            QObject::connect(&view->pager(), &ListPager::changed, &loop, &QEventLoop::quit);
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        runFor(60); // the step's layout and paint
        stalls << heartbeat.longestMs();
        cpu << threadCpuMs() - cpuBefore;
        if (view->cardCount() == before) {
            out << "stuck at " << before << " cards\n";
            break;
        }
    }
    const double steppingMs = total.elapsed();
    // What every scroll of a screen full of cards costs, for comparison.
    QElapsedTimer repaint;
    repaint.start();
    view->viewport()->repaint();
    const double repaintMs = repaint.nsecsElapsed() / 1e6;

    // A reload of the model while every card is shown: all are made again, a turn at a time.
    heartbeat.reset();
    QElapsedTimer rebuild;
    rebuild.start();
    view->refresh();
    while ((view->cardCount() < cards || view->isRefreshing()) && rebuild.elapsed() < 60000)
        runFor(5);
    const double refreshMs = rebuild.elapsed();
    runFor(60);
    const double refreshStall = heartbeat.longestMs();

    // A reload in which every unit changed (a new rent for each): every card is made again.
    for (Unit &unit : units)
        unit.monthlyRent += 100;
    heartbeat.reset();
    rebuild.restart();
    view->refresh();
    while (view->isRefreshing() && rebuild.elapsed() < 60000)
        runFor(5);
    const double changedMs = rebuild.elapsed();
    runFor(60);
    const double changedStall = heartbeat.longestMs();

    heartbeat.reset();
    view->resetPaging();
    runFor(40);
    const double resetStall = heartbeat.longestMs();

    out << "paged list of " << cards << " unit cards, " << stalls.size() << " steps of 16 ("
        << Qt::fixed << qSetRealNumberPrecision(0) << steppingMs << " ms in all)\n"
        << qSetRealNumberPrecision(1) << "  longest event-loop stall per step: max "
        << *std::max_element(stalls.cbegin(), stalls.cend()) << " ms, p95 "
        << percentile(stalls, 0.95) << " ms, median " << percentile(stalls, 0.5)
        << " ms, last step " << stalls.last() << " ms\n"
        << "  CPU time of the interface thread per step (cards, layout, paint): max "
        << *std::max_element(cpu.cbegin(), cpu.cend()) << " ms, median " << percentile(cpu, 0.5)
        << " ms\n"
        << "  reload with every card shown, data unchanged: done in " << refreshMs
        << " ms, longest stall " << refreshStall << " ms\n"
        << "  reload with every card shown, every unit changed: all made again in " << changedMs
        << " ms, longest stall " << changedStall << " ms\n"
        << "  back to the first page: longest stall " << resetStall << " ms\n"
        << "  one repaint of a window full of cards (what each scroll costs): " << repaintMs
        << " ms\n";
    return 0;
}
