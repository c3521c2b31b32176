/*
 * Makes the account popup in two stages. build() returns an empty QMenu at once, and a handler on
 * aboutToShow calls fill() at the first opening that finds a live session with a user. fill()
 * stacks a disabled header with the user's texts, then the clickable entries, and styles the menu
 * last. The clicks act later, through the session pointer or the callbacks in Params, so what they
 * need is kept by the connections rather than by fill()'s locals.
 */
#include "app/account_menu.h"

#include "shared/shell/shell_session.h"
#include "shared/shell/shell_style.h"
#include "shared/theme/theme_controller.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace AccountMenu {

namespace {

// Expects an empty menu and a signed-in user: it appends without clearing and dereferences the
// user unchecked. The handler in build() tests both just before calling.
void fill(QMenu *menu, ShellSession &session, const Params &params, QWidget *parent)
{
    const auto user = session.currentUser();

    auto *info = new QWidget(menu);
    auto *column = new QVBoxLayout(info);
    column->setContentsMargins(14, 10, 14, 8);
    column->setSpacing(2);
    // The user's own texts, never read as markup.
    auto *name = new QLabel(user->name, info);
    name->setObjectName(QStringLiteral("accountName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(ShellStyle::bodyFont(13, QFont::DemiBold));
    auto *email = new QLabel(user->email, info);
    email->setObjectName(QStringLiteral("accountEmail"));
    email->setTextFormat(Qt::PlainText);
    email->setFont(ShellStyle::bodyFont(12));
    // Roles "owner" and "tenant" give "Roles: OWNER & TENANT"; a single role has no ampersand, and
    // an empty list leaves just the prefix.
    QStringList roles;
    for (const QString &role : user->roleNames)
        roles << role.toUpper();
    auto *roleLine
        = new QLabel(QStringLiteral("Roles: ") + roles.join(QStringLiteral(" & ")), info);
    roleLine->setObjectName(QStringLiteral("accountRoles"));
    roleLine->setTextFormat(Qt::PlainText);
    roleLine->setFont(ShellStyle::bodyFont(11, QFont::Medium));
    // The entry is disabled so that it cannot be chosen; its text keeps full contrast.
    name->setStyleSheet(QStringLiteral("color: %1;").arg(ShellStyle::onSurface(parent).name()));
    roleLine->setStyleSheet(QStringLiteral("color: %1;").arg(ShellStyle::muted(parent).name()));
    // Copies the sheet set on roleLine one line earlier, so it must stay below that line to get
    // the muted colour.
    email->setStyleSheet(roleLine->styleSheet());
    column->addWidget(name);
    column->addWidget(email);
    column->addSpacing(2);
    column->addWidget(roleLine);
    // The action takes ownership of info and the menu owns the action, so the header goes when the
    // menu does.
    auto *infoAction = new QWidgetAction(menu);
    infoAction->setDefaultWidget(info);
    infoAction->setEnabled(false);
    menu->addAction(infoAction);
    menu->addSeparator();

    const QColor iconColour = ShellStyle::muted(parent);
    // The value becomes both the object name and the data, so an entry can be found by name or
    // recognised from its action. The lambda captures locals by reference and must not be kept
    // beyond this function.
    auto addEntry = [&](const QString &value, const QString &icon, const QString &text,
                        const QColor &colour) {
        QAction *action = menu->addAction(ShellStyle::glyphIcon(icon, colour), text);
        action->setObjectName(value);
        action->setData(value);
        return action;
    };
    if (session.hasMultipleRoles()) {
        // Icon and text name the view the click leads to, not the one shown: with the renter role
        // active, ownerActive is false and the entry reads "Switch to Landlord View".
        const bool ownerActive = !session.isRenterRoleActive();
        QAction *switchRole = addEntry(QStringLiteral("switch_role"),
            ownerActive ? QStringLiteral("person_outline") : QStringLiteral("admin_panel_settings"),
            ownerActive ? QStringLiteral("Switch to Tenant View")
                        : QStringLiteral("Switch to Landlord View"),
            iconColour);
        // The click comes long after fill() returned, so the session is watched through a QPointer
        // and a click after its end does nothing.
        QObject::connect(
            switchRole, &QAction::triggered, menu, [watched = QPointer<ShellSession>(&session)] {
                if (watched)
                    watched->toggleRoleView();
            });
    }
    // The tenant view offers the settings only where it can open them.
    if (params.offersSettings) {
        QAction *settings = addEntry(QStringLiteral("settings"), QStringLiteral("settings"),
            QStringLiteral("Settings"), iconColour);
        // The connection keeps its own copy of the callback. When offersSettings is true,
        // onSettings has to be set, as calling an empty std::function throws.
        QObject::connect(settings, &QAction::triggered, menu, params.onSettings);
    }
    QAction *logout = addEntry(QStringLiteral("logout"), QStringLiteral("logout"),
        QStringLiteral("Sign Out"), ThemeController::roles().error);
    QObject::connect(logout, &QAction::triggered, menu, params.onSignOut);
    menu->setStyleSheet(QStringLiteral("QMenu { padding: 4px; border-radius: 10px; }"
                                       "QMenu::item { padding: 8px 18px; border-radius: 6px; }"
                                       "QMenu::item:selected { background: %1; }")
                            .arg(ShellStyle::pageBackground(parent).name()));
    // Starts from the action's own font so that only the weight changes.
    QFont logoutFont = logout->font();
    logoutFont.setWeight(QFont::DemiBold);
    logout->setFont(logoutFont);
}

} // namespace

// The handler holds parent as a plain pointer; that works because the menu is its child and is
// deleted with it.
QMenu *build(ShellSession &session, Params params, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("accountMenuPopup"));
    // Filled when first opened: the header is made again on every page and theme, and most of
    // them never open the menu (its icons alone are a new face size to load and draw).
    QObject::connect(menu, &QMenu::aboutToShow, menu,
        [menu, watched = QPointer<ShellSession>(&session), params = std::move(params), parent] {
            // A filled menu is not empty, so later openings keep the first entries instead of
            // adding them twice. Without a user nothing is added, and the next opening tries
            // again.
            if (!menu->isEmpty() || !watched || !watched->currentUser())
                return;
            fill(menu, *watched, params, parent);
        });
    return menu;
}

} // namespace AccountMenu
