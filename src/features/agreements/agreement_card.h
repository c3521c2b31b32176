#pragma once

#include "domain/entities/property.h"
#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "shared/components/app_card.h"
#include "shared/components/card_button.h"
#include "shared/components/status_badge.h"

#include <array>
#include <functional>
#include <optional>

// One row of the agreement list: who rents what, the status with the row's actions, the money
// terms and dates, the unit's services and the start of the terms. In a window of `breakpoint`
// pixels or more the badge and buttons stand at the end of the head line (when the card has room
// for them there) and the facts stand 32 pixels apart; in a narrower window the actions wrap on
// a line of their own under it and the facts stand 16 apart.
//
// A list holds thousands of these, so the card paints its texts, tile, badge, chips and boxes
// itself from places worked out once per width, instead of a tree of labels and layouts whose
// wrapping each layout pass of the list would measure again; only the buttons are widgets of
// their own (focus, hover, press, click), and they paint from snapshots all cards share.
class AgreementCard final : public AppCard
{
    Q_OBJECT

public:
    static constexpr int breakpoint = 600;

    struct Params
    {
        TenancyAgreement agreement {};
        std::optional<Tenant> tenant {};
        std::optional<Property> property {};
        std::optional<Unit> unit {};
        std::function<void()> onOpen {}; // a tap on the card and "View / Print"
        std::function<void()> onEdit {}; // "Edit / Services", active agreements only
        std::function<void()> onTerminate {}; // "Terminate Lease", active agreements only
    };

    // A caption over its value, as the card shows it: "Monthly Rent", "₹18,000".
    struct Fact
    {
        QString caption;
        QString value;
        bool operator==(const Fact &) const = default;
    };

    explicit AgreementCard(Params params, QWidget *parent = nullptr);

    // Shows another agreement (or the same one changed) in place: no widget is laid out, and
    // only the buttons an active agreement gains are made.
    void setParams(Params params);

    const TenancyAgreement &agreement() const { return _agreement; }
    bool isWide() const;
    // The window is narrower than `breakpoint`.
    bool isNarrowWindow() const;
    // The texts in full, as labels would hold them.
    const QString &titleText() const { return _face.title; }
    const QString &subtitleText() const { return _face.subtitle; }
    const StatusBadge::Spec &statusSpec() const { return _face.status; }
    const QList<Fact> &facts() const { return _face.facts; }
    const QStringList &serviceChips() const { return _face.chips; }
    // The terms box is shown for any text, blanks included.
    bool showsTerms() const { return _face.showsTerms; }
    const QString &termsText() const { return _face.terms; }
    AppButton *viewButton() const { return _view; }
    AppButton *editButton() const { return _edit; } // null unless active
    AppButton *terminateButton() const { return _terminate; } // null unless active

    // The height follows the width through the size hint, not through height-for-width: a list
    // asks every item of a layout with height-for-width again on each pass, so thousands of
    // cards made each step cost more the longer the list. A new width asks for one more pass.
    bool hasHeightForWidth() const override { return false; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Face
    {
        QString title;
        QString subtitle;
        StatusBadge::Spec status;
        QList<Fact> facts; // rent, deposit, due day, grace period, lease period
        QStringList chips;
        bool showsTerms = false;
        QString terms;
    };
    struct Text
    {
        QRect rect;
        mutable QString shown; // the names': cut when first painted
    };
    struct Places
    {
        int width = -1;
        int height = 0;
        bool wide = true;
        bool narrowWindow = false; // of the window the places were worked out in
        QRect tile;
        Text title;
        Text subtitle;
        mutable bool namesCut = false;
        QRect badge;
        QList<QRect> buttons; // view, edit, terminate as far as they are made
        QRect divider;
        QList<Text> captions;
        QList<Text> values;
        QList<QRect> chips; // the boxes
        QList<QRect> chipIcons;
        QList<QRect> chipTexts;
        QRect termsBox;
        QRect termsIcon;
        QList<Text> termsLines;
    };
    // Sizes that do not depend on the card's width.
    struct Parts
    {
        QList<QSize> actions; // the badge, then the buttons
        int actionsWidth = 0; // on one line
        int actionsHeight = 0;
        int widestAction = 0; // the least width of the widest
        std::array<QSize, 5> values {}; // of the facts
        QList<QSize> chipTexts;
        int termsHintWidth = 0;
        int termsHintLines = 0;
    };
    static Face _faceOf(const Params &params);
    void _measureParts();
    bool _wideAt(int width) const;
    int _arrangement(bool wide) const;
    QSize _chipSize(int index) const;
    QSize _columnHint() const;
    QList<CardButton *> _buttons() const;
    void _makeButtons();
    const Places &_placesFor(int width) const;
    Places _measure(int width) const;
    void _applyPlaces();
    void _describe();

    TenancyAgreement _agreement;
    Face _face;
    std::function<void()> _onOpen;
    std::function<void()> _onEdit;
    std::function<void()> _onTerminate;
    CardButton *_view = nullptr;
    CardButton *_edit = nullptr;
    CardButton *_terminate = nullptr;
    Parts _parts;
    mutable std::array<Places, 3> _places; // at the widths last asked for
    mutable int _nextPlaces = 0;
    bool _shownWide = true;
    // Narrow window, wide, wrapped in a wide window (see _arrangement).
    mutable std::array<QSize, 3> _hints {};
    mutable std::array<int, 3> _minimumWidths { -1, -1, -1 };
};
