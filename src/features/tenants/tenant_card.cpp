#include "features/tenants/tenant_card.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "shared/components/avatar.h"
#include "shared/components/divider.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <QToolButton>

namespace {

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
    : AppCard({ .padding = { 16, 14, 16, 14 }, .onTap = params.onOpen }, parent)
    , _tenant(params.tenant)
{
    setObjectName(QStringLiteral("tenantCard"));
    setAccessibleName(_tenant.fullName);
    contentLayout()->setSpacing(12);

    // Both lines are layouts of the card itself: the parts move between them without changing
    // parent, so none is hidden for a moment when the width crosses the breakpoint.
    _top = new QBoxLayout(QBoxLayout::LeftToRight);
    _top->setSpacing(14);
    contentLayout()->addLayout(_top);
    _divider = new Divider(this);
    contentLayout()->addWidget(_divider);
    _bottom = new QBoxLayout(QBoxLayout::LeftToRight);
    _bottom->setSpacing(12);
    contentLayout()->addLayout(_bottom);

    auto *avatar = new Avatar(_tenant.fullName, 44, this);
    avatar->setObjectName(QStringLiteral("tenantAvatar"));
    _top->addWidget(avatar, 0, Qt::AlignVCenter);

    _nameBlock = new QWidget(this);
    auto *nameColumn = new QVBoxLayout(_nameBlock);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(3);
    auto *name = new ThemedLabel(_tenant.fullName, &nameStyle, TextRole::text, _nameBlock);
    name->setObjectName(QStringLiteral("tenantName"));
    name->setElide(true);
    name->setMinimumWidth(0);
    nameColumn->addWidget(name);
    _contact = new ThemedLabel(
        contactLine(_tenant, true), &AppTypography::bodySmall, TextRole::muted, _nameBlock);
    _contact->setObjectName(QStringLiteral("tenantContact"));
    _contact->setElide(true);
    _contact->setMinimumWidth(0);
    nameColumn->addWidget(_contact);
    _nameBlock->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    _unitBlock = new QWidget(this);
    auto *unitColumn = new QVBoxLayout(_unitBlock);
    unitColumn->setContentsMargins(0, 0, 0, 0);
    unitColumn->setSpacing(2);
    unitColumn->addWidget(new ThemedLabel(
        QStringLiteral("Assigned Unit"), &AppTypography::labelSmall, TextRole::muted, _unitBlock));
    auto *unit = new ThemedLabel(params.assignedUnit.value_or(QStringLiteral("No active unit")),
        &unitStyle, params.assignedUnit ? TextRole::accent : TextRole::muted, _unitBlock);
    unit->setObjectName(QStringLiteral("tenantAssignedUnit"));
    unit->setElide(true);
    unit->setMinimumWidth(0);
    unitColumn->addWidget(unit);
    _unitBlock->setMinimumWidth(0);
    _unitBlock->setMaximumWidth(260);

    _status = new StatusBadge(statusChip(_tenant.status), this);
    _status->setObjectName(QStringLiteral("tenantStatusChip"));

    _edit = new QToolButton(this);
    _edit->setObjectName(QStringLiteral("editTenantButton"));
    _edit->setAccessibleName(QStringLiteral("Edit Tenant"));
    _edit->setToolTip(QStringLiteral("Edit Tenant"));
    _edit->setAutoRaise(true);
    _edit->setCursor(Qt::PointingHandCursor);
    _edit->setIcon(AppIcons::icon(
        QStringLiteral("edit_outlined"), ThemeController::current().roles.brandAccent, 20));
    _edit->setIconSize(QSize(20, 20));
    connect(_edit, &QToolButton::clicked, this, [onEdit = params.onEdit] {
        if (onEdit)
            onEdit();
    });

    _arrange(true);
}

QString TenantCard::contactText() const
{
    return _contact->text();
}

void TenantCard::resizeEvent(QResizeEvent *event)
{
    AppCard::resizeEvent(event);
    const int surface = event->size().width() - shadowMargins().left() - shadowMargins().right();
    const bool wide = surface >= breakpoint;
    if (wide != _wide)
        _arrange(wide);
}

void TenantCard::_arrange(bool wide)
{
    if (_arranged && wide == _wide)
        return;
    _arranged = true;
    _wide = wide;
    for (QWidget *w : { _nameBlock, _unitBlock, static_cast<QWidget *>(_status),
             static_cast<QWidget *>(_edit) }) {
        _top->removeWidget(w);
        _bottom->removeWidget(w);
    }
    // Stretch items are the only layout items left besides the avatar; drop them.
    for (QBoxLayout *layout : { _top, _bottom }) {
        for (int i = layout->count() - 1; i >= 0; --i) {
            if (!layout->itemAt(i)->widget())
                delete layout->takeAt(i);
        }
    }
    if (wide) {
        _top->addWidget(_nameBlock, 1, Qt::AlignVCenter);
        _top->addWidget(_unitBlock, 0, Qt::AlignVCenter);
        _top->addSpacing(8);
        _top->addWidget(_status, 0, Qt::AlignVCenter);
        _top->addWidget(_edit, 0, Qt::AlignVCenter);
    } else {
        _top->addWidget(_nameBlock, 1, Qt::AlignVCenter);
        _top->addWidget(_status, 0, Qt::AlignVCenter);
        _bottom->addWidget(_unitBlock, 1, Qt::AlignVCenter);
        _bottom->addWidget(_edit, 0, Qt::AlignVCenter);
    }
    _divider->setVisible(!wide);
    // Wide, the unit keeps a column of its own beside the long names and e-mails.
    _unitBlock->setMinimumWidth(wide ? 200 : 0);
    _unitBlock->setMaximumWidth(wide ? 260 : QWIDGETSIZE_MAX);
    _contact->setText(contactLine(_tenant, wide));
}
