#include "features/agreements/agreement_card.h"

#include "core/theme/app_colors.h"
#include "core/utils/currency_formatter.h"
#include "features/agreements/agreement_texts.h"
#include "features/agreements/widgets/clamped_label.h"
#include "shared/components/app_button.h"
#include "shared/components/card_text.h"
#include "shared/components/divider.h"
#include "shared/components/flow_layout.h"
#include "shared/components/icon_glyph.h"
#include "shared/components/icon_tile.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <array>

namespace {

// Width the name block keeps beside the actions before they move to their own line.
constexpr int minimumHeadWidth = 260;
constexpr int columnGap = 12; // between the head, the divider, the facts, the chips and the terms
constexpr int headGap = 12; // between the tile, the names and the actions
constexpr int actionsGap = 10; // above the actions when they wrap under the names
constexpr int nameGap = 2; // between the title and the subtitle
constexpr int tileSize = 40;
constexpr int tileIcon = 20;
constexpr int actionGap = 8; // between the badge and the buttons, and their lines
constexpr int captionGap = 4; // between a fact's caption and its value
constexpr int factLineGap = 12;
constexpr int chipGap = 8; // between chips and their lines
constexpr QMargins chipPadding(10, 5, 12, 5);
constexpr int chipIcon = 14;
constexpr int chipIconGap = 6;
constexpr QMargins termsPadding(12, 10, 12, 10);
constexpr int termsIcon = 16;
constexpr int termsIconGap = 10;
constexpr int termsLines = 2;
constexpr int narrowFactGap = 16;
constexpr int wideFactGap = 32;
constexpr int boxRadius = 10;
using CardText::elided;
using CardText::share;
constexpr auto textFlags = CardText::flags;

const QString factCaptions[] = { QStringLiteral("Monthly Rent"), QStringLiteral("Security Deposit"),
    QStringLiteral("Due Day"), QStringLiteral("Grace Period"), QStringLiteral("Lease Period") };
constexpr int factCount = AgreementCardDelegate::factCount;

TextStyle titleStyle()
{
    return AppTypography::titleMedium(ThemedLabel::colorFor(TextRole::text));
}
TextStyle subtitleStyle()
{
    return AppTypography::bodySmall(ThemedLabel::colorFor(TextRole::muted));
}
TextStyle captionStyle()
{
    return AppTypography::labelSmall(ThemedLabel::colorFor(TextRole::muted));
}
// The rent and the deposit as currency, the others as plain values.
TextStyle valueStyle(int fact)
{
    const QColor colour = ThemedLabel::colorFor(TextRole::text);
    if (fact == 0)
        return AppTypography::financialNumber(colour, 700, 16);
    if (fact == 1)
        return AppTypography::financialNumber(colour, 600, 16);
    return AppTypography::titleSmall(colour);
}
TextStyle chipStyle()
{
    return AppTypography::labelSmall(ThemedLabel::colorFor(TextRole::text));
}
TextStyle termsStyle()
{
    return AppTypography::bodySmall(ThemedLabel::colorFor(TextRole::muted));
}

TintBox::ColorSource tintOf(TextRole role)
{
    return TintBox::tinted(
        role, { .fill = 0.07, .darkFill = 0.14, .border = 0.25, .darkBorder = 0.35 });
}

// The size a one-line label asks for with this text: a glyph from a fallback font (the rupee
// sign) can make the line higher. Measured top aligned, as a label does: centring in the
// measuring box would round a fractional height up.
QSize labelSize(const QFont &font, const QString &text)
{
    return CardText::textSize(font, text);
}

int labelWidth(const QFont &font, const QString &text)
{
    return labelSize(font, text).width();
}

int heightOf(const QWidget &label)
{
    return label.sizeHint().height();
}

// The fonts and the heights their labels ask for, made once: the fonts never change at run time
// (the colours follow the theme).
struct Metrics
{
    QFont title = titleStyle().font();
    QFont subtitle = subtitleStyle().font();
    QFont caption = captionStyle().font();
    std::array<QFont, factCount> values { valueStyle(0).font(), valueStyle(1).font(),
        valueStyle(2).font(), valueStyle(3).font(), valueStyle(4).font() };
    QFont chip = chipStyle().font();
    QFont terms = termsStyle().font();
    int titleHeight = 0;
    int subtitleHeight = 0;
    int captionHeight = 0;
    std::array<int, factCount> captionWidths {};
    int namesMinimum = 0; // the least width of the elided title and subtitle

    Metrics()
    {
        const auto elided = [](TextStyleFactory style) {
            ThemedLabel label(QStringLiteral("A"), std::move(style));
            label.setElide(true);
            return heightOf(label);
        };
        titleHeight = elided(&AppTypography::titleMedium);
        subtitleHeight = elided(&AppTypography::bodySmall);
        captionHeight
            = heightOf(ThemedLabel(factCaptions[0], &AppTypography::labelSmall, TextRole::muted));
        for (int i = 0; i < factCount; ++i)
            captionWidths[i] = labelWidth(caption, factCaptions[i]);
        const QString ellipsis = QStringLiteral("\u2026");
        namesMinimum = qMax(QFontMetrics(title).horizontalAdvance(ellipsis),
                           QFontMetrics(subtitle).horizontalAdvance(ellipsis))
            + 2;
    }
};

const Metrics &metrics()
{
    static const Metrics made;
    return made;
}

const QMargins padding(18, 16, 18, 16);

QMargins marginsOf()
{
    return AppCard::shadowMargins() + padding;
}

struct Button
{
    QString part;
    AppButton::Look look;
};

const Button &buttonOf(const QString &part)
{
    static const Button buttons[] = {
        { QStringLiteral("view"),
            { .variant = AppButton::Variant::outlined,
                .text = QStringLiteral("View / Print"),
                .icon = QStringLiteral("visibility"),
                .compact = true } },
        { QStringLiteral("edit"),
            { .variant = AppButton::Variant::outlined,
                .text = QStringLiteral("Edit / Services"),
                .icon = QStringLiteral("edit_note"),
                .compact = true } },
        { QStringLiteral("terminate"),
            { .variant = AppButton::Variant::destructive,
                .text = QStringLiteral("Terminate Lease"),
                .icon = QStringLiteral("cancel"),
                .compact = true } },
    };
    for (const Button &button : buttons) {
        if (button.part == part)
            return button;
    }
    return buttons[0];
}

// The sizes of a card's parts that do not depend on its width.
struct Sizes
{
    QList<QSize> actions; // the badge, then the buttons
    int actionsWidth = 0; // on one line
    int actionsHeight = 0;
    std::array<QSize, factCount> values {}; // of the facts
    QList<QSize> chips;
};

QSize chipSizeFor(const QSize &text)
{
    return { chipPadding.left() + chipIcon + chipIconGap + text.width() + chipPadding.right(),
        chipPadding.top() + qMax(chipIcon, text.height()) + chipPadding.bottom() };
}

Sizes sizesOf(const AgreementCardDelegate::Face &face, const QStringList &buttons)
{
    const Metrics &m = metrics();
    Sizes sizes;
    sizes.actions << StatusBadge::sizeFor(face.status);
    for (const QString &button : buttons)
        sizes.actions << AppButton::sizeFor(buttonOf(button).look);
    sizes.actionsWidth = -actionGap;
    for (const QSize &size : std::as_const(sizes.actions)) {
        sizes.actionsWidth += size.width() + actionGap;
        sizes.actionsHeight = qMax(sizes.actionsHeight, size.height());
    }
    for (int i = 0; i < factCount; ++i)
        sizes.values[i] = labelSize(m.values[i], face.facts[i].value);
    for (const QString &chip : face.chips)
        sizes.chips << chipSizeFor(labelSize(m.chip, chip));
    return sizes;
}

// The window's width decides, as for the screen around the card; a card too narrow to hold its
// actions beside the names still wraps them, so that nothing overlaps.
bool wideAt(const Sizes &sizes, int width, bool narrowWindow)
{
    return !narrowWindow && width >= sizes.actionsWidth + minimumHeadWidth;
}

} // namespace

// Where a card's pieces stand in a card of its width at the origin, as a column of labels, flows
// and boxes would place them.
struct AgreementCardDelegate::Layout
{
    int height = 0;
    bool wide = true;
    Face face;
    QStringList buttons;
    QRect tile;
    QRect title;
    QRect subtitle;
    QString titleShown;
    QString subtitleShown;
    QRect badge;
    QList<QRect> buttonRects;
    QRect divider;
    QList<QRect> captions;
    QList<QRect> values;
    QList<QRect> chips; // the boxes
    QList<QRect> chipIcons;
    QList<QRect> chipTexts;
    QRect termsBox;
    QRect termsIcon;
    QList<QRect> termsRects;
    QStringList termsLines;
};

struct AgreementCardDelegate::Kept
{
    CardLayouts<Layout> layouts;
};

AgreementCardDelegate::AgreementCardDelegate(const Rows &rows, Actions actions, QObject *parent)
    : CardDelegate(parent)
    , _rows(rows)
    , _actions(std::move(actions))
    , _kept(std::make_unique<Kept>())
{
    _kept->layouts.follow(&rows, this);
}

AgreementCardDelegate::~AgreementCardDelegate() = default;

void AgreementCardDelegate::_dropLayouts()
{
    _kept->layouts.clear();
}

AgreementCardDelegate::Face AgreementCardDelegate::faceOf(const Row &row)
{
    const TenancyAgreement &agreement = row.agreement;
    Face face;
    face.title = AgreementTexts::cardTitle(agreement, row.tenant);
    face.subtitle = AgreementTexts::cardSubtitle(agreement, row.property, row.unit);
    face.status = StatusBadge::agreementStatusSpec(agreement.status);
    const QString values[factCount] = { CurrencyFormatter::format(agreement.monthlyRent),
        CurrencyFormatter::format(agreement.securityDeposit),
        AgreementTexts::dueDay(agreement.rentDueDay),
        QString::number(agreement.gracePeriodDays) + QStringLiteral(" Days"),
        AgreementTexts::leasePeriod(agreement.startDate, agreement.endDate) };
    for (int i = 0; i < factCount; ++i)
        face.facts.append({ factCaptions[i], values[i] });
    if (row.unit) {
        for (const UnitService &service : row.unit->services)
            face.chips.append(AgreementTexts::serviceChip(service));
    }
    face.showsTerms = agreement.termsText && !agreement.termsText->isEmpty();
    if (face.showsTerms)
        face.terms = *agreement.termsText;
    return face;
}

QStringList AgreementCardDelegate::readOut(const Row &row)
{
    const Face face = faceOf(row);
    QStringList parts { face.title, face.subtitle, face.status.label };
    for (const Fact &fact : face.facts)
        parts << fact.caption + u' ' + fact.value;
    parts << face.chips;
    if (face.showsTerms && !face.terms.trimmed().isEmpty())
        parts << face.terms.simplified();
    return parts;
}

QStringList AgreementCardDelegate::buttonsOf(const Row &row)
{
    if (row.agreement.status == AgreementStatus::active)
        return { QStringLiteral("view"), QStringLiteral("edit"), QStringLiteral("terminate") };
    return { QStringLiteral("view") };
}

bool AgreementCardDelegate::isWide(const Row &row, int width, bool narrowWindow)
{
    return wideAt(sizesOf(faceOf(row), buttonsOf(row)), width, narrowWindow);
}

void AgreementCardDelegate::setNarrowWindow(bool narrow)
{
    if (narrow == _narrowWindow)
        return;
    _narrowWindow = narrow;
    invalidate();
}

AgreementCardDelegate::Layout AgreementCardDelegate::_layoutOf(int rowIndex, int width) const
{
    return _kept->layouts.get(rowIndex, width, [&] {
        const Row &row = _rows.row(rowIndex);
        const Metrics &m = metrics();
        Layout places;
        places.face = faceOf(row);
        places.buttons = buttonsOf(row);
        const Face &face = places.face;
        const Sizes sizes = sizesOf(face, places.buttons);
        const QMargins margins = marginsOf();
        const int inner = qMax(0, width - margins.left() - margins.right());
        const int left = margins.left();
        const int top = margins.top();

        // The badge and the buttons, on one line as far as the width goes.
        QList<QRect> actions;
        for (const QSize &size : sizes.actions)
            actions << QRect(QPoint(), size);
        places.wide = wideAt(sizes, width, _narrowWindow);

        const int names = m.titleHeight + nameGap + m.subtitleHeight;
        const int namesLeft = left + tileSize + headGap;
        int headHeight = 0;
        int namesWidth = 0;
        if (places.wide) {
            headHeight = qMax(qMax(tileSize, names), sizes.actionsHeight);
            namesWidth = inner - tileSize - headGap - headGap - sizes.actionsWidth;
            FlowLayout::flow(actions, left + inner - sizes.actionsWidth, top, sizes.actionsWidth,
                actionGap, actionGap);
        } else {
            headHeight = qMax(tileSize, names);
            namesWidth = inner - tileSize - headGap;
        }
        places.tile = QRect(left, top, tileSize, tileSize);
        const auto [titleHeight, subtitleHeight]
            = share(headHeight, nameGap, m.titleHeight, m.subtitleHeight);
        places.title = QRect(namesLeft, top, qMax(0, namesWidth), titleHeight);
        places.subtitle
            = QRect(namesLeft, top + titleHeight + nameGap, qMax(0, namesWidth), subtitleHeight);
        places.titleShown = elided(m.title, face.title, places.title.width());
        places.subtitleShown = elided(m.subtitle, face.subtitle, places.subtitle.width());
        int y = top + headHeight;
        if (!places.wide) {
            y += actionsGap;
            y += FlowLayout::flow(actions, left, y, inner, actionGap, actionGap);
        }
        places.badge = actions.takeFirst();
        places.buttonRects = actions;

        y += columnGap;
        places.divider = QRect(left, y, inner, 1);
        y += 1 + columnGap;

        // The facts: each caption over its value, the gap after each a margin of its own.
        const int factGap = _narrowWindow ? narrowFactGap : wideFactGap;
        QList<QRect> facts;
        for (int i = 0; i < factCount; ++i) {
            const int w = qMax(m.captionWidths[i], sizes.values[i].width());
            facts << QRect(0, 0, w + factGap, m.captionHeight + captionGap + sizes.values[i].height());
        }
        y += FlowLayout::flow(facts, left, y, inner, 0, factLineGap);
        for (int i = 0; i < factCount; ++i) {
            const QRect &box = facts[i];
            const int w = qMax(0, box.width() - factGap);
            places.captions << QRect(box.left(), box.top(), w, m.captionHeight);
            places.values << QRect(box.left(), box.top() + m.captionHeight + captionGap, w,
                sizes.values[i].height());
        }

        if (!face.chips.isEmpty()) {
            y += columnGap;
            for (const QSize &chip : sizes.chips)
                places.chips << QRect(QPoint(), chip);
            y += FlowLayout::flow(places.chips, left, y, inner, chipGap, chipGap);
            for (int i = 0; i < places.chips.size(); ++i) {
                const QRect &box = places.chips[i];
                const int x = box.left() + chipPadding.left();
                const int contentTop = box.top() + chipPadding.top();
                const int content = box.height() - chipPadding.top() - chipPadding.bottom();
                places.chipIcons
                    << QRect(x, contentTop + (content - chipIcon) / 2, chipIcon, chipIcon);
                // The text fills the line's height, centred in it as a label of the row is.
                const int textWidth = sizes.chips[i].width() - chipPadding.left() - chipIcon
                    - chipIconGap - chipPadding.right();
                places.chipTexts << QRect(x + chipIcon + chipIconGap, contentTop, textWidth, content);
            }
        }

        if (face.showsTerms) {
            y += columnGap;
            const int textLeft = left + termsPadding.left() + termsIcon + termsIconGap;
            const int textWidth = qMax(0, left + inner - termsPadding.right() - textLeft);
            places.termsLines = ClampedLabel::linesOf(face.terms, m.terms, termsLines, textWidth);
            const QFontMetrics fm(m.terms);
            const int textHeight
                = int(qMax<qsizetype>(1, places.termsLines.size())) * fm.lineSpacing();
            const int content = qMax(termsIcon, textHeight);
            places.termsBox
                = QRect(left, y, inner, termsPadding.top() + content + termsPadding.bottom());
            places.termsIcon
                = QRect(left + termsPadding.left(), y + termsPadding.top(), termsIcon, termsIcon);
            int lineTop = y + termsPadding.top();
            for (qsizetype i = 0; i < places.termsLines.size(); ++i) {
                places.termsRects << QRect(textLeft, lineTop, textWidth, fm.height());
                lineTop += fm.lineSpacing();
            }
            y += places.termsBox.height();
        }
        places.height = y + margins.bottom();
        return places;
    });
}

int AgreementCardDelegate::heightFor(const QModelIndex &index, int width) const
{
    if (!_rows.rowAt(index))
        return 0;
    return _layoutOf(index.row(), width).height;
}

QList<CardPart> AgreementCardDelegate::parts(const QModelIndex &index, const QSize &size) const
{
    if (!_rows.rowAt(index))
        return {};
    const Layout places = _layoutOf(index.row(), size.width());
    QList<CardPart> parts;
    for (qsizetype i = 0; i < places.buttons.size() && i < places.buttonRects.size(); ++i) {
        const QString &name = places.buttons.at(i);
        parts.append({ .name = name,
            .rect = places.buttonRects.at(i),
            .accessibleName = buttonOf(name).look.text });
    }
    return parts;
}

void AgreementCardDelegate::paintCard(
    QPainter &p, const QRect &rect, const QModelIndex &index, const CardState &state) const
{
    if (!_rows.rowAt(index))
        return;
    _paintSurface(p, rect, state, true);
    const Layout places = _layoutOf(index.row(), rect.width());
    const Face &face = places.face;
    const Metrics &m = metrics();
    const ThemeData &theme = ThemeController::current();
    p.save();
    p.translate(rect.topLeft());

    // The tile: a round tint of the brand accent behind the document icon.
    const QColor accent = ThemedLabel::colorFor(TextRole::accent);
    IconTile::paint(p, places.tile, QStringLiteral("description"), accent,
        { .iconSize = tileIcon,
            .radius = tileSize / 2.0,
            .solidFill
            = AppColors::withAlpha(theme.roles.brandAccent, theme.isDark() ? 0.22 : 0.12) });

    CardText::drawLine(p, places.title, m.title, titleStyle().color, places.titleShown);
    CardText::drawLine(p, places.subtitle, m.subtitle, subtitleStyle().color, places.subtitleShown);
    StatusBadge::paint(p, places.badge, face.status);
    const std::optional<QColor> backdrop = _backdrop(state);
    for (qsizetype i = 0; i < places.buttons.size() && i < places.buttonRects.size(); ++i) {
        const QString &name = places.buttons.at(i);
        AppButton::paint(p, places.buttonRects.at(i), buttonOf(name).look,
            _partState<AppButton::State>(state, name), backdrop);
    }
    Divider::paint(p, places.divider);

    const QColor caption = captionStyle().color;
    const QColor value = ThemedLabel::colorFor(TextRole::text);
    for (int i = 0; i < places.captions.size(); ++i) {
        p.setFont(m.caption);
        p.setPen(caption);
        CardText::drawText(p, places.captions[i], int(textFlags), face.facts[i].caption);
        p.setFont(m.values[i]);
        p.setPen(value);
        CardText::drawText(p, places.values[i], int(textFlags), face.facts[i].value);
    }

    if (!places.chips.isEmpty()) {
        const TintBox::Colors chipColours = tintOf(TextRole::accent)();
        const QColor text = chipStyle().color;
        for (int i = 0; i < places.chips.size(); ++i) {
            TintBox::paint(p, places.chips[i], chipColours, boxRadius);
            IconGlyph::paint(
                p, places.chipIcons[i], QStringLiteral("room_service"), chipIcon, accent, true);
            p.setFont(m.chip);
            p.setPen(text);
            CardText::drawText(p, places.chipTexts[i], int(textFlags), face.chips[i]);
        }
    }

    if (face.showsTerms) {
        TintBox::paint(p, places.termsBox, tintOf(TextRole::muted)(), boxRadius);
        const QColor muted = termsStyle().color;
        IconGlyph::paint(p, places.termsIcon, QStringLiteral("gavel"), termsIcon, muted, true);
        p.setFont(m.terms);
        p.setPen(muted);
        for (qsizetype i = 0; i < places.termsRects.size(); ++i)
            CardText::drawText(p, places.termsRects.at(i), int(Qt::AlignLeft) | Qt::TextSingleLine,
                places.termsLines.at(i));
    }
    p.restore();
}

void AgreementCardDelegate::activate(
    const QModelIndex &index, const QString &part, QWidget *, const QRect &)
{
    const Row *row = _rows.rowAt(index);
    if (!row)
        return;
    // A copy: the action may change the list.
    const TenancyAgreement agreement = row->agreement;
    const bool active = agreement.status == AgreementStatus::active;
    if (part.isEmpty() || part == QLatin1String("view")) {
        if (_actions.open)
            _actions.open(agreement);
    } else if (part == QLatin1String("edit") && active) {
        if (_actions.edit)
            _actions.edit(agreement);
    } else if (part == QLatin1String("terminate") && active) {
        if (_actions.terminate)
            _actions.terminate(agreement);
    }
}
