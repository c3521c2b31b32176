#pragma once

#include "domain/entities/bill.h"
#include "shared/components/card_delegate.h"
#include "shared/components/card_list_model.h"

#include <QDate>

// One bill of the reports' list: a tile by kind of charge, the charge and its period, the
// property and unit, the status; the tenant and the due date (red and bold when past due); a
// divider; what was billed, what was paid and the balance. The card only shows: a click on it
// does nothing.
class TransactionCardDelegate final : public CardDelegate
{
    Q_OBJECT

public:
    struct Row
    {
        Bill bill {};
        QString propertyName {}; // empty when not known
        QString unitNumber {}; // empty when not known
        QString tenantName {}; // the tenant's full name, else the bill's tenant id
        // The day the row was read on: an owed bill shows past due once that has passed its due
        // date, so a new day is a change of the row.
        QDate day {};

        QString key() const { return bill.id; }
        bool operator==(const Row &) const = default;
    };
    using Rows = CardRows<Row>;

    // The texts of a card in full, as labels would hold them.
    struct Face
    {
        QString title; // "Electricity • March 2026"
        QString place; // "Lake View (101)"
        QString tenant;
        QString due; // "Due: 10 Mar 2026"
        bool pastDue = false;
        QString amounts[3]; // billed, paid, balance
        bool owes = false;
    };
    static Face faceOf(const Bill &bill, const QString &propertyName, const QString &unitNumber,
        const QString &tenantName);
    static Face faceOf(const Row &row)
    {
        return faceOf(row.bill, row.propertyName, row.unitNumber, row.tenantName);
    }
    // The card's name (its title), then the rest of what it shows.
    static QStringList readOut(const Row &row);

    explicit TransactionCardDelegate(const Rows &rows, QObject *parent = nullptr);

    // A narrow window: less padding.
    void setNarrow(bool narrow);
    bool isNarrow() const { return _narrow; }

    int heightFor(const QModelIndex &index, int width) const override;
    bool isTappable(const QModelIndex &) const override { return false; }
    QList<CardPart> parts(const QModelIndex &, const QSize &) const override { return {}; }
    void paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
        const CardState &state) const override;
    void activate(const QModelIndex &, const QString &, QWidget *, const QRect &) override { }

private:
    const Rows &_rows;
    bool _narrow = false;
};
