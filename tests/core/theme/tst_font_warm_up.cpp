#include "core/app_resources.h"
#include "core/theme/app_fonts.h"
#include "core/theme/font_warm_up.h"
#include "shared/theme/theme_controller.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using WidgetMaker = std::function<QWidget *()>;

QWidget *compactButton()
{
    auto *button = new QPushButton(QStringLiteral("Filter"));
    button->setProperty("compact", true);
    return button;
}

QWidget *innerLineEdit()
{
    auto *edit = new QLineEdit;
    edit->setProperty("inputRole", QStringLiteral("inner"));
    return edit;
}

bool waitUntilFinished(FontWarmUp &warmUp)
{
    return QTest::qWaitFor([&] { return warmUp.isFinished(); }, 10000);
}

} // namespace

Q_DECLARE_METATYPE(WidgetMaker)

// The warm-up loads the faces the screens lay out before they need them, and again after the
// font cache was emptied by faces added later.
class TestFontWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppResources::init();
        QVERIFY(AppFonts::load());
        ThemeController::instance();
    }

    // Controls take their face from the application's style sheet over the application's font:
    // the warm-up must hold that very font (family, size, weight and hinting), or the control
    // loads an engine of its own on first show.
    void coversTheStyleSheetFaces_data()
    {
        QTest::addColumn<WidgetMaker>("make");
        QTest::newRow("button") << WidgetMaker(
            [] { return new QPushButton(QStringLiteral("Pay")); });
        QTest::newRow("compact button") << WidgetMaker(compactButton);
        QTest::newRow("line edit") << WidgetMaker([] { return new QLineEdit; });
        QTest::newRow("line edit in a frame") << WidgetMaker(innerLineEdit);
        QTest::newRow("dropdown") << WidgetMaker([] { return new QComboBox; });
        QTest::newRow("check box")
            << WidgetMaker([] { return new QCheckBox(QStringLiteral("Paid")); });
    }
    void coversTheStyleSheetFaces()
    {
        QFETCH(WidgetMaker, make);
        const std::unique_ptr<QWidget> widget(make());
        widget->ensurePolished();
        const QList<QFont> fonts = FontWarmUp::fonts();
        QVERIFY2(fonts.contains(widget->font()), qPrintable(widget->font().toString()));
    }

    void listsEachFontOnce()
    {
        const QList<QFont> fonts = FontWarmUp::fonts();
        QVERIFY(!fonts.isEmpty());
        for (qsizetype i = 0; i < fonts.size(); ++i)
            QCOMPARE(fonts.indexOf(fonts.at(i)), i);
    }

    // Started once, it runs to its end over turns of the event loop; starting it again changes
    // nothing, and a face added afterwards makes it load everything again.
    void runsToItsEndAndStartsOverWhenFacesAreAdded()
    {
        FontWarmUp &warmUp = FontWarmUp::instance();
        QSignalSpy finished(&warmUp, &FontWarmUp::finished);
        QVERIFY(!warmUp.isStarted());
        FontWarmUp::start();
        QVERIFY(warmUp.isStarted());
        QVERIFY(!warmUp.isFinished());
        QVERIFY(waitUntilFinished(warmUp));
        QCOMPARE(finished.count(), 1);
        const int all = int(FontWarmUp::fonts().size());
        QCOMPARE(warmUp.report().fonts, all);
        QVERIFY(warmUp.report().turns >= 1);

        FontWarmUp::start();
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QVERIFY(warmUp.isFinished());

        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(":/assets/fonts/inter/inter-400-normal.ttf"));
        QVERIFY(id >= 0);
        QVERIFY(!warmUp.isFinished());
        QVERIFY(waitUntilFinished(warmUp));
        QCOMPARE(finished.count(), 2);
        QCOMPARE(warmUp.report().fonts, all);
        QFontDatabase::removeApplicationFont(id);
        QVERIFY(waitUntilFinished(warmUp));
    }
};

QTEST_MAIN(TestFontWarmUp)
#include "tst_font_warm_up.moc"
