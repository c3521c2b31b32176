#pragma once

#include "domain/entities/bill.h"
#include "shared/components/app_card.h"

// One bill of the reports' list: a tile by kind of charge, the charge and its period, the
// property and unit, the status; the tenant and the due date (red and bold when past due); a
// divider; what was billed, what was paid and the balance.
//
// Every preset or filter change shows a new page of these, so the card paints its parts from
// places worked out once per width instead of holding a tree of labels, icons and layouts.
class TransactionCard final : public AppCard
{
    Q_OBJECT

public:
    struct Params
    {
        Bill bill {};
        QString propertyName {}; // empty when not known
        QString unitNumber {}; // empty when not known
        QString tenantName {}; // the tenant's full name, else the bill's tenant id
        bool narrow = false; // a narrow window: less padding
    };

    explicit TransactionCard(const Params &params, QWidget *parent = nullptr);

    const QString &billId() const { return _face.billId; }
    // The texts in full, as a label would hold them.
    const QString &titleText() const { return _face.title; } // "Electricity • March 2026"
    const QString &placeText() const { return _face.place; } // "Lake View (101)"
    const QString &tenantText() const { return _face.tenant; }
    const QString &dueText() const { return _face.due; } // "Due: 10 Mar 2026"
    bool isPastDue() const { return _face.pastDue; }
    // True when the card already shows what these values would make it show.
    bool shows(const Params &params) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Face
    {
        QString billId;
        BillingType type = BillingType::rent;
        BillStatus status = BillStatus::upcoming;
        QString title;
        QString place;
        QString tenant;
        QString due;
        bool pastDue = false;
        QString amounts[3]; // billed, paid, balance
        bool owes = false;
        bool narrow = false;

        bool operator==(const Face &) const = default;
    };
    struct Places
    {
        QRect tile;
        QRect title;
        QRect place;
        QRect badge;
        QRect person;
        QRect tenant;
        QRect calendar;
        QRect due;
        QRect divider;
        QRect captions[3];
        QRect amounts[3];
        QString titleShown;
        QString placeShown;
        QString tenantShown;
    };
    static Face _faceOf(const Params &params);
    void _place();

    Face _face;
    Places _places;
};
