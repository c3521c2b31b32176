#pragma once

#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "shared/components/card_delegate.h"
#include "shared/components/card_list_model.h"
#include "shared/components/status_badge.h"

#include <array>
#include <functional>
#include <optional>

// One row of the agreement list: who rents what, the status with the row's actions, the money
// terms and dates, the unit's services and the start of the terms. In a window of `breakpoint`
// pixels or more the badge and buttons stand at the end of the head line (when the card has room
// for them there) and the facts stand 32 pixels apart; in a narrower window the actions wrap on
// a line of their own under it and the facts stand 16 apart. The buttons: "view" (View / Print,
// as a click on the card), and while the agreement is active "edit" (Edit / Services) and
// "terminate" (Terminate Lease).
class AgreementCardDelegate final : public CardDelegate
{
    Q_OBJECT

public:
    static constexpr int breakpoint = 600;
    static constexpr int factCount = 5;

    struct Row
    {
        TenancyAgreement agreement {};
        std::optional<Tenant> tenant {};
        std::optional<Property> property {};
        std::optional<Unit> unit {};

        QString key() const { return agreement.id; }
        bool operator==(const Row &) const = default;
    };
    using Rows = CardRows<Row>;

    struct Actions
    {
        std::function<void(const TenancyAgreement &)> open {}; // a click on the card and "view"
        std::function<void(const TenancyAgreement &)> edit {};
        std::function<void(const TenancyAgreement &)> terminate {};
    };

    // A caption over its value, as the card shows it: "Monthly Rent", "₹18,000".
    struct Fact
    {
        QString caption;
        QString value;
        bool operator==(const Fact &) const = default;
    };
    // The texts of a row's card, in full.
    struct Face
    {
        QString title;
        QString subtitle;
        StatusBadge::Spec status;
        QList<Fact> facts; // rent, deposit, due day, grace period, lease period
        QStringList chips; // the unit's services
        bool showsTerms = false; // for any text, blanks included
        QString terms;
    };

    AgreementCardDelegate(const Rows &rows, Actions actions, QObject *parent = nullptr);
    ~AgreementCardDelegate() override;

    static Face faceOf(const Row &row);
    // The card's name (its title), then the rest of what it shows.
    static QStringList readOut(const Row &row);
    // The buttons of a row's card, in order.
    static QStringList buttonsOf(const Row &row);
    // Whether a card of `width` has its actions on the head line.
    static bool isWide(const Row &row, int width, bool narrowWindow);

    // The window the list stands in is narrower than `breakpoint` (the list's screen tells, as
    // the window resizes); the cards are laid out again when this changes.
    void setNarrowWindow(bool narrow);
    bool isNarrowWindow() const { return _narrowWindow; }

    int heightFor(const QModelIndex &index, int width) const override;
    QList<CardPart> parts(const QModelIndex &index, const QSize &size) const override;
    void paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
        const CardState &state) const override;
    void activate(const QModelIndex &index, const QString &part, QWidget *list,
        const QRect &partRect) override;

private:
    struct Layout;
    Layout _layoutOf(int row, int width) const;
    void _dropLayouts() override;

    const Rows &_rows;
    Actions _actions;
    bool _narrowWindow = false;
    struct Kept;
    std::unique_ptr<Kept> _kept;
};
