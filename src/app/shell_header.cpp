/*
 * Builds one row of controls from left to right in the constructor and keeps none of them in
 * fields. The sidebar, role and theme states are read once there, so a change to them shows in
 * these controls only when a new header is built. Clicks leave through the Params callbacks, the
 * session or the appearance. ShellEdgeBar paints the background and divider behind the row, while
 * the local label, chip and icon-button helpers supply its parts.
 */
#include "app/shell_header.h"

#include "app/account_menu.h"
#include "app/app_routes.h"
#include "app/app_shell.h"
#include "app/sync_chip.h"
#include "shared/shell/shell_appearance.h"
#include "shared/shell/shell_session.h"
#include "shared/shell/shell_style.h"
#include "shared/theme/theme_controller.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace {

// The role colours fill the account button and the role chip under white text.
QColor ownerBlue()
{
    return ThemeController::roles().brandAccent;
}
QColor tenantSky()
{
    return ThemeController::roles().tenantAccent;
}

// A label that cuts its text with an ellipsis instead of growing.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // A minimum width of 0 lets the layout squeeze the label below its text's width; the height
    // still comes from QLabel.
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

protected:
    // Draws in place of QLabel, so text() keeps the full title and only the painted copy is cut to
    // the current width. The colour comes from the palette's foreground role, which is why the
    // header sets the title's colour there.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        p.setFont(font());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
};

// An icon glyph and an optional label on a filled pill (the wide role switch).
class RoleChip : public QAbstractButton
{
public:
    RoleChip(const QString &icon, const QString &label, const QColor &fill, QWidget *parent)
        : QAbstractButton(parent)
        , _icon(icon)
        , _fill(fill)
    {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        // Half of the 30 px height from sizeHint(), to match the pill's round ends.
        setProperty("focusRadius", 15);
    }
    QSize sizeHint() const override
    {
        // Measured in the same font that paintEvent() uses, or the label could be clipped. The 44
        // covers 32 px for the icon side, 10 px at the right and 2 px of slack: a 70 px label
        // gives a chip of 114 by 30.
        const int text = QFontMetrics(ShellStyle::bodyFont(12, QFont::DemiBold))
                             .horizontalAdvance(this->text());
        return { text + 44, 30 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = _fill;
        // Darkens by a factor of 1.08 under the pointer, so a colour value of 216 drops to 200.
        if (underMouse())
            fill = fill.darker(108);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setPen(Qt::white);
        p.setFont(ShellStyle::iconFont(16));
        // The icon's box runs from 10 to 28 px and the text starts at 32, which leaves a gap of 4
        // px.
        p.drawText(QRectF(box.left() + 10, box.top(), 18, box.height()), Qt::AlignCenter,
            ShellStyle::iconGlyph(_icon));
        p.setFont(ShellStyle::bodyFont(12, QFont::DemiBold));
        p.drawText(box.adjusted(32, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    void enterEvent(QEnterEvent *event) override
    {
        // The fill depends on underMouse(), so entering and leaving each have to ask for a
        // repaint.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    QString _icon;
    QColor _fill;
};

QToolButton *headerIconButton(
    const QString &name, const QString &icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(ShellStyle::iconGlyph(icon));
    button->setFont(ShellStyle::iconFont(22));
    button->setToolTip(tooltip);
    // The button's text is a bare icon glyph, which tells a screen reader nothing, so the tooltip
    // serves as the spoken name as well.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(38, 38);
    // Half of the fixed 38 px size, the same radius as in the style sheets that round the button
    // into a circle.
    button->setProperty("focusRadius", 19);
    return button;
}

} // namespace

ShellHeader::ShellHeader(Params params, QWidget *parent)
    : ShellEdgeBar(Divider::bottom, parent)
{
    QWidget *header = this;
    header->setObjectName(QStringLiteral("shellHeader"));
    header->setFixedHeight(56);
    auto *row = new QHBoxLayout(header);
    // The bottom margin of 1 keeps the controls off the divider, which the base class paints at y
    // 55 of the 56 px height.
    row->setContentsMargins(8, 0, 12, 1);
    row->setSpacing(8);
    const bool mobile = params.mobile;
    const QString mutedStyle
        = QStringLiteral("QToolButton { color: %1; border: none; border-radius: 19px; }"
                         "QToolButton:hover { background: %2; color: %3; }")
              .arg(ShellStyle::muted(header).name(), ShellStyle::pageBackground(header).name(),
                  ShellStyle::onSurface(header).name());

    // The tenant view has no sidebar to toggle; its one screen names itself, and its settings
    // lead back to it.
    const auto navigate = params.onNavigate;
    // Tested first, so it wins over ownerView, which is true by default. The click handlers hold
    // their own copy of the navigate function because params does not outlive the building of the
    // header.
    if (params.renterSettings) {
        auto *back = headerIconButton(QStringLiteral("backToPortal"), QStringLiteral("arrow_back"),
            QStringLiteral("Back to Tenant Portal"), header);
        back->setStyleSheet(mutedStyle);
        connect(back, &QToolButton::clicked, this, [navigate] { navigate(AppRoutes::dashboard); });
        row->addWidget(back);
    } else if (params.ownerView) {
        const bool open = params.sidebarOpen;
        auto *toggle = headerIconButton(QStringLiteral("sidebarToggle"),
            open ? QStringLiteral("menu_open") : QStringLiteral("menu"),
            open ? QStringLiteral("Close sidebar") : QStringLiteral("Open sidebar"), header);
        toggle->setStyleSheet(mutedStyle);
        connect(toggle, &QToolButton::clicked, this, params.onToggleSidebar);
        row->addWidget(toggle);
    } else {
        row->addSpacing(8);
    }

    auto *title = new ElidedLabel(params.title, header);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setFont(ShellStyle::headingFont(mobile ? 17 : 19, QFont::DemiBold));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, ShellStyle::onSurface(header));
    title->setPalette(titlePalette);
    // Ignoring the width hint and taking the row's only stretch, the title gets whatever width the
    // other controls leave, and a long one is elided instead of pushing them out.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);

    auto *chip = new SyncChip(params.syncService, header);
    chip->setShowsLabel(!mobile);
    connect(chip, &SyncChip::clicked, this, [navigate] { navigate(AppRoutes::settings); });
    row->addWidget(chip);

    // A QPointer turns null when the session is destroyed, so a click on the role switch after
    // that does nothing.
    const QPointer<ShellSession> session(params.session);
    if (session && session->hasMultipleRoles()) {
        const bool renterActive = session->isRenterRoleActive();
        const QString icon = renterActive ? QStringLiteral("admin_panel_settings")
                                          : QStringLiteral("person_outline");
        // Icon, colour and text describe the view the switch leads to, not the current one: with
        // the renter role active it offers the owner view in the owner's colour.
        const QColor colour = renterActive ? ownerBlue() : tenantSky();
        QAbstractButton *roleSwitch = nullptr;
        if (mobile) {
            auto *button = headerIconButton(QStringLiteral("roleSwitch"), icon,
                renterActive ? QStringLiteral("Switch to Owner View")
                             : QStringLiteral("Switch to Tenant View"),
                header);
            button->setStyleSheet(
                QStringLiteral("QToolButton { color: %1; border: none; }").arg(colour.name()));
            roleSwitch = button;
        } else {
            roleSwitch = new RoleChip(icon,
                renterActive ? QStringLiteral("Owner View") : QStringLiteral("Tenant View"), colour,
                header);
            roleSwitch->setObjectName(QStringLiteral("roleSwitch"));
        }
        connect(roleSwitch, &QAbstractButton::clicked, this, [session] {
            if (session)
                session->toggleRoleView();
        });
        row->addWidget(roleSwitch);
    }

    ShellAppearance *appearance = params.appearance;
    // Without an appearance the header counts as light and a click has no effect. As with the role
    // switch, the icon and tooltip name the mode a click would bring.
    const bool dark = appearance && appearance->isDarkMode();
    auto *theme = headerIconButton(QStringLiteral("themeToggle"),
        dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"),
        dark ? QStringLiteral("Switch to Light Mode") : QStringLiteral("Switch to Dark Mode"),
        header);
    theme->setStyleSheet(mutedStyle);
    connect(theme, &QToolButton::clicked, this, [appearance] {
        if (appearance)
            appearance->toggleDarkMode();
    });
    row->addWidget(theme);

    // Without a session or a signed-in user the account button is left out. Having a user also
    // proves that session is not null, which the dereferences below rely on.
    const auto user = session ? session->currentUser() : std::nullopt;
    if (user) {
        auto *account = new QToolButton(header);
        account->setObjectName(QStringLiteral("accountMenu"));
        account->setText(AppShell::initialsFor(user));
        account->setToolTip(QStringLiteral("Account Menu"));
        account->setAccessibleName(QStringLiteral("Account Menu"));
        account->setFont(ShellStyle::bodyFont(13, QFont::Bold));
        account->setFixedSize(36, 36);
        account->setProperty("focusRadius", 18);
        account->setCursor(Qt::PointingHandCursor);
        account->setPopupMode(QToolButton::InstantPopup);
        // The current role's colour, the opposite choice from the role switch: an active renter
        // sees the tenant colour here and the owner colour there.
        const QColor fill = session->isRenterRoleActive() ? tenantSky() : ownerBlue();
        account->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; color: white;"
                           " border: none; border-radius: 18px; }"
                           "QToolButton:hover { background: %2; }"
                           "QToolButton::menu-indicator { image: none; width: 0; }")
                .arg(fill.name(), fill.darker(110).name()));
        AccountMenu::Params menu { .offersSettings = params.offersSettings,
            .onSettings = [navigate] { navigate(AppRoutes::settings); },
            .onSignOut = params.onSignOut };
        account->setMenu(AccountMenu::build(*session, std::move(menu), account));
        row->addWidget(account);
    }
}
