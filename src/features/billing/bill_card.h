#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/tenancy_agreement.h"
#include "features/billing/billing_figures.h"
#include "shared/components/app_card.h"

#include <QMenu>
#include <QPointer>

class AppButton;
class AppContext;

// One bill of the agreement bills page: what it is, its amounts, meter readings, notes and
// payments, and the actions on it (details, invoice, edit, payment, waive, cancel). It keeps no
// state: the page makes it again whenever the billing data changes.
class BillCard final : public AppCard
{
    Q_OBJECT

public:
    struct Params
    {
        Bill bill {};
        QList<Payment> payments {};
        BillingFigures::LeaseParties parties {};
        TenancyAgreement agreement {}; // the page's opening agreement
        QWidget *page = nullptr; // owns the actions; dialogs open over its window
        bool narrow = false;
    };

    struct MenuEntry
    {
        QString value;
        QString text;
    };

    BillCard(AppContext &context, Params params, QWidget *parent = nullptr);

    const Bill &bill() const { return _params.bill; }
    // The entries of the three-dot menu for a bill, in order.
    static QList<MenuEntry> menuEntries(const Bill &bill);
    // The menu as last opened by the three-dot button.
    QMenu *menu() const { return _menu; }
    void runMenuEntry(const QString &value);

private:
    QWidget *_buildHeader();
    QWidget *_buildActions();
    QWidget *_buildAmounts();
    QWidget *_buildMeterStrip();
    QWidget *_buildNotes();
    QWidget *_buildPayments();
    void _openMenu(AppButton *from);
    void _printInvoice();

    AppContext &_context;
    Params _params;
    QPointer<QMenu> _menu;
};
