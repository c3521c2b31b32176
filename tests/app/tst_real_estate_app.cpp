/*
 * Drives the root window through its loading, login and frame faces with a session and an
 * appearance that the test controls. Fixture registers factories with the AppContext, so the
 * objects are made when the context is first asked for them, and keeps plain pointers through
 * which a test changes the user, the checking flag or the dark mode. The root window reacts to
 * these changes by itself. The tests then look at the face shown and, through QPointer, at which
 * widgets were kept, replaced or deleted.
 */
#include "app/app_shell.h"
#include "app/real_estate_app.h"
#include "app/shell_theme.h"
#include "navigation/app_sidebar.h"
#include "shared/context/app_context.h"
#include "shared/shell/preset_shell_appearance.h"
#include "shared/shell/preset_shell_session.h"
#include "shared/theme/theme_controller.h"
#include "support/fake_sync_service.h"
#include "support/shown_parts.h"
#include "support/test_main.h"

#include <QLabel>
#include <QSignalSpy>

// Lets the enum be a column of the test data, whose values travel as QVariant. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(RealEstateApp::Face)

namespace {

struct Fixture
{
    // Declared before the context, which takes its address: members are destroyed in reverse
    // order, so the context goes first.
    TestSupport::FakeSyncService sync;
    AppContext context { &sync };
    // This pointer and the next are null until the context runs the matching factory. They only
    // watch; ownership leaves with the returned unique_ptr.
    PresetShellSession *session = nullptr;
    PresetShellAppearance *appearance = nullptr;
    QStringList made; // the order in which the root screen made the shared objects

    Fixture()
    {
        // The factories capture this fixture's address, so it must stay where it was built for as
        // long as the context may call them.
        context.setSessionFactory([this](AppContext &) {
            made << "session";
            auto created = std::make_unique<PresetShellSession>();
            created->setCheckingAuth(true); // the restore starts when the session is made
            session = created.get();
            return created;
        });
        context.setAppearanceFactory([this](AppContext &) {
            made << "appearance";
            auto created = std::make_unique<PresetShellAppearance>();
            appearance = created.get();
            return created;
        });
    }

    void finishRestore(std::optional<ShellSession::User> user)
    {
        // The user comes first. Ending the check before that would mean "not checking, nobody
        // signed in" for a moment, which is the login face.
        session->setUser(std::move(user));
        session->setCheckingAuth(false);
    }
};

const ShellSession::User owner { "API_7", "Aster Kell", "aster@example.com", { "owner" } };

} // namespace

class TestRealEstateApp : public QObject
{
    Q_OBJECT

private slots:
    // The applied theme is shared by the whole process, so the tests begin from a known light one.
    void initTestCase() { ShellTheme::apply(false); }

    void faceFor_data()
    {
        QTest::addColumn<bool>("checking");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<RealEstateApp::Face>("face");
        QTest::newRow("checking") << true << false << RealEstateApp::Face::loading;
        // Both flags are true here: while the check runs, the user is not looked at, so the answer
        // is still loading.
        QTest::newRow("checking wins over a known user")
            << true << true << RealEstateApp::Face::loading;
        QTest::newRow("nobody") << false << false << RealEstateApp::Face::login;
        QTest::newRow("signed in") << false << true << RealEstateApp::Face::frame;
    }

    void faceFor()
    {
        QFETCH(bool, checking);
        QFETCH(bool, signedIn);
        QFETCH(RealEstateApp::Face, face);
        QCOMPARE(RealEstateApp::faceFor(checking, signedIn), face);
    }

    void startWithoutSessionShowsLoadingThenLogin()
    {
        Fixture f;
        RealEstateApp root(f.context);
        // Building the root window is enough to have both objects made, the appearance before the
        // session. The factory marks the session as checking, hence the loading face below.
        QCOMPARE(f.made, (QStringList { "appearance", "session" }));
        QCOMPARE(root.windowTitle(), QStringLiteral("Tolvex Ivrel"));
        QCOMPARE(root.face(), RealEstateApp::Face::loading);
        auto *message = root.currentScreen()->findChild<QLabel *>("loadingMessage");
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("Checking authentication session..."));

        f.finishRestore(std::nullopt);
        QCOMPARE(root.face(), RealEstateApp::Face::login);
        QCOMPARE(root.currentScreen()->objectName(), QStringLiteral("loginScreen"));
    }

    void restorableSessionShowsTheFrameAtDashboard()
    {
        Fixture f;
        RealEstateApp root(f.context);
        root.resize(1200, 800);
        root.show();
        // Attached after construction, so it counts only the changes that the restore causes.
        QSignalSpy faces(&root, &RealEstateApp::faceChanged);
        f.session->setUser(owner); // known while still checking: the loading screen stays
        QCOMPARE(root.face(), RealEstateApp::Face::loading);
        f.session->setCheckingAuth(false);
        QCOMPARE(root.face(), RealEstateApp::Face::frame);
        QCOMPARE(faces.count(), 1); // straight to the frame, never the login screen
        auto *shell = qobject_cast<AppShell *>(root.currentScreen());
        QVERIFY(shell);
        QCOMPARE(shell->currentRoute(), QStringLiteral("/dashboard"));
        QVERIFY(shell->isSidebarOpen()); // decided from the window's width
    }

    void signOutAndInAgainStartsAFreshFrame()
    {
        Fixture f;
        RealEstateApp root(f.context);
        root.resize(1200, 800);
        f.finishRestore(owner);
        // A QPointer turns null when its widget is deleted, which lets the test wait below for the
        // old frame to go.
        QPointer<AppShell> first = qobject_cast<AppShell *>(root.currentScreen());
        // Leaves the dashboard on purpose: if the old frame or its route were reused after the
        // next sign-in, the last comparison would find "/tenants".
        first->_navigate("/tenants");

        runLogout(*f.session);
        QCOMPARE(root.face(), RealEstateApp::Face::login);
        // The frame need not be gone when the logout returns, so this keeps the event loop running
        // until it is deleted.
        QTRY_VERIFY(first.isNull());

        // The check ended with the first restore, so setting the user is enough to bring the frame
        // back.
        f.session->setUser(owner);
        auto *second = qobject_cast<AppShell *>(root.currentScreen());
        QVERIFY(second);
        QCOMPARE(second->currentRoute(), QStringLiteral("/dashboard"));
    }

    void themeFollowsTheSettings()
    {
        Fixture f;
        // Has the appearance made now; without this call the pointer on the next line would still
        // be null.
        f.context.appearance();
        f.appearance->setDarkMode(true); // stored settings loaded before the window
        RealEstateApp root(f.context);
        QVERIFY(root.isDarkThemeApplied());
        QVERIFY(ShellTheme::isDarkApplied());
        root.resize(800, 600);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));

        f.appearance->toggleDarkMode();
        QVERIFY(!root.isDarkThemeApplied());
        QVERIFY(!ShellTheme::isDarkApplied());
        // The change is animated over 200 ms.
        QCOMPARE(ThemeController::instance().transitionMs(), 200);
        QVERIFY(ThemeController::instance().isTransitionRunning());
    }

    // A theme change reaches the frame twice (the new palette, then the setting's notice); it
    // is built again once, in the new colours and with the toggle offering the way back.
    void aThemeChangeBuildsTheFrameOnce()
    {
        Fixture f;
        RealEstateApp root(f.context);
        root.resize(1200, 800);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        f.finishRestore(owner);
        auto *shell = qobject_cast<AppShell *>(root.currentScreen());
        QVERIFY(shell);
        // The expected counts leave out the header already on show: 1 after the first toggle, 2
        // after the second.
        TestSupport::ShownParts headers(shell, QStringLiteral("shellHeader"));
        const QPointer<AppSidebar> replaced = shell->sidebar();
        // An item inside the sidebar serves as a marker: a rebuilt sidebar would hold a new object
        // under this name.
        const QPointer<QWidget> replacedItem = replaced->findChild<QWidget *>("nav_units");

        f.appearance->toggleDarkMode();
        // Whichever of the two heard of the new palette first, the sidebar the frame replaces
        // is not rebuilt on its way out.
        QVERIFY(replaced && replaced != shell->sidebar());
        QCOMPARE(replaced->findChild<QWidget *>("nav_units"), replacedItem.data());
        // Lets queued work run before counting, so that a second rebuild put off to the event loop
        // would be noticed.
        QCoreApplication::processEvents();
        QCOMPARE(headers.count(), 1);
        QVERIFY(ShellTheme::isDarkApplied());
        QCOMPARE(shell->findChild<QWidget *>("themeToggle")->toolTip(),
            QStringLiteral("Switch to Light Mode"));
        f.appearance->toggleDarkMode();
        QCoreApplication::processEvents();
        QCOMPARE(headers.count(), 2);
        QVERIFY(!ShellTheme::isDarkApplied());
    }

    // The frame a sign-out retires is not built again for nobody on its way out, and leaves the
    // window at once.
    void signingOutRetiresTheFrameAsItIs()
    {
        Fixture f;
        RealEstateApp root(f.context);
        root.resize(1200, 800);
        root.show();
        f.finishRestore(owner);
        QPointer<AppShell> shell = qobject_cast<AppShell *>(root.currentScreen());
        QVERIFY(shell);
        const QPointer<QWidget> header = shell->findChild<QWidget *>("shellHeader");
        const QPointer<QWidget> sidebar = shell->sidebar();
        QVERIFY(header && sidebar);

        // No events are handled between here and the last line, so the checks see the retired
        // frame after it has left the window and before it is deleted. The task is kept in a
        // variable so that it lives through them.
        auto task = f.session->logout();
        QCOMPARE(root.face(), RealEstateApp::Face::login);
        QVERIFY(shell);
        QVERIFY(!root.isAncestorOf(shell));
        // The same header and sidebar objects as before the sign-out show that the frame was not
        // rebuilt for an empty session.
        QCOMPARE(shell->findChild<QWidget *>("shellHeader"), header.data());
        QCOMPARE(shell->sidebar(), sidebar.data());
        QTRY_VERIFY(shell.isNull());
    }

private:
    // Keeps the logout's task alive while the pending events are handled, and drops it only on
    // return.
    static void runLogout(PresetShellSession &session)
    {
        auto task = session.logout();
        QCoreApplication::processEvents();
    }
};

TOLVEX_TEST_MAIN(TestRealEstateApp)
#include "tst_real_estate_app.moc"
