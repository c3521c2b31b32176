#include "features/units/unit_card.h"

#include "core/constants/enum_meta.h"
#include "shared/components/currency_display.h"
#include "shared/components/divider.h"
#include "shared/components/icon_button.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/components/status_badge.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

UnitCard::UnitCard(Params params, QWidget *parent)
    : AppCard({ .padding = QMargins(18, 16, 14, 14), .onTap = std::move(params.onTap) }, parent)
    , _unit(std::move(params.unit))
{
    setObjectName(QStringLiteral("unitCard"));
    setAccessibleName(_unit.unitNumber);
    setFixedHeight(height);
    QVBoxLayout *column = contentLayout();
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *number
        = new ThemedLabel(_unit.unitNumber, &AppTypography::titleMedium, TextRole::text, this);
    number->setObjectName(QStringLiteral("unitNumber"));
    number->setElide(true);
    number->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(number, 1);
    if (params.activeAgreements > 1) {
        auto *beds = new Chip(QStringLiteral("%1 Beds").arg(params.activeAgreements), this);
        beds->setObjectName(QStringLiteral("unitBedsChip"));
        top->addWidget(beds, 0, Qt::AlignVCenter);
    }
    top->addWidget(StatusBadge::fromUnitStatus(_unit.status, this), 0, Qt::AlignVCenter);
    column->addLayout(top);

    auto *property = new ThemedLabel(params.propertyName,
        PortfolioWidgets::weighted(&AppTypography::bodyMedium, 600), TextRole::primary, this);
    property->setObjectName(QStringLiteral("unitPropertyName"));
    property->setElide(true);
    property->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(property);
    auto *spec = new ThemedLabel(specLine(_unit), &AppTypography::bodySmall, TextRole::muted, this);
    spec->setObjectName(QStringLiteral("unitSpecLine"));
    spec->setElide(true);
    spec->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(spec);
    column->addStretch(1);
    column->addWidget(new Divider(this));
    column->addSpacing(2);

    auto *bottom = new QHBoxLayout;
    auto *rent = new QVBoxLayout;
    rent->setSpacing(2);
    rent->addWidget(new ThemedLabel(
        QStringLiteral("Monthly Rent"), &AppTypography::labelMedium, TextRole::muted, this));
    auto *amount
        = new CurrencyDisplay({ .amount = _unit.monthlyRent, .fontSize = 16, .fontWeight = 700 });
    amount->setObjectName(QStringLiteral("unitRent"));
    rent->addWidget(amount);
    bottom->addLayout(rent, 1);
    auto *edit = new IconButton(
        QStringLiteral("edit"), QStringLiteral("Edit Unit"), TextRole::muted, this);
    edit->setObjectName(QStringLiteral("unitEditButton"));
    connect(edit, &QToolButton::clicked, this, [onEdit = std::move(params.onEdit)] {
        if (onEdit)
            onEdit();
    });
    bottom->addWidget(edit, 0, Qt::AlignBottom);
    column->addLayout(bottom);
}

QString UnitCard::specLine(const Unit &unit)
{
    return Enums::label(unit.unitType) + QStringLiteral(" \u2022 Floor ")
        + QString::number(unit.floor) + QStringLiteral(" \u2022 ")
        + Enums::label(unit.furnishingStatus);
}
