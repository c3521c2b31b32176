#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/tenancy_agreement.h"
#include "features/billing/billing_figures.h"
#include "shared/components/app_card.h"

#include <functional>

// One active agreement on the billing desk: the tenant and the let unit, the dues chip, the
// agreement's terms and figures, and the buttons to its details, form, bill generation and bills.
class BillingAgreementCard final : public AppCard
{
    Q_OBJECT

public:
    struct Params
    {
        TenancyAgreement agreement {};
        BillingFigures::LeaseParties parties {};
        QList<Bill> bills {}; // the agreement's bills
        double balance = 0;
        int unreadableBills = 0; // the agreement's stored bills that could not be read
        bool compact = false;
        std::function<void()> onDetails {};
        std::function<void()> onEdit {};
        std::function<void()> onGenerate {};
        std::function<void()> onViewBills {}; // also a tap on the card
    };

    explicit BillingAgreementCard(Params params, QWidget *parent = nullptr);

    const TenancyAgreement &agreement() const { return _agreement; }

private:
    TenancyAgreement _agreement;
};
