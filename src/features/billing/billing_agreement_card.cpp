#include "features/billing/billing_agreement_card.h"

#include "core/constants/enum_meta.h"
#include "core/theme/app_typography.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "core/utils/lease_calendar.h"
#include "domain/services/money_math.h"
#include "features/billing/widgets/billing_widgets.h"
#include "shared/components/app_button.h"
#include "shared/components/avatar.h"
#include "shared/components/card_text.h"
#include "shared/components/divider.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_text.h"
#include "shared/components/status_badge.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/theme/theme_controller.h"

#include <QBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

const QColor chipText(0x03, 0x69, 0xA1);
const QColor chipFill(0xE0, 0xF2, 0xFE);
constexpr int valueGap = 22; // after each captioned value

struct Button
{
    QString part;
    AppButton::Look look;
};

const QList<Button> &buttons()
{
    static const QList<Button> made {
        { u"details"_s,
            { .variant = AppButton::Variant::outlined,
                .text = u"Details"_s,
                .icon = u"visibility"_s,
                .compact = true } },
        { u"edit"_s,
            { .variant = AppButton::Variant::outlined,
                .text = u"Edit / Services"_s,
                .icon = u"edit"_s,
                .compact = true } },
        { u"generate"_s,
            { .variant = AppButton::Variant::outlined,
                .text = u"Generate Bills"_s,
                .icon = u"autorenew"_s,
                .compact = true } },
        { u"bills"_s,
            { .variant = AppButton::Variant::filled,
                .text = u"View Bills"_s,
                .icon = u"receipt_long"_s,
                .compact = true } },
    };
    return made;
}

struct Chip
{
    QString icon;
    QColor foreground;
    QColor background;
};

Chip duesLook(BillingFigures::DuesChip::Tone tone)
{
    switch (tone) {
    case BillingFigures::DuesChip::Tone::clear:
        return { u"check_circle"_s, QColor(0x15, 0x80, 0x3D), QColor(0xDC, 0xFC, 0xE7) };
    case BillingFigures::DuesChip::Tone::pending:
        return { u"schedule"_s, QColor(0xFF, 0x6F, 0x00), QColor(0xFE, 0xF3, 0xC7) };
    case BillingFigures::DuesChip::Tone::unknown:
        return { u"warning"_s, QColor(0xB4, 0x53, 0x09), QColor(0xFE, 0xF3, 0xC7) };
    case BillingFigures::DuesChip::Tone::overdue:
        break;
    }
    return { u"error"_s, BillingWidgets::owedRed, QColor(0xFE, 0xE2, 0xE2) };
}

QString serviceChipText(const UnitService &service)
{
    return service.serviceName + u": "_s + CurrencyFormatter::format(service.cost) + u" ("_s
        + Enums::suffix(service.costingInterval) + u")"_s;
}

QString tenantName(const BillingAgreementCardDelegate::Row &row)
{
    return row.parties.tenant ? row.parties.tenant->fullName : u"Unknown Tenant"_s;
}

QString placeText(const BillingAgreementCardDelegate::Row &row)
{
    return (row.parties.unit ? row.parties.unit->unitNumber : QString()) + u" • "_s
        + (row.parties.property ? row.parties.property->name : QString());
}

QString phoneText(const BillingAgreementCardDelegate::Row &row)
{
    const auto &tenant = row.parties.tenant;
    return tenant && !tenant->phone.isEmpty() ? tenant->phone : u"-"_s;
}

// A box of given sizes standing in a template for a part the card paints itself.
class StandIn final : public QWidget
{
public:
    StandIn(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical, QWidget *parent)
        : QWidget(parent)
    {
        setSizePolicy(horizontal, vertical);
    }
    void setSizes(const QSize &hint, const QSize &minimum)
    {
        if (hint == _hint && minimum == _minimum)
            return;
        _hint = hint;
        _minimum = minimum;
        updateGeometry();
    }
    QSize sizeHint() const override { return _hint; }
    QSize minimumSizeHint() const override { return _minimum; }

private:
    QSize _hint;
    QSize _minimum;
};

// Every layout under `layout`, marked to be worked out again.
void invalidateAll(QLayout *layout)
{
    layout->invalidate();
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayout *sub = layout->itemAt(i)->layout())
            invalidateAll(sub);
    }
}

// The widgets of a tree that is never shown count in its layouts all the same.
void keepInLayouts(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        keepInLayouts(child);
}

// Places the children of `widget` as its layout would on a resize, and theirs in turn: the tree
// is never shown, so no resize reaches it.
void placeAll(QWidget *widget)
{
    if (QLayout *layout = widget->layout())
        layout->setGeometry(widget->rect());
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        placeAll(child);
}

void invalidateTree(QWidget *widget)
{
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        invalidateTree(child);
        // The layout holding the child keeps what it asked for until told: a shown tree hears
        // of it from the layouts' activation, which a tree never shown does not run.
        child->updateGeometry();
    }
    if (QLayout *layout = widget->layout())
        invalidateAll(layout);
}

} // namespace

// The card's layout as widgets that are never shown: the rows of each agreement are set on it,
// and the places of its parts read back, so the card stands exactly as its layouts place it.
struct BillingAgreementCardDelegate::Template
{
    QWidget root;
    QBoxLayout *top = nullptr;
    QWidget *topBox = nullptr;
    Avatar *avatar = nullptr;
    ThemedLabel *name = nullptr;
    StandIn *badge = nullptr;
    ThemedLabel *place = nullptr;
    ThemedLabel *bar = nullptr;
    IconText *phone = nullptr;
    QWidget *side = nullptr;
    FlowLayout *sideFlow = nullptr;
    StandIn *dues = nullptr;
    QList<StandIn *> buttons;
    Divider *divider = nullptr;
    QWidget *values = nullptr;
    QList<ThemedLabel *> captions;
    QList<ThemedLabel *> valueLabels;
    QWidget *chips = nullptr;
    FlowLayout *chipFlow = nullptr;
    QList<StandIn *> serviceChips;
    QVBoxLayout *column = nullptr;
    bool chipsShown = false;
    bool compact = false;

    Template()
    {
        auto *column = new QVBoxLayout(&root);
        column->setContentsMargins(AppCard::shadowMargins() + QMargins(16, 16, 16, 16));
        column->setSpacing(12);

        topBox = new QWidget(&root);
        top = new QBoxLayout(QBoxLayout::LeftToRight, topBox);
        top->setContentsMargins(0, 0, 0, 0);
        top->setSpacing(12);
        auto *who = new QHBoxLayout;
        who->setSpacing(12);
        avatar = new Avatar(QString(), 44, topBox);
        who->addWidget(avatar, 0, Qt::AlignTop);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(4);
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(8);
        name = new ThemedLabel(u"A"_s, &AppTypography::titleSmall, TextRole::text, topBox);
        nameRow->addWidget(name);
        badge = new StandIn(QSizePolicy::Fixed, QSizePolicy::Fixed, topBox);
        nameRow->addWidget(badge);
        nameRow->addStretch(1);
        lines->addLayout(nameRow);
        auto *placeRow = new QHBoxLayout;
        placeRow->setSpacing(8);
        place = new ThemedLabel(u"A"_s, &AppTypography::bodySmall, TextRole::muted, topBox);
        place->setElide(true);
        place->setSizePolicy(QSizePolicy::Preferred, place->sizePolicy().verticalPolicy());
        placeRow->addWidget(place);
        bar = new ThemedLabel(u"|"_s, &AppTypography::bodySmall, TextRole::muted, topBox);
        placeRow->addWidget(bar);
        phone = new IconText(u"phone"_s, u"-"_s, &AppTypography::bodySmall, TextRole::muted, topBox);
        placeRow->addWidget(phone);
        placeRow->addStretch(1);
        lines->addLayout(placeRow);
        who->addLayout(lines, 1);
        top->addLayout(who, 1);

        side = new QWidget(topBox);
        sideFlow = new FlowLayout(side, 8, 8);
        sideFlow->setAlignment(Qt::AlignRight);
        dues = new StandIn(QSizePolicy::Maximum, QSizePolicy::Fixed, side);
        sideFlow->addWidget(dues);
        for (const Button &button : ::buttons()) {
            auto *standIn = new StandIn(QSizePolicy::Minimum, QSizePolicy::Fixed, side);
            standIn->setSizes(
                AppButton::sizeFor(button.look), AppButton::minimumSizeFor(button.look));
            sideFlow->addWidget(standIn);
            buttons << standIn;
        }
        top->addWidget(side, 1);
        column->addWidget(topBox);

        divider = new Divider(&root);
        column->addWidget(divider);

        values = new QWidget(&root);
        auto *flow = new FlowLayout(values, 10, 10);
        flow->setAlignment(Qt::AlignLeft);
        for (int i = 0; i < 5; ++i) {
            auto *box = new QWidget(values);
            auto *boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 0, valueGap, 0);
            boxColumn->setSpacing(3);
            auto *caption
                = new ThemedLabel(u"A"_s, &AppTypography::labelSmall, TextRole::muted, box);
            boxColumn->addWidget(caption);
            auto *value = i == 0
                ? new ThemedLabel(u"A"_s,
                      [](const QColor &c) { return AppTypography::financialNumber(c, 700, 14); },
                      TextRole::text, box)
                : new ThemedLabel(u"A"_s, &AppTypography::labelLarge, TextRole::text, box);
            boxColumn->addWidget(value);
            flow->addWidget(box);
            captions << caption;
            valueLabels << value;
        }
        column->addWidget(values);

        chips = new QWidget(&root);
        chipFlow = new FlowLayout(chips, 8, 8);
        chipFlow->setAlignment(Qt::AlignLeft);
        this->column = column;
        column->setSizeConstraint(QLayout::SetNoConstraint);
        keepInLayouts(&root);
        root.ensurePolished();
    }

    void show(const Row &row, bool compactNow)
    {
        if (compactNow != compact) {
            compact = compactNow;
            top->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
            top->setStretchFactor(side, compact ? 0 : 1);
            sideFlow->setAlignment(compact ? Qt::AlignLeft : Qt::AlignRight);
        }
        name->setText(tenantName(row));
        const QSize badgeSize
            = StatusBadge::sizeFor(StatusBadge::agreementStatusSpec(row.agreement.status));
        badge->setSizes(badgeSize, badgeSize);
        place->setText(placeText(row));
        phone->label()->setText(phoneText(row));
        const QSize duesSize = TintBox::chipSize(row.dues.text);
        dues->setSizes(duesSize, duesSize);
        const QList<std::pair<QString, QString>> shown = valuesOf(row);
        for (int i = 0; i < captions.size() && i < shown.size(); ++i) {
            captions[i]->setText(shown[i].first);
            valueLabels[i]->setText(shown[i].second);
        }
        const QList<UnitService> services
            = row.parties.unit ? row.parties.unit->services : QList<UnitService>();
        while (serviceChips.size() < services.size()) {
            auto *chip = new StandIn(QSizePolicy::Maximum, QSizePolicy::Fixed, chips);
            keepInLayouts(chip);
            chipFlow->addWidget(chip);
            serviceChips << chip;
        }
        while (serviceChips.size() > services.size())
            delete serviceChips.takeLast();
        for (qsizetype i = 0; i < services.size(); ++i) {
            const QSize size = TintBox::chipSize(serviceChipText(services[i]));
            serviceChips[i]->setSizes(size, size);
        }
        // Only a unit with services has the line of chips.
        if (services.isEmpty() != !chipsShown) {
            chipsShown = !services.isEmpty();
            if (chipsShown)
                column->addWidget(chips);
            else
                column->removeWidget(chips);
        }
    }

    // Lays the tree out at `width`; returns the card's height.
    int settle(int width)
    {
        invalidateTree(&root);
        const int height = root.layout()->totalHeightForWidth(width);
        root.resize(width, height);
        placeAll(&root);
        return height;
    }

    // Where `widget` stands in the card.
    QRect placeOf(const QWidget *widget) const
    {
        return QRect(widget->mapTo(&root, QPoint(0, 0)), widget->size());
    }
};

// Where the parts of a card stand in a card of its width at the origin.
struct BillingAgreementCardDelegate::Layout
{
    int height = 0;
    QRect avatar;
    QRect name;
    QRect badge;
    QRect place;
    QString placeShown;
    QRect bar;
    QRect phoneGlyph;
    int phoneGlyphSize = 0;
    QRect phone;
    QRect dues;
    QList<QRect> buttons;
    QRect divider;
    QList<QRect> captions;
    QList<QRect> values;
    QList<QRect> chips;
};

struct BillingAgreementCardDelegate::Kept
{
    Template shape;
    CardLayouts<Layout> layouts;
};

BillingAgreementCardDelegate::BillingAgreementCardDelegate(
    const Rows &rows, Actions actions, QObject *parent)
    : CardDelegate(parent)
    , _rows(rows)
    , _actions(std::move(actions))
    , _kept(std::make_unique<Kept>())
{
    _kept->layouts.follow(&rows, this);
}

BillingAgreementCardDelegate::~BillingAgreementCardDelegate() = default;

void BillingAgreementCardDelegate::_dropLayouts()
{
    _kept->layouts.clear();
}

void BillingAgreementCardDelegate::setCompact(bool compact)
{
    if (compact == _compact)
        return;
    _compact = compact;
    invalidate();
}

QList<std::pair<QString, QString>> BillingAgreementCardDelegate::valuesOf(const Row &row)
{
    const TenancyAgreement &agreement = row.agreement;
    return { { u"Monthly Rent"_s, CurrencyFormatter::format(agreement.monthlyRent) },
        { u"Due Day"_s, LeaseCalendar::dayOrdinal(agreement.rentDueDay) + u" of month"_s },
        { u"Lease Validity"_s,
            AppDateUtils::formatDate(agreement.startDate) + u" - "_s
                + AppDateUtils::formatDate(agreement.endDate) },
        { u"Total Bills"_s, QString::number(row.billCount) + u" generated"_s },
        { u"Outstanding Balance"_s,
            BillingFigures::balanceText(row.balance, row.unreadableBills) } };
}

QStringList BillingAgreementCardDelegate::readOut(const Row &row)
{
    QStringList parts { tenantName(row),
        StatusBadge::agreementStatusSpec(row.agreement.status).label, placeText(row),
        phoneText(row), row.dues.text };
    for (const auto &[caption, value] : valuesOf(row))
        parts << caption + u' ' + value;
    if (row.parties.unit) {
        for (const UnitService &service : row.parties.unit->services)
            parts << serviceChipText(service);
    }
    return parts;
}

BillingAgreementCardDelegate::Layout BillingAgreementCardDelegate::_layoutOf(
    int rowIndex, int width) const
{
    return _kept->layouts.get(rowIndex, width, [&] {
        const Row &row = _rows.row(rowIndex);
        Template &shape = _kept->shape;
        shape.show(row, _compact);
        const int height = shape.settle(width);
        Layout places;
        places.height = height;
        places.avatar = shape.placeOf(shape.avatar);
        places.name = shape.placeOf(shape.name);
        places.badge = shape.placeOf(shape.badge);
        places.place = shape.placeOf(shape.place);
        places.placeShown
            = CardText::elided(shape.place->font(), placeText(row), places.place.width());
        places.bar = shape.placeOf(shape.bar);
        places.phoneGlyph = shape.placeOf(shape.phone->glyph());
        places.phoneGlyphSize = shape.phone->glyph()->width();
        places.phone = shape.placeOf(shape.phone->label());
        places.dues = shape.placeOf(shape.dues);
        for (StandIn *button : std::as_const(shape.buttons))
            places.buttons << shape.placeOf(button);
        places.divider = shape.placeOf(shape.divider);
        for (qsizetype i = 0; i < shape.captions.size(); ++i) {
            places.captions << shape.placeOf(shape.captions[i]);
            places.values << shape.placeOf(shape.valueLabels[i]);
        }
        const int services = row.parties.unit ? int(row.parties.unit->services.size()) : 0;
        for (int i = 0; i < services && i < shape.serviceChips.size(); ++i)
            places.chips << shape.placeOf(shape.serviceChips[i]);
        return places;
    });
}

int BillingAgreementCardDelegate::heightFor(const QModelIndex &index, int width) const
{
    if (!_rows.rowAt(index))
        return 0;
    return _layoutOf(index.row(), width).height;
}

QList<CardPart> BillingAgreementCardDelegate::parts(const QModelIndex &index, const QSize &size) const
{
    if (!_rows.rowAt(index))
        return {};
    const Layout places = _layoutOf(index.row(), size.width());
    QList<CardPart> parts;
    const QList<Button> &all = buttons();
    for (qsizetype i = 0; i < all.size() && i < places.buttons.size(); ++i)
        parts.append({ .name = all[i].part,
            .rect = places.buttons[i],
            .accessibleName = all[i].look.text });
    return parts;
}

void BillingAgreementCardDelegate::paintCard(
    QPainter &p, const QRect &rect, const QModelIndex &index, const CardState &state) const
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return;
    _paintSurface(p, rect, state, true);
    const Layout places = _layoutOf(index.row(), rect.width());
    const Template &shape = _kept->shape;
    const QColor text = ThemedLabel::colorFor(TextRole::text);
    const QColor muted = ThemedLabel::colorFor(TextRole::muted);
    const auto line = [&](const QRect &at, const QFont &font, const QColor &colour,
                          const QString &shown, int extra = 0) {
        p.setFont(font);
        p.setPen(colour);
        CardText::drawText(p, at, int(CardText::flags) | extra, shown);
    };
    p.save();
    p.translate(rect.topLeft());
    Avatar::paint(p, places.avatar,
        Avatar::initialFor(row->parties.tenant ? row->parties.tenant->fullName : QString()));
    line(places.name, shape.name->font(), text, tenantName(*row));
    StatusBadge::paint(p, places.badge, StatusBadge::agreementStatusSpec(row->agreement.status));
    line(places.place, shape.place->font(), muted, places.placeShown, Qt::TextSingleLine);
    line(places.bar, shape.bar->font(), muted, u"|"_s);
    IconGlyph::paint(p, places.phoneGlyph, u"phone"_s, places.phoneGlyphSize, muted, true);
    p.setFont(shape.phone->label()->font());
    p.setPen(muted);
    CardText::drawText(p, places.phone, int(Qt::AlignLeft | Qt::AlignVCenter), phoneText(*row));
    const Chip dues = duesLook(row->dues.tone);
    TintBox::paintChip(p, places.dues, dues.icon, row->dues.text, dues.foreground, dues.background);
    const std::optional<QColor> backdrop = _backdrop(state);
    const QList<Button> &all = buttons();
    for (qsizetype i = 0; i < all.size() && i < places.buttons.size(); ++i)
        AppButton::paint(p, places.buttons[i], all[i].look,
            _partState<AppButton::State>(state, all[i].part), backdrop);
    Divider::paint(p, places.divider);

    const QList<std::pair<QString, QString>> values = valuesOf(*row);
    for (qsizetype i = 0; i < values.size() && i < places.captions.size(); ++i) {
        line(places.captions[i], shape.captions[i]->font(), muted, values[i].first);
        QColor colour = text;
        // Bills that could not be read owe what nobody knows: never a settled green.
        if (i == values.size() - 1)
            colour = MoneyMath::isPositive(row->balance) ? BillingWidgets::owedRed
                : row->unreadableBills > 0               ? QColor(0xB4, 0x53, 0x09)
                                                         : BillingWidgets::settledGreen;
        line(places.values[i], shape.valueLabels[i]->font(), colour, values[i].second);
    }
    if (row->parties.unit) {
        const QList<UnitService> &services = row->parties.unit->services;
        for (qsizetype i = 0; i < services.size() && i < places.chips.size(); ++i)
            TintBox::paintChip(p, places.chips[i], u"room_service"_s,
                serviceChipText(services[i]), chipText, chipFill);
    }
    p.restore();
}

void BillingAgreementCardDelegate::activate(
    const QModelIndex &index, const QString &part, QWidget *, const QRect &)
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return;
    // A copy: the action may change the list.
    const TenancyAgreement agreement = row->agreement;
    const std::function<void(const TenancyAgreement &)> *action = nullptr;
    if (part.isEmpty() || part == u"bills"_s)
        action = &_actions.bills;
    else if (part == u"details"_s)
        action = &_actions.details;
    else if (part == u"edit"_s)
        action = &_actions.edit;
    else if (part == u"generate"_s)
        action = &_actions.generate;
    if (action && *action) {
        const auto run = *action;
        run(agreement);
    }
}
