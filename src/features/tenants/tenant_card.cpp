#include "features/tenants/tenant_card.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "shared/components/avatar.h"
#include "shared/components/card_text.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int avatarSize = 44;
constexpr int lineGap = 12; // between the two lines and the divider when narrow
constexpr int topGap = 14; // between the parts of the first line
constexpr int bottomGap = 12; // between the unit and the edit button when narrow
constexpr int beforeChip = 8; // added before the chip when wide
constexpr int nameGap = 3; // between the name and the contact line
constexpr int unitGap = 2; // between "Assigned Unit" and the unit
constexpr int unitMinWide = 200; // the unit's own column when wide
constexpr int unitMaxWide = 260;
using CardText::drawLine;
using CardText::elided;

const QString caption = QStringLiteral("Assigned Unit");
const QString noUnit = QStringLiteral("No active unit");

TextStyle nameStyle(const QColor &color)
{
    TextStyle style = AppTypography::titleMedium(color);
    style.weight = 700;
    return style;
}

TextStyle unitStyle(const QColor &color)
{
    TextStyle style = AppTypography::bodyMedium(color);
    style.weight = 600;
    return style;
}

// What labels of these styles ask for, measured once: the fonts never change at run time (the
// colours follow the theme and are taken when painting).
struct Metrics
{
    QFont name;
    QFont contact;
    QFont caption;
    QFont unit;
    int nameHeight = 0;
    int contactHeight = 0;
    int captionHeight = 0;
    int captionWidth = 0;
    int unitHeight = 0;
};

QSize hintOf(const QWidget &label)
{
    return label.sizeHint().expandedTo(label.minimumSizeHint());
}

const Metrics &metrics()
{
    static const Metrics made = [] {
        const auto elided = [](TextStyleFactory style) {
            ThemedLabel label(QStringLiteral("A"), std::move(style));
            label.setElide(true);
            return hintOf(label).height();
        };
        const ThemedLabel captionLabel(caption, &AppTypography::labelSmall, TextRole::muted);
        const QSize captionHint = hintOf(captionLabel);
        Metrics m;
        m.name = nameStyle({}).font();
        m.contact = AppTypography::bodySmall({}).font();
        m.caption = AppTypography::labelSmall({}).font();
        m.unit = unitStyle({}).font();
        m.nameHeight = elided(&nameStyle);
        m.contactHeight = elided(&AppTypography::bodySmall);
        m.captionHeight = captionHint.height();
        m.captionWidth = captionHint.width();
        m.unitHeight = elided(&unitStyle);
        return m;
    }();
    return made;
}

// A part of `size` centred in the height of a line from `top`, as a layout aligns it.
QRect centred(int x, int top, int lineHeight, QSize size)
{
    return QRect(QPoint(x, top + (lineHeight - size.height()) / 2), size);
}

} // namespace

StatusBadge::Spec TenantCard::statusChip(TenantStatus status)
{
    const BadgeColors colors
        = AppColors::badge(status == TenantStatus::active ? BadgeTone::success : BadgeTone::muted);
    return { Enums::label(status), colors.background, colors.foreground, {} };
}

QString TenantCard::contactLine(const Tenant &tenant, bool wide)
{
    const bool withEmail = !tenant.email.trimmed().isEmpty();
    if (wide) {
        QString line = QStringLiteral("Phone: ") + tenant.phone;
        if (withEmail)
            line += QStringLiteral(" \u2022 Email: ") + tenant.email;
        return line;
    }
    if (!withEmail)
        return tenant.phone;
    return tenant.phone + QStringLiteral(" \u2022 ") + tenant.email;
}

TenantCard::TenantCard(Params params, QWidget *parent)
    : AppCard({ .padding = { 16, 14, 16, 14 }, .onTap = std::move(params.onOpen) }, parent)
    , _tenant(std::move(params.tenant))
    , _assignedUnit(std::move(params.assignedUnit))
    , _initial(Avatar::initialFor(_tenant.fullName))
    , _chip(statusChip(_tenant.status))
    , _onEdit(std::move(params.onEdit))
{
    setObjectName(QStringLiteral("tenantCard"));
    _describe();

    _edit = new QToolButton(this);
    _edit->setObjectName(QStringLiteral("editTenantButton"));
    _edit->setAccessibleName(QStringLiteral("Edit Tenant"));
    _edit->setToolTip(QStringLiteral("Edit Tenant"));
    _edit->setAutoRaise(true);
    _edit->setCursor(Qt::PointingHandCursor);
    _edit->setIconSize(QSize(20, 20));
    _paintIcon();
    connect(_edit, &QToolButton::clicked, this, [this] {
        // A copy: the action may show another tenant on this card, or delete it.
        const std::function<void()> onEdit = _onEdit;
        if (onEdit)
            onEdit();
    });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        &TenantCard::_paintIcon);
    setFixedHeight(_heightFor(_wide));
}

void TenantCard::setParams(Params params)
{
    _tenant = std::move(params.tenant);
    _assignedUnit = std::move(params.assignedUnit);
    _initial = Avatar::initialFor(_tenant.fullName);
    _chip = statusChip(_tenant.status);
    _onEdit = std::move(params.onEdit);
    replaceTapAction(std::move(params.onOpen));
    _describe();
    setFixedHeight(_heightFor(_wide));
    _place();
    update();
}

QString TenantCard::assignedUnitText() const
{
    return _assignedUnit.value_or(noUnit);
}

void TenantCard::_paintIcon()
{
    _edit->setIcon(AppIcons::icon(
        QStringLiteral("edit_outlined"), ThemeController::current().roles.brandAccent, 20));
}

void TenantCard::_describe()
{
    setAccessibleName(_tenant.fullName);
    setAccessibleDescription(
        QStringList { contactLine(_tenant, true), caption + u' ' + assignedUnitText(), _chip.label }
            .join(QStringLiteral(", ")));
}

int TenantCard::_heightFor(bool wide) const
{
    const Metrics &m = metrics();
    const QMargins margins = contentLayout()->contentsMargins();
    _edit->ensurePolished();
    const int edit = _edit->sizeHint().expandedTo(_edit->minimumSizeHint()).height();
    const int badge = StatusBadge::sizeFor(_chip).height();
    const int name = m.nameHeight + nameGap + m.contactHeight;
    const int unit = m.captionHeight + unitGap + m.unitHeight;
    int inner = 0;
    if (wide)
        inner = std::max({ avatarSize, name, unit, badge, edit });
    else
        inner
            = std::max({ avatarSize, name, badge }) + lineGap + 1 + lineGap + std::max(unit, edit);
    return margins.top() + inner + margins.bottom();
}

void TenantCard::resizeEvent(QResizeEvent *event)
{
    AppCard::resizeEvent(event);
    const int surface = event->size().width() - shadowMargins().left() - shadowMargins().right();
    const bool wide = surface >= breakpoint;
    if (wide != _wide) {
        _wide = wide;
        setFixedHeight(_heightFor(wide));
    }
    _place();
}

// The places the card's column of lines would give: the avatar, the name over the contact, the
// "Assigned Unit" column, the chip and the edit button, each centred in the height of its line;
// the name takes the width the others leave (the unit too on the narrow second line).
void TenantCard::_place()
{
    const Metrics &m = metrics();
    const QRect inner = rect().marginsRemoved(contentLayout()->contentsMargins());
    const QSize badge = StatusBadge::sizeFor(_chip);
    _edit->ensurePolished();
    const QSize edit = _edit->sizeHint().expandedTo(_edit->minimumSizeHint());
    const QSize avatar(avatarSize, avatarSize);
    const int nameHeight = m.nameHeight + nameGap + m.contactHeight;
    const int unitHeight = m.captionHeight + unitGap + m.unitHeight;
    Places places;

    const int left = inner.left();
    const int right = inner.right() + 1;
    const int top = inner.top();
    int nameTop = 0;
    int nameWidth = 0;
    int unitLeft = 0;
    int unitTop = 0;
    int unitWidth = 0;
    if (_wide) {
        const int line
            = std::max({ avatarSize, nameHeight, unitHeight, badge.height(), edit.height() });
        unitWidth = std::clamp(m.captionWidth, unitMinWide, unitMaxWide);
        nameWidth = qMax(0,
            inner.width()
                - (avatarSize + unitWidth + beforeChip + badge.width() + edit.width()
                    + 4 * topGap));
        places.avatar = centred(left, top, line, avatar);
        const int nameLeft = left + avatarSize + topGap;
        nameTop = top + (line - nameHeight) / 2;
        unitLeft = nameLeft + nameWidth + topGap;
        unitTop = top + (line - unitHeight) / 2;
        const int badgeLeft = unitLeft + unitWidth + beforeChip + topGap;
        places.badge = centred(badgeLeft, top, line, badge);
        places.edit = centred(badgeLeft + badge.width() + topGap, top, line, edit);
    } else {
        const int first = std::max({ avatarSize, nameHeight, badge.height() });
        const int second = std::max(unitHeight, edit.height());
        places.avatar = centred(left, top, first, avatar);
        nameTop = top + (first - nameHeight) / 2;
        nameWidth = qMax(0, inner.width() - avatarSize - 2 * topGap - badge.width());
        places.badge = centred(right - badge.width(), top, first, badge);
        places.divider = QRect(left, top + first + lineGap, inner.width(), 1);
        const int secondTop = places.divider.bottom() + 1 + lineGap;
        unitLeft = left;
        unitTop = secondTop + (second - unitHeight) / 2;
        unitWidth = qMax(0, inner.width() - bottomGap - edit.width());
        places.edit = centred(right - edit.width(), secondTop, second, edit);
    }
    const int nameLeft = left + avatarSize + topGap;
    places.name = QRect(nameLeft, nameTop, nameWidth, m.nameHeight);
    places.contact = QRect(nameLeft, nameTop + m.nameHeight + nameGap, nameWidth, m.contactHeight);
    places.caption = QRect(unitLeft, unitTop, unitWidth, m.captionHeight);
    places.unit = QRect(unitLeft, unitTop + m.captionHeight + unitGap, unitWidth, m.unitHeight);
    _edit->setGeometry(places.edit);

    places.nameShown = elided(m.name, _tenant.fullName, places.name.width());
    places.contactShown = elided(m.contact, contactText(), places.contact.width());
    places.unitShown = elided(m.unit, assignedUnitText(), places.unit.width());
    _places = places;
}

void TenantCard::paintEvent(QPaintEvent *event)
{
    AppCard::paintEvent(event);
    const Metrics &m = metrics();
    QPainter p(this);
    Avatar::paint(p, _places.avatar, _initial);
    drawLine(p, _places.name, m.name, ThemedLabel::colorFor(TextRole::text), _places.nameShown);
    drawLine(p, _places.contact, m.contact, ThemedLabel::colorFor(TextRole::muted),
        _places.contactShown);
    // The caption is cut at its width, as its label would be.
    p.save();
    p.setClipRect(_places.caption);
    drawLine(p, _places.caption, m.caption, ThemedLabel::colorFor(TextRole::muted), caption);
    p.restore();
    drawLine(p, _places.unit, m.unit,
        ThemedLabel::colorFor(_assignedUnit ? TextRole::accent : TextRole::muted),
        _places.unitShown);
    StatusBadge::paint(p, _places.badge, _chip);
    if (!_places.divider.isEmpty())
        p.fillRect(_places.divider, ThemeController::current().divider);
}
