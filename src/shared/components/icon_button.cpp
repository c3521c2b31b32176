/*
 * Offers an icon button in two forms: a live widget, whose icon _refresh() rebuilds when its name,
 * role, colour or the theme changes, and the static sizeFor() and paint() for controls that draw
 * their own parts. The static side keeps a hidden template button per look, takes the size hint
 * and style option from it, and paints through ControlSnapshots. On a theme change the cached
 * sizes are dropped, while the templates stay and refresh their icons through their own
 * connection.
 */
#include "shared/components/icon_button.h"

#include "core/theme/app_icons.h"
#include "shared/components/control_snapshots.h"
#include "shared/components/run_store.h"
#include "shared/theme/theme_controller.h"

#include <QCoreApplication>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <memory>

IconButton::IconButton(
    const QString &icon, const QString &tooltip, TextRole role, QWidget *parent, int size)
    : QToolButton(parent)
    , _icon(icon)
    , _role(role)
    , _size(size)
{
    // A tooltip that looks like markup would be shown as rich text, so it is escaped; the
    // accessible name is plain text and is not.
    setToolTip(tooltip.toHtmlEscaped());
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(size, size));
    setAutoRaise(true);
    connect(
        &ThemeController::instance(), &ThemeController::themeChanged, this, &IconButton::_refresh);
    _refresh();
}

void IconButton::setIconName(const QString &icon)
{
    _icon = icon;
    _refresh();
}

void IconButton::setRole(TextRole role)
{
    _role = role;
    _refresh();
}

void IconButton::setColor(const QColor &color)
{
    _role = TextRole::custom;
    _custom = color;
    _refresh();
}

void IconButton::_refresh()
{
    setIcon(AppIcons::icon(_icon, color(), _size));
}

namespace {

// Joins every field of the look into one string. A field added to Look must be added here too, or
// two different looks would share one template and one snapshot.
QString keyOf(const IconButton::Look &look)
{
    return QStringList { look.icon, QString::number(int(look.role)),
        QString::number(look.color.rgba()), QString::number(look.size),
        look.menu ? QStringLiteral("menu") : QString(), look.styleSheet }
        .join(QChar(0x1f));
}

// One hidden button per look stands in for the buttons a list paints, as AppButton's do.
struct Templates
{
    QHash<QString, std::shared_ptr<IconButton>> buttons;
    QHash<QString, QSize> sizes; // for the theme in force
    // One menu serves all templates with a menu; setMenu() does not take ownership of it.
    QMenu menu; // what the menu buttons open, as far as their look goes
};

Templates &templates()
{
    return runStore<Templates>([] { return new Templates; }, &ThemeController::instance(),
        &ThemeController::themeChanged, [](Templates &kept) { kept.sizes.clear(); });
}

} // namespace

IconButton *IconButton::_templateFor(const Look &look)
{
    Templates &kept = templates();
    // For a new key this creates an empty entry, which the block below fills. The reference holds
    // only as long as nothing else is inserted into the hash.
    std::shared_ptr<IconButton> &button = kept.buttons[keyOf(look)];
    if (!button) {
        button = std::make_shared<IconButton>(look.icon, QString(), look.role, nullptr, look.size);
        button->setAttribute(Qt::WA_DontShowOnScreen);
        if (look.role == TextRole::custom)
            button->setColor(look.color);
        if (look.menu) {
            button->setPopupMode(QToolButton::InstantPopup);
            button->setMenu(&kept.menu);
        }
        if (!look.styleSheet.isEmpty())
            button->setStyleSheet(look.styleSheet);
        // Polishing normally comes with the first show, which a template never gets. Done here,
        // the style sheet is in effect before the first size or style option is read.
        button->ensurePolished();
    }
    return button.get();
}

QSize IconButton::sizeFor(const Look &look)
{
    Templates &kept = templates();
    const QString key = keyOf(look);
    // A hit skips both the template and its size hint, which matters when a list measures many
    // cards.
    if (const auto found = kept.sizes.constFind(key); found != kept.sizes.cend())
        return *found;
    const QSize size = _templateFor(look)->sizeHint();
    kept.sizes.insert(key, size);
    return size;
}

void IconButton::paint(QPainter &painter, const QRect &rect, const Look &look, const State &state,
    const std::optional<QColor> &backdrop)
{
    IconButton *button = _templateFor(look);
    QStyleOptionToolButton option;
    button->initStyleOption(&option);
    // The control is drawn from the origin; ControlSnapshots moves it to the place of `rect`.
    option.rect = QRect(QPoint(0, 0), rect.size());
    // As a button of a card in a window: the hidden one stands in a window of its own.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_HasFocus
        | QStyle::State_On | QStyle::State_Window | QStyle::State_Active | QStyle::State_Raised
        | QStyle::State_AutoRaise);
    // The state flags are cleared above and rebuilt here from `state`, so nothing of the hidden
    // button's own hover, focus or window state shows in the result.
    option.state |= QStyle::State_Enabled | QStyle::State_AutoRaise;
    option.activeSubControls = QStyle::SC_None;
    if (state.active)
        option.state |= QStyle::State_Active;
    if (state.hovered) {
        option.state |= QStyle::State_MouseOver;
        option.activeSubControls = QStyle::SC_ToolButton;
    }
    option.state |= state.pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    if (state.focused)
        option.state |= QStyle::State_HasFocus;
    // The key uses the finished flags, so a hovered and a pressed button get separate snapshots.
    // The leading "tool" sets these keys apart from those of other controls in the shared cache.
    const QString key = QStringList { QStringLiteral("tool"), keyOf(look),
        QString::number(int(option.state)), QString::number(int(option.activeSubControls)) }
                            .join(QChar(0x1f));
    // Capturing by reference works because the callback is run, if at all, before paint() returns.
    ControlSnapshots::paint(painter, rect, key, backdrop, [&](QPainter &p) {
        // As QToolButton draws itself.
        button->style()->drawComplexControl(QStyle::CC_ToolButton, &option, &p, button);
    });
}
