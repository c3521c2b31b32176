#pragma once

#include "domain/entities/tenancy_agreement.h"
#include "features/billing/billing_figures.h"
#include "shared/components/card_delegate.h"
#include "shared/components/card_list_model.h"

#include <functional>
#include <memory>

// One active agreement on the billing desk: the tenant and the let unit, the dues chip, the
// agreement's terms and figures, and the buttons to its details ("details"), form ("edit"),
// bill generation ("generate") and bills ("bills", as a click on the card). Compact (a narrow
// window), the buttons go under the tenant.
class BillingAgreementCardDelegate final : public CardDelegate
{
    Q_OBJECT

public:
    struct Row
    {
        TenancyAgreement agreement {};
        BillingFigures::LeaseParties parties {};
        int billCount = 0; // the agreement's bills
        BillingFigures::DuesChip dues {};
        double balance = 0;
        int unreadableBills = 0; // the agreement's bills that could not be read

        QString key() const { return agreement.id; }
        bool operator==(const Row &) const = default;
    };
    using Rows = CardRows<Row>;

    struct Actions
    {
        std::function<void(const TenancyAgreement &)> details {};
        std::function<void(const TenancyAgreement &)> edit {};
        std::function<void(const TenancyAgreement &)> generate {};
        std::function<void(const TenancyAgreement &)> bills {};
    };

    BillingAgreementCardDelegate(const Rows &rows, Actions actions, QObject *parent = nullptr);
    ~BillingAgreementCardDelegate() override;

    // The card's name (the tenant's), then the rest of what it shows.
    static QStringList readOut(const Row &row);
    // The captioned values of the card, in order: "Monthly Rent", "₹18,000" and the rest.
    static QList<std::pair<QString, QString>> valuesOf(const Row &row);

    void setCompact(bool compact);
    bool isCompact() const { return _compact; }

    int heightFor(const QModelIndex &index, int width) const override;
    QList<CardPart> parts(const QModelIndex &index, const QSize &size) const override;
    void paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
        const CardState &state) const override;
    void activate(const QModelIndex &index, const QString &part, QWidget *list,
        const QRect &partRect) override;

private:
    struct Layout;
    struct Template;
    Layout _layoutOf(int row, int width) const;
    void _dropLayouts() override;

    const Rows &_rows;
    Actions _actions;
    bool _compact = false;
    struct Kept;
    std::unique_ptr<Kept> _kept;
};
