#include "features/properties/property_card.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_icons.h"
#include "shared/components/divider.h"
#include "shared/components/icon_button.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

PropertyCard::PropertyCard(Params params, QWidget *parent)
    : AppCard({ .padding = QMargins(18, 16, 18, 14), .onTap = std::move(params.onTap) }, parent)
    , _property(std::move(params.property))
{
    setObjectName(QStringLiteral("propertyCard"));
    setAccessibleName(_property.name);
    setFixedHeight(height);
    QVBoxLayout *column = contentLayout();
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(PortfolioWidgets::tile(iconFor(_property.type), 48, 26, std::nullopt,
                       IconTile::Shape::rounded, this),
        0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new ThemedLabel(_property.name, &AppTypography::titleMedium, TextRole::text, this);
    name->setObjectName(QStringLiteral("propertyName"));
    name->setElide(true);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(name);
    auto *type = new ThemedLabel(Enums::label(_property.type),
        PortfolioWidgets::weighted(&AppTypography::bodySmall, 600), TextRole::primary, this);
    type->setObjectName(QStringLiteral("propertyType"));
    names->addWidget(type);
    top->addLayout(names, 1);

    auto *more = new IconButton(
        QStringLiteral("more_vert"), QStringLiteral("More actions"), TextRole::muted, this);
    more->setObjectName(QStringLiteral("propertyMenuButton"));
    _menu = new QMenu(this);
    _menu->setObjectName(QStringLiteral("propertyMenu"));
    QAction *edit = _menu->addAction(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("propertyEdit"));
    QAction *remove = _menu->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("propertyDelete"));
    // The default item's look is the one a style sheet can colour on its own.
    _menu->setDefaultAction(remove);
    // Coloured for the theme in force each time it opens.
    connect(_menu, &QMenu::aboutToShow, this, [this, edit, remove] {
        const ColorRoles &roles = ThemeController::roles();
        edit->setIcon(AppIcons::icon(QStringLiteral("edit"), roles.text, 18));
        remove->setIcon(AppIcons::icon(QStringLiteral("delete_outline"), roles.error, 18));
        _menu->setStyleSheet(
            QStringLiteral("QMenu::item:default { color: %1; }").arg(roles.error.name()));
    });
    more->setPopupMode(QToolButton::InstantPopup);
    more->setMenu(_menu);
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    connect(edit, &QAction::triggered, this, [onEdit = std::move(params.onEdit)] {
        if (onEdit)
            onEdit();
    });
    connect(remove, &QAction::triggered, this, [onDelete = std::move(params.onDelete)] {
        if (onDelete)
            onDelete();
    });
    top->addWidget(more, 0, Qt::AlignTop);
    column->addLayout(top);

    auto *address = new ClampedText(
        _property.fullAddress(), &AppTypography::bodySmall, TextRole::muted, 2, this);
    address->setObjectName(QStringLiteral("propertyAddress"));
    column->addWidget(address);
    column->addStretch(1);
    column->addWidget(new Divider(this));

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addWidget(new IconGlyph(QStringLiteral("meeting_room"), 18, TextRole::muted, this));
    auto *units = new ThemedLabel(unitsText(params.unitCount, params.occupiedCount),
        PortfolioWidgets::weighted(&AppTypography::bodySmall, 500), TextRole::muted, this);
    units->setObjectName(QStringLiteral("propertyUnits"));
    units->setElide(true);
    units->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bottom->addWidget(units, 1);
    auto *details = new ThemedLabel(QStringLiteral("View Details"),
        PortfolioWidgets::weighted(&AppTypography::bodySmall, 600), TextRole::primary, this);
    bottom->addWidget(details);
    bottom->addWidget(new IconGlyph(QStringLiteral("chevron_right"), 18, TextRole::primary, this));
    column->addLayout(bottom);
}

QString PropertyCard::unitsText(int unitCount, int occupiedCount)
{
    return QStringLiteral("%1 Units (%2 Occupied)").arg(unitCount).arg(occupiedCount);
}

QString PropertyCard::iconFor(PropertyType type)
{
    return type == PropertyType::commercial ? QStringLiteral("storefront")
                                            : QStringLiteral("apartment");
}
