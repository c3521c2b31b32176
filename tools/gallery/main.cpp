// Review aid: renders each registered page in the light and dark themes, narrow and wide.
#include "gallery_registry.h"

#include "core/app_resources.h"
#include "core/theme/app_fonts.h"
#include "core/utils/currency_formatter.h"
#include "shared/components/paged_list_view.h"
#include "shared/theme/theme_controller.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLayout>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {
// Runs a nested event loop for the given time, so that layouts, paints and queued work go on while
// the caller waits; a plain sleep would hold them up.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
// Lists make their cards over a few turns of the event loop: the picture waits for every shown
// page to be complete.
void waitForLists(const QWidget &host)
{
    // The lists are looked up afresh on each call, since a page may add or hide some while it
    // loads. A visible list with 12 cards of 20 shown is pending, as is one that is refreshing;
    // hidden lists do not count.
    const auto pending = [&host] {
        const QList<PagedListView *> lists = host.findChildren<PagedListView *>();
        return std::any_of(lists.cbegin(), lists.cend(), [](PagedListView *list) {
            return list->isVisible()
                && (list->cardCount() < list->pager().shownCount() || list->isRefreshing());
        });
    };
    QElapsedTimer waited;
    waited.start();
    // The limit of 5 seconds keeps one list that never completes from hanging the run: its page is
    // then drawn as it stands.
    while (pending() && waited.elapsed() < 5000)
        settle(10);
    settle(20); // the last cards' layout and paint
}
} // namespace

int main(int argc, char *argv[])
{
    // Must come before the QApplication, which picks its platform when constructed. A value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TolvexIvrelGallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder for the PNG files."),
        QStringLiteral("dir"), QStringLiteral("gallery-out"));
    QCommandLineOption only(QStringLiteral("only"),
        QStringLiteral("Render only pages whose name contains this."), QStringLiteral("text"));
    QCommandLineOption narrow(QStringLiteral("narrow"), QStringLiteral("Narrow width."),
        QStringLiteral("px"), QStringLiteral("420"));
    QCommandLineOption wide(QStringLiteral("wide"), QStringLiteral("Wide width."),
        QStringLiteral("px"), QStringLiteral("1100"));
    parser.addOptions({ out, only, narrow, wide });
    parser.process(app);

    AppResources::init();
    if (!AppFonts::load())
        qWarning("Some shipped fonts did not load");
    qInfo("Fonts: %s, %s, %s", qPrintable(AppFonts::headingFamily()),
        qPrintable(AppFonts::bodyFamily()), qPrintable(AppFonts::iconFamily()));
    ThemeController &theme = ThemeController::instance();
    // Without a transition a theme change is complete at once, so no picture catches colours half
    // way between the themes.
    theme.setTransitionMs(0);
    QDir().mkpath(parser.value(out));

    int written = 0;
    // Each page gives four pictures: light and then dark, each narrow and then wide. The build
    // function runs anew for each one.
    for (const GalleryPage &page : GalleryRegistry::pages()) {
        if (parser.isSet(only) && !page.name.contains(parser.value(only)))
            continue;
        for (bool dark : { false, true }) {
            theme.setDarkMode(dark);
            for (bool isNarrow : { true, false }) {
                const int width = (isNarrow ? parser.value(narrow) : parser.value(wide)).toInt();
                // A page that saves settings sets the currency for the whole process; every
                // page starts from the default so none depends on the one drawn before it.
                CurrencyFormatter::setCurrency(QString(), QString());
                // A new host per picture: it is destroyed at the end of the pass together with its
                // child widgets, so nothing on it carries over to the next.
                QWidget host;
                host.setAttribute(Qt::WA_DontShowOnScreen);
                host.setAutoFillBackground(true);
                page.build(&host, { .dark = dark, .width = width, .narrow = isNarrow });
                int height = page.height;
                // A page without a height is measured at the target width before it is shown, with
                // the layout's minimum height as the lower bound. The resize below never asks for
                // less than 120.
                if (height <= 0 && host.layout())
                    height = std::max(host.layout()->totalHeightForWidth(width),
                        host.layout()->totalMinimumSize().height());
                host.resize(width, std::max(height, 120));
                host.show();
                settle(page.settleMs);
                waitForLists(host);
                // Records that arrive after the first measurement can make the page taller. A host
                // shown at 700 whose layout now needs 1500 grows to 1500; it is never shrunk.
                if (page.height <= 0 && host.layout()) {
                    const int again = host.layout()->totalHeightForWidth(width);
                    if (again > host.height()) {
                        host.resize(width, again);
                        settle(20);
                    }
                }
                // With the default folder, the page "buttons" gives
                // gallery-out/buttons_light_narrow.png and three more; two pages of one name would
                // overwrite each other.
                const QString file
                    = QStringLiteral("%1/%2_%3_%4.png")
                          .arg(parser.value(out), page.name,
                              dark ? QStringLiteral("dark") : QStringLiteral("light"),
                              isNarrow ? QStringLiteral("narrow") : QStringLiteral("wide"));
                host.grab().save(file);
                ++written;
            }
        }
    }
    qInfo("Wrote %d pictures to %s", written, qPrintable(parser.value(out)));
    return 0;
}
