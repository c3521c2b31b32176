#include "features/agreements/agreement_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/utils/currency_formatter.h"
#include "features/agreements/agreement_texts.h"
#include "features/agreements/widgets/clamped_label.h"
#include "shared/components/app_button.h"
#include "shared/components/card_button.h"
#include "shared/components/card_measure.h"
#include "shared/components/card_text.h"
#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"
#include "shared/theme/theme_controller.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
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
constexpr int factCount = 5;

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

// Lines of boxes, left aligned, wrapping when `width` runs out; each box centred in the height
// of its line. Returns the height the lines take.
int flow(QList<QRect> &boxes, int left, int top, int width, int gap, int lineGap)
{
    int y = top;
    int i = 0;
    const int count = int(boxes.size());
    while (i < count) {
        int end = i;
        int used = 0;
        int height = 0;
        while (end < count) {
            const int w = boxes[end].width();
            const int next = end == i ? w : used + gap + w;
            if (end > i && next > width)
                break;
            used = next;
            height = qMax(height, boxes[end].height());
            ++end;
        }
        int x = left;
        for (int k = i; k < end; ++k) {
            QRect &box = boxes[k];
            const QSize size(qMin(box.width(), width), box.height());
            const int w = box.width();
            box = QRect(QPoint(x, y + (height - size.height()) / 2), size);
            x += w + gap;
        }
        y += height;
        if (end < count)
            y += lineGap;
        i = end;
    }
    return y - top;
}

void drawText(QPainter &p, const QRect &rect, const QFont &font, const QColor &colour,
    const QString &text, int flags = int(textFlags))
{
    p.setFont(font);
    p.setPen(colour);
    CardText::drawText(p, rect, flags, text);
}

void drawIcon(QPainter &p, const QRect &rect, int size, const QColor &colour, const QString &name)
{
    p.setFont(AppIcons::font(size));
    p.setPen(colour);
    CardText::drawText(p, rect, Qt::AlignCenter, AppIcons::glyph(name));
}

void drawBox(QPainter &p, const QRect &rect, const TintBox::Colors &colours)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colours.border.isValid() ? QPen(colours.border, 1) : QPen(Qt::NoPen));
    p.setBrush(colours.fill);
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), boxRadius, boxRadius);
    p.restore();
}

CardButton *cardButton(
    AppButton::Variant variant, const QString &text, const QString &icon, const char *name)
{
    auto *button = new CardButton(variant, text, icon);
    button->setObjectName(QString::fromLatin1(name));
    button->setCompact(true);
    return button;
}

} // namespace

AgreementCard::AgreementCard(Params params, QWidget *parent)
    : AppCard({ .padding = { 18, 16, 18, 16 }, .onTap = params.onOpen }, parent)
    , _agreement(params.agreement)
    , _face(_faceOf(params))
    , _onOpen(std::move(params.onOpen))
    , _onEdit(std::move(params.onEdit))
    , _onTerminate(std::move(params.onTerminate))
{
    setObjectName(QStringLiteral("agreementCard"));
    setProperty("agreementId", _agreement.id);
    _view = cardButton(AppButton::Variant::outlined, QStringLiteral("View / Print"),
        QStringLiteral("visibility"), "viewAgreementButton");
    _view->setParent(this);
    connect(_view, &QPushButton::clicked, this, [this] {
        // Copies: the action may show another agreement on this card.
        const std::function<void()> open = _onOpen;
        if (open)
            open();
    });
    _makeButtons();
    _measureParts();
    _describe();
    contentLayout()->addItem(new CardMeasure(*this));
}

void AgreementCard::setParams(Params params)
{
    const QSize oldHint = sizeHint();
    const int oldHeight = heightForWidth(width());
    _agreement = params.agreement;
    _face = _faceOf(params);
    setProperty("agreementId", _agreement.id);
    replaceTapAction(params.onOpen);
    _onOpen = std::move(params.onOpen);
    _onEdit = std::move(params.onEdit);
    _onTerminate = std::move(params.onTerminate);
    _makeButtons();
    _describe();
    _measureParts();
    if (heightForWidth(width()) != oldHeight || sizeHint() != oldHint) {
        // The column keeps what it worked out until told.
        contentLayout()->invalidate();
        updateGeometry();
    }
    _applyPlaces();
    update();
}

AgreementCard::Face AgreementCard::_faceOf(const Params &params)
{
    const TenancyAgreement &agreement = params.agreement;
    Face face;
    face.title = AgreementTexts::cardTitle(agreement, params.tenant);
    face.subtitle = AgreementTexts::cardSubtitle(agreement, params.property, params.unit);
    face.status = StatusBadge::agreementStatusSpec(agreement.status);
    const QString values[factCount] = { CurrencyFormatter::format(agreement.monthlyRent),
        CurrencyFormatter::format(agreement.securityDeposit),
        AgreementTexts::dueDay(agreement.rentDueDay),
        QString::number(agreement.gracePeriodDays) + QStringLiteral(" Days"),
        AgreementTexts::leasePeriod(agreement.startDate, agreement.endDate) };
    for (int i = 0; i < factCount; ++i)
        face.facts.append({ factCaptions[i], values[i] });
    if (params.unit) {
        for (const UnitService &service : params.unit->services)
            face.chips.append(AgreementTexts::serviceChip(service));
    }
    face.showsTerms = agreement.termsText && !agreement.termsText->isEmpty();
    if (face.showsTerms)
        face.terms = *agreement.termsText;
    return face;
}

// "View / Print" always; "Edit / Services" and "Terminate Lease" while the agreement is active.
void AgreementCard::_makeButtons()
{
    const bool active = _agreement.status == AgreementStatus::active;
    if (active && !_edit) {
        _edit = cardButton(AppButton::Variant::outlined, QStringLiteral("Edit / Services"),
            QStringLiteral("edit_note"), "editAgreementButton");
        _edit->setParent(this);
        connect(_edit, &QPushButton::clicked, this, [this] {
            const std::function<void()> edit = _onEdit;
            if (edit)
                edit();
        });
        _terminate = cardButton(AppButton::Variant::destructive, QStringLiteral("Terminate Lease"),
            QStringLiteral("cancel"), "terminateAgreementButton");
        _terminate->setParent(this);
        connect(_terminate, &QPushButton::clicked, this, [this] {
            const std::function<void()> terminate = _onTerminate;
            if (terminate)
                terminate();
        });
        if (isVisible()) {
            _edit->show();
            _terminate->show();
        }
    } else if (!active && _edit) {
        // Out of the card at once, deleted once whatever event is running has ended.
        for (CardButton *gone : { _edit, _terminate }) {
            gone->hide();
            gone->setParent(nullptr);
            gone->deleteLater();
        }
        _edit = nullptr;
        _terminate = nullptr;
    }
}

QList<CardButton *> AgreementCard::_buttons() const
{
    QList<CardButton *> buttons { _view };
    if (_edit)
        buttons << _edit << _terminate;
    return buttons;
}

void AgreementCard::_describe()
{
    setAccessibleName(_face.title);
    QStringList description { _face.subtitle, _face.status.label };
    for (const Fact &fact : _face.facts)
        description << fact.caption + u' ' + fact.value;
    description << _face.chips;
    if (_face.showsTerms && !_face.terms.trimmed().isEmpty())
        description << _face.terms.simplified();
    setAccessibleDescription(description.join(QStringLiteral(", ")));
}

bool AgreementCard::isWide() const
{
    return _wideAt(width());
}

int AgreementCard::_arrangement(bool wide) const
{
    if (wide)
        return 1;
    return isNarrowWindow() ? 0 : 2;
}

bool AgreementCard::isNarrowWindow() const
{
    return window()->width() < breakpoint;
}

// The window's width decides, as for the screen around the card; a card too narrow to hold its
// actions beside the names still wraps them, so that nothing overlaps.
bool AgreementCard::_wideAt(int width) const
{
    return !isNarrowWindow() && width >= _parts.actionsWidth + minimumHeadWidth;
}

int AgreementCard::heightForWidth(int width) const
{
    return _placesFor(width).height;
}

// The sizes of the parts that do not depend on the width, measured once per record: the
// buttons' and labels' own measuring is what a layout pass must not repeat.
void AgreementCard::_measureParts()
{
    const Metrics &m = metrics();
    Parts parts;
    parts.actions << StatusBadge::sizeFor(_face.status);
    parts.widestAction = parts.actions.first().width();
    for (CardButton *button : _buttons()) {
        const CardButton::Size size = button->keptSize();
        parts.actions << size.hint;
        parts.widestAction = qMax(parts.widestAction, size.minimum.width());
    }
    parts.actionsWidth = -actionGap;
    for (const QSize &size : std::as_const(parts.actions)) {
        parts.actionsWidth += size.width() + actionGap;
        parts.actionsHeight = qMax(parts.actionsHeight, size.height());
    }
    for (int i = 0; i < factCount; ++i)
        parts.values[i] = labelSize(m.values[i], _face.facts[i].value);
    for (const QString &chip : _face.chips)
        parts.chipTexts << labelSize(m.chip, chip);
    if (_face.showsTerms) {
        const QFontMetrics fm(m.terms);
        parts.termsHintWidth = qMin(fm.horizontalAdvance(_face.terms) + 2, 420);
        parts.termsHintLines = qMax<int>(1,
            int(ClampedLabel::linesOf(_face.terms, m.terms, termsLines, parts.termsHintWidth)
                    .size()));
    }
    _parts = parts;
    _places.fill(Places());
    _hints.fill(QSize());
    _minimumWidths.fill(-1);
}

QSize AgreementCard::_chipSize(int index) const
{
    const QSize text = _parts.chipTexts.at(index);
    return { chipPadding.left() + chipIcon + chipIconGap + text.width() + chipPadding.right(),
        chipPadding.top() + qMax(chipIcon, text.height()) + chipPadding.bottom() };
}

// What a column of labels and flows would ask for: every flow on one line, the terms at most 420
// pixels wide, the actions where the card's width puts them.
QSize AgreementCard::_columnHint() const
{
    const bool wide = _wideAt(width());
    QSize &hint = _hints[_arrangement(wide)];
    if (hint.isValid())
        return hint;
    const Metrics &m = metrics();
    const int names = qMax(tileSize, m.titleHeight + nameGap + m.subtitleHeight);
    int height = names;
    int width = tileSize + headGap;
    if (wide) {
        height = qMax(names, _parts.actionsHeight);
        width += headGap + _parts.actionsWidth;
    } else {
        // The actions wrapped at the card's width, as tall as their lines there.
        const Places &places = _placesFor(this->width());
        int top = QWIDGETSIZE_MAX;
        int bottom = 0;
        QList<QRect> actions { places.badge };
        actions << places.buttons;
        for (const QRect &box : std::as_const(actions)) {
            top = qMin(top, box.top());
            bottom = qMax(bottom, box.bottom() + 1);
        }
        height += actionsGap + qMax(_parts.actionsHeight, bottom - top);
        width = qMax(width, _parts.actionsWidth);
    }
    height += columnGap + 1 + columnGap;

    const int factGap = isNarrowWindow() ? narrowFactGap : wideFactGap;
    int factsWidth = 0;
    int factsHeight = 0;
    for (int i = 0; i < factCount; ++i) {
        factsWidth += qMax(m.captionWidths[i], _parts.values[i].width()) + factGap;
        factsHeight = qMax(factsHeight, m.captionHeight + captionGap + _parts.values[i].height());
    }
    width = qMax(width, factsWidth);
    height += factsHeight;

    if (!_face.chips.isEmpty()) {
        int chipsWidth = -chipGap;
        int chipsHeight = 0;
        for (int i = 0; i < _face.chips.size(); ++i) {
            const QSize chip = _chipSize(i);
            chipsWidth += chip.width() + chipGap;
            chipsHeight = qMax(chipsHeight, chip.height());
        }
        width = qMax(width, chipsWidth);
        height += columnGap + chipsHeight;
    }
    if (_face.showsTerms) {
        const int textHeight = _parts.termsHintLines * QFontMetrics(m.terms).lineSpacing();
        width = qMax(width,
            termsPadding.left() + termsIcon + termsIconGap + _parts.termsHintWidth
                + termsPadding.right());
        height
            += columnGap + termsPadding.top() + qMax(termsIcon, textHeight) + termsPadding.bottom();
    }
    const QMargins margins = contentLayout()->contentsMargins();
    hint = QSize(
        width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
    return hint;
}

QSize AgreementCard::sizeHint() const
{
    return { _columnHint().width(), heightForWidth(width()) };
}

// As narrow as the widest button, fact or chip (beside the tile and names while wide), and as
// high as the card is at its width.
QSize AgreementCard::minimumSizeHint() const
{
    const bool wide = _wideAt(width());
    int &minimum = _minimumWidths[_arrangement(wide)];
    if (minimum >= 0)
        return { minimum, heightForWidth(width()) };
    const Metrics &m = metrics();
    int widest = wide ? tileSize + headGap + m.namesMinimum + headGap + _parts.widestAction
                      : qMax(tileSize + headGap + m.namesMinimum, _parts.widestAction);
    const int factGap = isNarrowWindow() ? narrowFactGap : wideFactGap;
    for (int i = 0; i < factCount; ++i)
        widest = qMax(widest, qMax(m.captionWidths[i], _parts.values[i].width()) + factGap);
    for (int i = 0; i < _face.chips.size(); ++i)
        widest = qMax(widest, _chipSize(i).width());
    const QMargins margins = contentLayout()->contentsMargins();
    minimum = widest + margins.left() + margins.right();
    return { minimum, heightForWidth(width()) };
}

// A layout pass asks at a few widths (the row's, the list's with and without its scroll bar),
// so the last few are kept.
const AgreementCard::Places &AgreementCard::_placesFor(int width) const
{
    const bool narrowWindow = isNarrowWindow();
    for (const Places &places : _places) {
        if (places.width == width && places.narrowWindow == narrowWindow)
            return places;
    }
    Places &oldest = _places[_nextPlaces];
    _nextPlaces = (_nextPlaces + 1) % int(_places.size());
    oldest = _measure(width);
    return oldest;
}

// The places the column of labels, flows and boxes would give at this width.
AgreementCard::Places AgreementCard::_measure(int width) const
{
    const Metrics &m = metrics();
    const QMargins margins = contentLayout()->contentsMargins();
    const int inner = qMax(0, width - margins.left() - margins.right());
    const int left = margins.left();
    const int top = margins.top();
    Places places;
    places.width = width;

    // The badge and the buttons, on one line as far as the width goes.
    QList<QRect> actions;
    for (const QSize &size : _parts.actions)
        actions << QRect(QPoint(), size);
    const int actionsWidth = _parts.actionsWidth;
    const int actionsHeight = _parts.actionsHeight;
    places.wide = _wideAt(width);
    places.narrowWindow = isNarrowWindow();

    const int names = m.titleHeight + nameGap + m.subtitleHeight;
    const int namesLeft = left + tileSize + headGap;
    int headHeight = 0;
    int namesWidth = 0;
    if (places.wide) {
        headHeight = qMax(qMax(tileSize, names), actionsHeight);
        namesWidth = inner - tileSize - headGap - headGap - actionsWidth;
        flow(actions, left + inner - actionsWidth, top, actionsWidth, actionGap, actionGap);
    } else {
        headHeight = qMax(tileSize, names);
        namesWidth = inner - tileSize - headGap;
    }
    places.tile = QRect(left, top, tileSize, tileSize);
    const auto [titleHeight, subtitleHeight]
        = share(headHeight, nameGap, m.titleHeight, m.subtitleHeight);
    places.title.rect = QRect(namesLeft, top, qMax(0, namesWidth), titleHeight);
    places.subtitle.rect
        = QRect(namesLeft, top + titleHeight + nameGap, qMax(0, namesWidth), subtitleHeight);
    int y = top + headHeight;
    if (!places.wide) {
        y += actionsGap;
        y += flow(actions, left, y, inner, actionGap, actionGap);
    }
    places.badge = actions.takeFirst();
    places.buttons = actions;

    y += columnGap;
    places.divider = QRect(left, y, inner, 1);
    y += 1 + columnGap;

    // The facts: each caption over its value, the gap after each a margin of its own.
    const int factGap = places.narrowWindow ? narrowFactGap : wideFactGap;
    QList<QRect> facts;
    const std::array<QSize, factCount> &values = _parts.values;
    for (int i = 0; i < factCount; ++i) {
        const int w = qMax(m.captionWidths[i], values[i].width());
        facts << QRect(0, 0, w + factGap, m.captionHeight + captionGap + values[i].height());
    }
    y += flow(facts, left, y, inner, 0, factLineGap);
    for (int i = 0; i < factCount; ++i) {
        const QRect &box = facts[i];
        const int w = qMax(0, box.width() - factGap);
        places.captions << Text { QRect(box.left(), box.top(), w, m.captionHeight), QString() };
        places.values << Text { QRect(box.left(), box.top() + m.captionHeight + captionGap, w,
                                    values[i].height()),
            QString() };
    }

    if (!_face.chips.isEmpty()) {
        y += columnGap;
        const QList<QSize> &texts = _parts.chipTexts;
        for (int i = 0; i < texts.size(); ++i)
            places.chips << QRect(QPoint(), _chipSize(i));
        y += flow(places.chips, left, y, inner, chipGap, chipGap);
        for (int i = 0; i < places.chips.size(); ++i) {
            const QRect &box = places.chips[i];
            const int x = box.left() + chipPadding.left();
            const int contentTop = box.top() + chipPadding.top();
            const int content = box.height() - chipPadding.top() - chipPadding.bottom();
            places.chipIcons << QRect(x, contentTop + (content - chipIcon) / 2, chipIcon, chipIcon);
            // The text fills the line's height, centred in it as a label of the row is.
            places.chipTexts << QRect(
                x + chipIcon + chipIconGap, contentTop, texts[i].width(), content);
        }
    }

    if (_face.showsTerms) {
        y += columnGap;
        const int textLeft = left + termsPadding.left() + termsIcon + termsIconGap;
        const int textWidth = qMax(0, left + inner - termsPadding.right() - textLeft);
        const QStringList lines
            = ClampedLabel::linesOf(_face.terms, m.terms, termsLines, textWidth);
        const QFontMetrics fm(m.terms);
        const int textHeight = int(qMax<qsizetype>(1, lines.size())) * fm.lineSpacing();
        const int content = qMax(termsIcon, textHeight);
        places.termsBox
            = QRect(left, y, inner, termsPadding.top() + content + termsPadding.bottom());
        places.termsIcon
            = QRect(left + termsPadding.left(), y + termsPadding.top(), termsIcon, termsIcon);
        int lineTop = y + termsPadding.top();
        for (const QString &line : lines) {
            places.termsLines << Text { QRect(textLeft, lineTop, textWidth, fm.height()), line };
            lineTop += fm.lineSpacing();
        }
        y += places.termsBox.height();
    }
    places.height = y + margins.bottom();

    return places;
}

void AgreementCard::resizeEvent(QResizeEvent *event)
{
    AppCard::resizeEvent(event);
    // A new width may need another height: the layout asks again.
    if (event->size().width() != event->oldSize().width()
        && heightForWidth(event->size().width()) != event->size().height())
        updateGeometry();
    _applyPlaces();
}

void AgreementCard::_applyPlaces()
{
    const Places &places = _placesFor(width());
    if (places.wide != _shownWide) {
        // The hints follow the arrangement; the column keeps them until told.
        _shownWide = places.wide;
        contentLayout()->invalidate();
    }
    const QList<CardButton *> buttons = _buttons();
    for (int i = 0; i < buttons.size() && i < places.buttons.size(); ++i)
        buttons[i]->setGeometry(places.buttons[i]);
}

void AgreementCard::paintEvent(QPaintEvent *event)
{
    AppCard::paintEvent(event);
    const Places &places = _placesFor(width());
    const Metrics &m = metrics();
    const ThemeData &theme = ThemeController::current();
    QPainter p(this);

    // The tile: a round tint of the brand accent behind the document icon.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::withAlpha(theme.roles.brandAccent, theme.isDark() ? 0.22 : 0.12));
    p.drawRoundedRect(QRectF(places.tile), tileSize / 2.0, tileSize / 2.0);
    p.restore();
    const QColor accent = ThemedLabel::colorFor(TextRole::accent);
    drawIcon(p, places.tile, tileIcon, accent, QStringLiteral("description"));

    const int line = int(textFlags) | Qt::TextSingleLine;
    // Cut where shown: a card that is made and never scrolled to shapes neither name.
    if (!places.namesCut) {
        places.title.shown = elided(m.title, _face.title, places.title.rect.width());
        places.subtitle.shown = elided(m.subtitle, _face.subtitle, places.subtitle.rect.width());
        places.namesCut = true;
    }
    drawText(p, places.title.rect, m.title, titleStyle().color, places.title.shown, line);
    drawText(
        p, places.subtitle.rect, m.subtitle, subtitleStyle().color, places.subtitle.shown, line);
    StatusBadge::paint(p, places.badge, _face.status);
    p.fillRect(places.divider, theme.divider);

    const QColor caption = captionStyle().color;
    const QColor value = ThemedLabel::colorFor(TextRole::text);
    for (int i = 0; i < places.captions.size(); ++i) {
        drawText(p, places.captions[i].rect, m.caption, caption, _face.facts[i].caption);
        drawText(p, places.values[i].rect, m.values[i], value, _face.facts[i].value);
    }

    if (!places.chips.isEmpty()) {
        const TintBox::Colors chipColours = tintOf(TextRole::accent)();
        const QColor text = chipStyle().color;
        for (int i = 0; i < places.chips.size(); ++i) {
            drawBox(p, places.chips[i], chipColours);
            drawIcon(p, places.chipIcons[i], chipIcon, accent, QStringLiteral("room_service"));
            drawText(p, places.chipTexts[i], m.chip, text, _face.chips[i]);
        }
    }

    if (_face.showsTerms) {
        drawBox(p, places.termsBox, tintOf(TextRole::muted)());
        const QColor muted = termsStyle().color;
        drawIcon(p, places.termsIcon, termsIcon, muted, QStringLiteral("gavel"));
        for (const Text &text : places.termsLines)
            drawText(
                p, text.rect, m.terms, muted, text.shown, int(Qt::AlignLeft) | Qt::TextSingleLine);
    }
}
