#pragma once

#include "domain/entities/bill.h"
#include "features/tenant_portal/widgets/portal_row_card.h"

// One bill still to be paid: its kind and period, the due date (red once past), the balance
// due and the status badge.
class DueBillCard : public PortalRowCard
{
    Q_OBJECT

public:
    explicit DueBillCard(const Bill &bill, QWidget *parent = nullptr);

    // "Rent • March 2026"
    static QString titleFor(const Bill &bill);
};
