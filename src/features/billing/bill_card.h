#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/tenancy_agreement.h"
#include "features/billing/bill_texts.h"
#include "features/billing/billing_figures.h"
#include "shared/components/card_delegate.h"
#include "shared/components/card_list_model.h"
#include "shared/components/status_badge.h"

#include <QDate>
#include <QPointer>
#include <QSharedPointer>
#include <memory>
#include <optional>

class AppContext;

// One bill of the agreement bills page: what it is, its amounts, meter readings, notes and
// payments, and the actions on it: the header ("header": the tile and the names) and "view" open
// the details, "print" the invoice, "edit" (while the bill can be edited), "pay" (Record Payment,
// while it takes payments) and the three-dot menu ("more": details, edit, waive, cancel).
// Narrow, the badge and the actions wrap under the name, and the meter lines stand one under
// the other.
class BillCardDelegate final : public CardDelegate
{
    Q_OBJECT

public:
    // What every bill of the page shares: the lease's parties and the page's opening agreement.
    struct Lease
    {
        BillingFigures::LeaseParties parties {};
        TenancyAgreement agreement {};

        bool operator==(const Lease &) const = default;
    };
    // One Lease held by every row of a page: a page of thousands of bills builds and compares
    // its rows without copying the lease into each. Rows compare it by value, so a lease made
    // again with the same fields changes no row.
    using SharedLease = QSharedPointer<const Lease>;
    static SharedLease shareLease(Lease lease);

    struct Row
    {
        Bill bill {};
        QList<Payment> payments {};
        SharedLease lease {};
        // The day the row was read on: an owed bill's due date shows late once that has passed,
        // so a new day is a change of the row.
        QDate day {};

        const BillingFigures::LeaseParties &parties() const;
        const TenancyAgreement &agreement() const;
        QString key() const { return bill.id; }
        bool operator==(const Row &other) const
        {
            return bill == other.bill && day == other.day && payments == other.payments
                && (lease == other.lease || (lease && other.lease && *lease == *other.lease));
        }
    };
    using Rows = CardRows<Row>;

    struct MenuEntry
    {
        QString value;
        QString text;
    };

    // `page` owns the actions: dialogs open over its window.
    BillCardDelegate(const Rows &rows, AppContext &context, QWidget *page, QObject *parent = nullptr);
    ~BillCardDelegate() override;

    // The card's name (its title), then the rest of what it shows.
    static QStringList readOut(const Row &row);
    // The entries of the three-dot menu for a bill, in order.
    static QList<MenuEntry> menuEntries(const Bill &bill);
    // The buttons of a bill's card, in order.
    static QStringList buttonsOf(const Bill &bill);
    // The card as last laid out shows the due date in the owed colour: something is owed and
    // the day is past it.
    bool showsLate(const QModelIndex &index) const;

    // Narrow cards (a narrow window): the actions under the name.
    void setNarrow(bool narrow);
    bool isNarrow() const { return _narrow; }

    int heightFor(const QModelIndex &index, int width) const override;
    bool isTappable(const QModelIndex &index) const override;
    QList<CardPart> parts(const QModelIndex &index, const QSize &size) const override;
    void paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
        const CardState &state) const override;
    void activate(const QModelIndex &index, const QString &part, QWidget *list,
        const QRect &partRect) override;

private:
    struct Layout;
    Layout _layoutOf(int row, int width) const;
    void _dropLayouts() override;
    void _run(const Row &row, const QString &entry);
    void _printInvoice(const Row &row);

    const Rows &_rows;
    AppContext &_context;
    QPointer<QWidget> _page;
    bool _narrow = false;
    struct Kept;
    std::unique_ptr<Kept> _kept;
};
