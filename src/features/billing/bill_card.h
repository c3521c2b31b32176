#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/tenancy_agreement.h"
#include "features/billing/bill_texts.h"
#include "features/billing/billing_figures.h"
#include "shared/components/app_card.h"
#include "shared/components/status_badge.h"

#include <QMenu>
#include <QPointer>
#include <array>
#include <optional>

class AppContext;
class CardButton;
class ThemedLabel;

// One bill of the agreement bills page: what it is, its amounts, meter readings, notes and
// payments, and the actions on it (details, invoice, edit, payment, waive, cancel). Narrow, the
// badge and the actions wrap under the name, and the meter lines stand one under the other.
//
// A page lists up to thousands of these, so the card paints its tile, texts, badge, amounts and
// strips itself from places worked out once per width, instead of a tree of labels, flows and
// boxes whose wrapping every layout pass of the list would measure again. What is pressed or
// read as its own stays a widget: the buttons, the header (a click opens the details) with the
// title, the meter strip and the notes.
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

    // Shows another bill (or the same one changed) in place: nothing is laid out, and only the
    // parts the bill gains are made.
    void setParams(Params params);

    const Bill &bill() const { return _params.bill; }
    // The due date shows in the owed colour: something is owed and the day is past it.
    bool showsLate() const { return _face.late; }
    // The entries of the three-dot menu for a bill, in order.
    static QList<MenuEntry> menuEntries(const Bill &bill);
    // The menu as last opened by the three-dot button.
    QMenu *menu() const { return _menu; }
    void runMenuEntry(const QString &value);

    // The height follows the width through the size hint, as the agreement card's does: a list
    // asks every item with height-for-width again on each of its layout passes.
    bool hasHeightForWidth() const override { return false; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A caption over its value, as the amounts show them.
    struct Fact
    {
        QString caption;
        QString value;
        int font = 0; // of the value: 0 bold figure, 1 figure, 2 label
        QColor colour; // invalid: the text colour of the theme
    };
    struct Face
    {
        BillTexts::TypeLook look;
        QString title;
        QString subtitle;
        StatusBadge::Spec status;
        bool offersEdit = false;
        bool offersPayment = false;
        QList<Fact> facts;
        bool late = false;
        bool meter = false;
        bool electricity = false;
        QString meterIcon;
        QString meterRange;
        QString meterConsumed;
        std::optional<QString> notes;
        std::optional<QString> payments;
    };
    // Sizes that do not depend on the card's width.
    struct Parts
    {
        QSize badge;
        QList<QSize> buttons;
        int actionsWidth = 0; // on one line
        int widestAction = 0;
        QList<QSize> captions;
        QList<QSize> values;
        QList<QSize> facts; // caption over value
        QSize meterRange;
        QSize meterConsumed;
        int hintWidth = 0; // every flow on one line
        int minimumWidth = 0;
    };
    struct Places
    {
        int width = -1;
        int height = 0;
        QRect header; // the tile and the names
        QRect tile;
        QRect title; // in the header
        QRect subtitle;
        mutable QString subtitleShown; // cut when first painted
        mutable bool shownCut = false;
        QRect badge;
        QList<QRect> buttons; // as _buttons() lists them
        QRect divider;
        QList<QRect> captions;
        QList<QRect> values;
        QRect meter;
        QRect notesBox;
        QRect notesIcon;
        QRect notes; // the label
        QRect paymentsBox;
        QRect paymentsIcon;
        QRect payments;
        mutable QString paymentsShown;
    };

    static Face _faceOf(const Params &params);
    void _makeParts();
    void _makeButtons();
    QList<CardButton *> _buttons() const;
    void _measureParts();
    void _hintWidths(Parts &parts) const;
    const Places &_placesFor(int width) const;
    Places _measure(int width) const;
    int _notesHeight(int width) const;
    void _applyPlaces();
    void _describe();
    void _openMenu(CardButton *from);
    void _printInvoice();

    AppContext &_context;
    Params _params;
    Face _face;
    Parts _parts;
    QPointer<QMenu> _menu;
    QWidget *_header = nullptr;
    ThemedLabel *_title = nullptr;
    QWidget *_meter = nullptr;
    ThemedLabel *_notes = nullptr;
    CardButton *_view = nullptr;
    CardButton *_print = nullptr;
    CardButton *_edit = nullptr; // while the bill offers editing
    CardButton *_pay = nullptr; // while it takes payments
    CardButton *_more = nullptr;
    mutable std::array<Places, 3> _places; // at the widths last asked for
    mutable int _nextPlaces = 0;
};
