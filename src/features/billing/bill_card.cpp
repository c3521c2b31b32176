#include "features/billing/bill_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/utils/app_date_utils.h"
#include "core/utils/currency_formatter.h"
#include "domain/services/money_math.h"
#include "features/billing/bill_actions.h"
#include "features/billing/billing_view_model.h"
#include "features/billing/widgets/billing_widgets.h"
#include "shared/components/card_button.h"
#include "shared/components/card_measure.h"
#include "shared/components/card_text.h"
#include "shared/components/menu_placement.h"
#include "shared/components/themed_label.h"
#include "shared/context/app_context.h"
#include "shared/theme/theme_controller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int tileSize = 40;
constexpr int tileIcon = 22;
constexpr int tileRadius = 10;
constexpr int headGap = 12; // between the tile and the names
constexpr int nameGap = 3; // between the title and the subtitle
constexpr int wideTopGap = 12; // between the header and the actions beside it
constexpr int narrowTopGap = 10; // and under it
constexpr int actionGap = 6; // between the badge and the buttons, and their lines
constexpr int columnGap = 12; // between the top, the divider, the amounts and the strips
constexpr int wideAmountGap = 28;
constexpr int narrowAmountGap = 14;
constexpr int amountLineGap = 10;
constexpr int captionGap = 3; // between an amount's caption and its value
constexpr QMargins stripPadding(12, 8, 12, 8);
constexpr int stripIcon = 18;
constexpr int stripGap = 10; // between a strip's icon and its text
constexpr int stripRadius = 10;
constexpr int wideMeterGap = 12; // between the two meter lines side by side
constexpr int narrowMeterGap = 2; // and one under the other
constexpr auto lineFlags = CardText::flags;

QFont valueFont(int kind)
{
    const QColor any;
    if (kind == 0)
        return AppTypography::financialNumber(any, 700, 15).font();
    if (kind == 1)
        return AppTypography::financialNumber(any, 600, 15).font();
    return AppTypography::labelLarge(any).font();
}

// The fonts of the painted texts, made once: they never change at run time (the colours follow
// the theme).
struct Metrics
{
    QFont subtitle = AppTypography::labelSmall(QColor()).font();
    QFont caption = AppTypography::labelSmall(QColor()).font();
    std::array<QFont, 3> values { valueFont(0), valueFont(1), valueFont(2) };
    QFont strip = AppTypography::labelMedium(QColor()).font();
    // Elided labels ask for their font's height, whatever a fallback glyph needs.
    int titleHeight = QFontMetrics(AppTypography::titleSmall(QColor()).font()).height();
    int subtitleHeight = QFontMetrics(subtitle).height();
    int paymentsHeight = QFontMetrics(strip).height();
};

const Metrics &metrics()
{
    static const Metrics made;
    return made;
}

void drawBox(QPainter &p, const QRect &rect, const QColor &fill, const QColor &border = {})
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(border.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), stripRadius, stripRadius);
    p.restore();
}

void drawIcon(QPainter &p, const QRect &rect, int size, const QColor &colour, const QString &name)
{
    p.setFont(AppIcons::font(size));
    p.setPen(colour);
    CardText::drawText(p, rect, Qt::AlignCenter, AppIcons::glyph(name));
}

void drawLine(
    QPainter &p, const QRect &rect, const QFont &font, const QColor &colour, const QString &text)
{
    p.setFont(font);
    p.setPen(colour);
    CardText::drawText(p, rect, int(lineFlags), text);
}

// Lines of boxes that wrap when `width` runs out, as FlowLayout lays out its items: each line
// to the left or the right, each box centred in the height of its line and at most `width` wide.
// Returns the height of the lines.
int flow(QList<QRect> &boxes, int left, int top, int width, int gap, int lineGap, bool right)
{
    QList<QPair<int, int>> lines; // first and past-the-last box
    int first = 0;
    int used = 0;
    for (int i = 0; i < boxes.size(); ++i) {
        const int w = boxes[i].width();
        const int next = i == first ? w : used + gap + w;
        if (i > first && next > width) {
            lines.append({ first, i });
            first = i;
            used = w;
        } else {
            used = next;
        }
    }
    if (first < boxes.size())
        lines.append({ first, int(boxes.size()) });
    int y = top;
    for (int l = 0; l < lines.size(); ++l) {
        const auto [from, to] = lines[l];
        int lineWidth = gap * (to - from - 1);
        int lineHeight = 0;
        for (int i = from; i < to; ++i) {
            lineWidth += boxes[i].width();
            lineHeight = qMax(lineHeight, boxes[i].height());
        }
        int x = left + (right ? qMax(0, width - lineWidth) : 0);
        for (int i = from; i < to; ++i) {
            QRect &box = boxes[i];
            const QSize size = box.size();
            box = QRect(QPoint(x, y + (lineHeight - size.height()) / 2),
                QSize(qMin(size.width(), width), size.height()));
            x += size.width() + gap;
        }
        y += lineHeight;
        if (l + 1 < lines.size())
            y += lineGap;
    }
    return y - top;
}

// The header: the tile and the names, a click on it opens the details.
class TapArea final : public QWidget
{
public:
    explicit TapArea(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// The meter readings in their tinted strip: the icon, the range and what was consumed, beside
// each other or one under the other.
class MeterStrip final : public QWidget
{
public:
    struct Face
    {
        QString icon {};
        QColor tone {};
        QString range {};
        QString consumed {};
        QRect iconRect {};
        QRect rangeRect {};
        QRect consumedRect {};
    };

    explicit MeterStrip(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"billMeterStrip"_s);
    }

    void setFace(Face face)
    {
        _face = std::move(face);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        drawBox(p, rect(), AppColors::withAlpha(_face.tone, 0.08),
            AppColors::withAlpha(_face.tone, 0.3));
        drawIcon(p, _face.iconRect, stripIcon, _face.tone, _face.icon);
        const QColor text = ThemedLabel::colorFor(TextRole::text);
        drawLine(p, _face.rangeRect, metrics().strip, text, _face.range);
        drawLine(p, _face.consumedRect, metrics().strip, text, _face.consumed);
    }

private:
    Face _face;
};

// A part the card no longer shows: out of it at once, deleted once whatever event is running has
// ended (a click on it may have led here).
template<typename Part> void drop(Part *&part)
{
    if (!part)
        return;
    part->hide();
    part->setParent(nullptr);
    part->deleteLater();
    part = nullptr;
}

// The title: a label with the bill's name, drawn from the kept shaping of its line.
class TitleLabel final : public ThemedLabel
{
public:
    TitleLabel(const QString &text, QWidget *parent)
        : ThemedLabel(text, &AppTypography::titleSmall, TextRole::text, parent)
    {
        setElide(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(resolvedColor());
        const QRect r = contentsRect();
        CardText::drawText(p, r, int(alignment()) | Qt::TextSingleLine,
            CardText::elided(font(), text(), r.width()));
    }
};

CardButton *iconButton(const QString &icon, const QString &tip, const char *name)
{
    auto *button = new CardButton(AppButton::Variant::text, QString(), icon);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setObjectName(QString::fromLatin1(name));
    button->setCompact(true);
    return button;
}

} // namespace

BillCard::BillCard(AppContext &context, Params params, QWidget *parent)
    : AppCard(parent)
    , _context(context)
    , _params(std::move(params))
    , _face(_faceOf(_params))
{
    setObjectName(u"billCard"_s);
    setProperty("billId", _params.bill.id);
    _header = new TapArea([this] { runMenuEntry(u"view"_s); }, this);
    _header->setObjectName(u"billCardHeader"_s);
    _title = new TitleLabel(_face.title, _header);
    _title->setObjectName(u"billCardTitle"_s);
    _view = iconButton(u"visibility"_s, u"View Bill Details & Status"_s, "billViewButton");
    _view->setParent(this);
    connect(_view, &QPushButton::clicked, this, [this] { runMenuEntry(u"view"_s); });
    _print = iconButton(u"print"_s, u"Print Bill / Invoice"_s, "billPrintButton");
    _print->setParent(this);
    connect(_print, &QPushButton::clicked, this, &BillCard::_printInvoice);
    _makeParts();
    _measureParts();
    _describe();
    contentLayout()->addItem(new CardMeasure(*this));
}

void BillCard::setParams(Params params)
{
    const QSize oldHint = sizeHint();
    const int oldHeight = heightForWidth(width());
    // The menu offered the actions of the bill as it was; it goes once whatever event is running
    // has ended.
    if (_menu) {
        _menu->close();
        _menu->deleteLater();
        _menu = nullptr;
    }
    _params = std::move(params);
    _face = _faceOf(_params);
    setProperty("billId", _params.bill.id);
    _title->setText(_face.title);
    _makeParts();
    _measureParts();
    _describe();
    if (heightForWidth(width()) != oldHeight || sizeHint() != oldHint) {
        // The column keeps what it worked out until told.
        contentLayout()->invalidate();
        updateGeometry();
    }
    _applyPlaces();
    update();
}

BillCard::Face BillCard::_faceOf(const Params &params)
{
    const Bill &bill = params.bill;
    Face face;
    face.look = BillTexts::typeLook(bill.billingType);
    face.title = BillTexts::cardTitle(bill);
    face.subtitle = BillTexts::cardSubtitle(bill);
    face.status = StatusBadge::billStatusSpec(bill.status);
    face.offersEdit = BillTexts::offersEdit(bill);
    face.offersPayment = BillTexts::offersPayment(bill);
    const bool owed = MoneyMath::isPositive(bill.remainingAmount);
    face.late = BillTexts::isLate(bill);
    face.facts = {
        { u"Total Bill"_s, CurrencyFormatter::format(bill.totalAmount), 0, QColor() },
        { u"Paid Amount"_s, CurrencyFormatter::format(bill.paidAmount), 1,
            BillingWidgets::settledGreen },
        { u"Remaining Due"_s, CurrencyFormatter::format(bill.remainingAmount), 1,
            owed ? BillingWidgets::owedRed : BillingWidgets::settledGreen },
        { u"Due Date"_s, AppDateUtils::formatDate(bill.dueDate), 2,
            face.late ? BillingWidgets::owedRed : QColor() },
    };
    if (const std::optional<QString> consumption = BillTexts::meterConsumption(bill))
        face.facts.append({ u"Meter Consumption"_s, *consumption, 2, QColor() });
    face.meter = BillTexts::showsMeter(bill);
    if (face.meter) {
        face.electricity = bill.billingType == BillingType::electricity;
        face.meterIcon = BillTexts::meterIcon(bill.billingType);
        face.meterRange = BillTexts::meterRange(bill);
        face.meterConsumed = BillTexts::meterConsumed(bill);
    }
    if (bill.notes && !bill.notes->trimmed().isEmpty())
        face.notes = bill.notes->trimmed();
    if (!params.payments.isEmpty())
        face.payments = BillTexts::paymentsSummary(params.payments);
    return face;
}

// The widgets of what the bill shows now: the buttons it offers, the meter strip and the notes.
void BillCard::_makeParts()
{
    _makeButtons();
    if (_face.meter && !_meter) {
        _meter = new MeterStrip(this);
        if (isVisible())
            _meter->show();
    } else if (!_face.meter) {
        drop(_meter);
    }
    if (_face.notes && !_notes) {
        _notes = new ThemedLabel(*_face.notes, &AppTypography::bodySmall, TextRole::muted, this);
        _notes->setObjectName(u"billNotes"_s);
        _notes->setWordWrap(true);
        if (isVisible())
            _notes->show();
    } else if (_face.notes) {
        _notes->setText(*_face.notes);
    } else {
        drop(_notes);
    }
}

// "View" and "Print" always, "Edit" while the bill can be edited, "Record Payment" while it takes
// payments, and the menu; in that order for the keyboard too.
void BillCard::_makeButtons()
{
    const bool changed = bool(_edit) != _face.offersEdit || bool(_pay) != _face.offersPayment;
    if (_face.offersEdit && !_edit) {
        _edit = iconButton(u"edit"_s, u"Edit Bill & Readings"_s, "billEditButton");
        _edit->setParent(this);
        connect(_edit, &QPushButton::clicked, this, [this] { runMenuEntry(u"edit"_s); });
    } else if (!_face.offersEdit) {
        drop(_edit);
    }
    if (_face.offersPayment && !_pay) {
        _pay = new CardButton(AppButton::Variant::filled, u"Record Payment"_s, u"payment"_s, this);
        _pay->setObjectName(u"billPayButton"_s);
        _pay->setCompact(true);
        connect(_pay, &QPushButton::clicked, this,
            [this] { BillActions::recordPayment(_params.page, _context, _params.bill); });
    } else if (!_face.offersPayment) {
        drop(_pay);
    }
    if (!_more) {
        _more = iconButton(u"more_vert"_s, u"More actions"_s, "billMenuButton");
        _more->setParent(this);
        connect(_more, &QPushButton::clicked, this, [this] { _openMenu(_more); });
    } else if (changed) {
        const QList<CardButton *> buttons = _buttons();
        for (int i = 1; i < buttons.size(); ++i)
            QWidget::setTabOrder(buttons[i - 1], buttons[i]);
    }
    if (isVisible()) {
        for (CardButton *button : _buttons())
            button->show();
    }
}

QList<CardButton *> BillCard::_buttons() const
{
    QList<CardButton *> buttons { _view, _print };
    if (_edit)
        buttons << _edit;
    if (_pay)
        buttons << _pay;
    buttons << _more;
    return buttons;
}

void BillCard::_describe()
{
    setAccessibleName(_face.title);
    QStringList description { _face.subtitle, _face.status.label };
    for (const Fact &fact : _face.facts)
        description << fact.caption + u' ' + fact.value;
    if (_face.meter)
        description << _face.meterRange << _face.meterConsumed;
    if (_face.notes)
        description << _face.notes->simplified();
    if (_face.payments)
        description << *_face.payments;
    setAccessibleDescription(description.join(u", "_s));
}

// The sizes of the parts that do not depend on the width, measured once per bill.
void BillCard::_measureParts()
{
    const Metrics &m = metrics();
    Parts parts;
    parts.badge = StatusBadge::sizeFor(_face.status);
    parts.actionsWidth = parts.badge.width();
    parts.widestAction = parts.badge.width();
    for (CardButton *button : _buttons()) {
        const CardButton::Size size = button->keptSize();
        const QSize hint = size.hint.expandedTo(size.minimum);
        parts.buttons << hint;
        parts.actionsWidth += actionGap + hint.width();
        parts.widestAction = qMax(parts.widestAction, hint.width());
    }
    for (const Fact &fact : std::as_const(_face.facts)) {
        const QSize caption = CardText::textSize(m.caption, fact.caption);
        const QSize value = CardText::textSize(m.values[fact.font], fact.value);
        parts.captions << caption;
        parts.values << value;
        parts.facts << QSize(
            qMax(caption.width(), value.width()), caption.height() + captionGap + value.height());
    }
    if (_face.meter) {
        parts.meterRange = CardText::textSize(m.strip, _face.meterRange);
        parts.meterConsumed = CardText::textSize(m.strip, _face.meterConsumed);
    }
    _hintWidths(parts);
    _parts = parts;
    _places.fill(Places());
}

// What the column of rows and strips would ask for, every flow on one line (the notes and the
// payments line take the width they are given: they wrap or are cut); and as narrow as the tile
// beside the widest action, or the widest amount.
void BillCard::_hintWidths(Parts &parts) const
{
    const QMargins margins = contentLayout()->contentsMargins();
    const int header = tileSize + headGap;
    const int amountGap = _params.narrow ? narrowAmountGap : wideAmountGap;
    int width = _params.narrow ? qMax(header, parts.actionsWidth)
                               : header + wideTopGap + parts.actionsWidth;
    int widest = _params.narrow ? qMax(header, parts.widestAction)
                                : header + wideTopGap + parts.widestAction;
    int amounts = -amountGap;
    for (const QSize &fact : std::as_const(parts.facts)) {
        amounts += fact.width() + amountGap;
        widest = qMax(widest, fact.width());
    }
    width = qMax(width, amounts);
    const int stripText = stripPadding.left() + stripIcon + stripGap + stripPadding.right();
    if (_face.meter) {
        width = qMax(width,
            stripText
                + (_params.narrow
                        ? qMax(parts.meterRange.width(), parts.meterConsumed.width())
                        : parts.meterRange.width() + wideMeterGap + parts.meterConsumed.width()));
    }
    parts.hintWidth = width + margins.left() + margins.right();
    parts.minimumWidth = widest + margins.left() + margins.right();
}

int BillCard::heightForWidth(int width) const
{
    return _placesFor(width).height;
}

QSize BillCard::sizeHint() const
{
    return { _parts.hintWidth, heightForWidth(width()) };
}

QSize BillCard::minimumSizeHint() const
{
    return { _parts.minimumWidth, heightForWidth(width()) };
}

// A layout pass asks at a few widths (the row's, the list's with and without its scroll bar),
// so the last few are kept.
const BillCard::Places &BillCard::_placesFor(int width) const
{
    for (const Places &places : _places) {
        if (places.width == width)
            return places;
    }
    Places &oldest = _places[_nextPlaces];
    _nextPlaces = (_nextPlaces + 1) % int(_places.size());
    oldest = _measure(width);
    return oldest;
}

int BillCard::_notesHeight(int width) const
{
    return _notes ? _notes->heightForWidth(width) : 0;
}

// The places the column of the header and actions, the divider, the amounts and the strips would
// give at this width.
BillCard::Places BillCard::_measure(int width) const
{
    const Metrics &m = metrics();
    const QMargins margins = contentLayout()->contentsMargins();
    const int inner = qMax(0, width - margins.left() - margins.right());
    const int left = margins.left();
    Places places;
    places.width = width;
    int y = margins.top();

    // The header (the tile and the names) and the badge with the buttons: beside it, as wide as
    // they ask while the header keeps the tile; narrow, under it and wrapping.
    QList<QRect> actions { QRect(QPoint(), _parts.badge) };
    for (const QSize &button : _parts.buttons)
        actions << QRect(QPoint(), button);
    const int names = m.titleHeight + nameGap + m.subtitleHeight;
    const int headerHeight = qMax(tileSize, names);
    const int least = tileSize + headGap;
    int rowHeight = 0;
    if (_params.narrow) {
        places.header = QRect(left, y, inner, headerHeight);
        const int actionsTop = y + headerHeight + narrowTopGap;
        rowHeight = headerHeight + narrowTopGap
            + flow(actions, left, actionsTop, inner, actionGap, actionGap, false);
    } else {
        const int actionsWidth = qMax(_parts.widestAction,
            inner - wideTopGap - least >= _parts.actionsWidth ? _parts.actionsWidth
                                                              : inner - wideTopGap - least);
        const int headerWidth = qMax(least, inner - wideTopGap - actionsWidth);
        const int actionsLeft = left + headerWidth + wideTopGap;
        rowHeight = qMax(
            headerHeight, flow(actions, actionsLeft, y, actionsWidth, actionGap, actionGap, true));
        places.header = QRect(left, y, headerWidth, rowHeight);
    }
    places.badge = actions.takeFirst();
    places.buttons = actions;
    places.tile = QRect(places.header.topLeft(), QSize(tileSize, tileSize));
    const int namesWidth = qMax(0, places.header.width() - least);
    const auto [titleHeight, subtitleHeight]
        = CardText::share(places.header.height(), nameGap, m.titleHeight, m.subtitleHeight);
    places.title = QRect(least, 0, namesWidth, titleHeight);
    places.subtitle = QRect(places.header.left() + least,
        places.header.top() + titleHeight + nameGap, namesWidth, subtitleHeight);
    y += rowHeight + columnGap;
    places.divider = QRect(left, y, inner, 1);
    y += 1 + columnGap;

    // The amounts: each caption over its value, wrapping.
    QList<QRect> facts;
    for (const QSize &fact : _parts.facts)
        facts << QRect(QPoint(), fact);
    y += flow(facts, left, y, inner, _params.narrow ? narrowAmountGap : wideAmountGap,
        amountLineGap, false);
    for (int i = 0; i < facts.size(); ++i) {
        const QRect &box = facts[i];
        const int captionHeight = _parts.captions[i].height();
        places.captions << QRect(box.left(), box.top(), box.width(), captionHeight);
        places.values << QRect(box.left(), box.top() + captionHeight + captionGap, box.width(),
            _parts.values[i].height());
    }

    // The strips: a tinted box with an icon before its text.
    const int textLeft = stripPadding.left() + stripIcon + stripGap;
    const int textWidth = qMax(0, inner - textLeft - stripPadding.right());
    const auto strip = [&](int content) {
        y += columnGap;
        const QRect box(left, y, inner, stripPadding.top() + content + stripPadding.bottom());
        y += box.height();
        return box;
    };
    if (_face.meter) {
        const QSize range = _parts.meterRange;
        const QSize consumed = _parts.meterConsumed;
        const int texts = _params.narrow ? range.height() + narrowMeterGap + consumed.height()
                                         : qMax(range.height(), consumed.height());
        const int content = qMax(stripIcon, texts);
        places.meter = strip(content);
    }
    if (_face.notes) {
        const int content = qMax(stripIcon, _notesHeight(textWidth));
        places.notesBox = strip(content);
        places.notesIcon = QRect(places.notesBox.left() + stripPadding.left(),
            places.notesBox.top() + stripPadding.top(), stripIcon, stripIcon);
        places.notes = QRect(places.notesBox.left() + textLeft,
            places.notesBox.top() + stripPadding.top(), textWidth, content);
    }
    if (_face.payments) {
        const int content = qMax(stripIcon, m.paymentsHeight);
        places.paymentsBox = strip(content);
        const int top = places.paymentsBox.top() + stripPadding.top();
        places.paymentsIcon = QRect(places.paymentsBox.left() + stripPadding.left(),
            top + (content - stripIcon) / 2, stripIcon, stripIcon);
        places.payments = QRect(places.paymentsBox.left() + textLeft, top, textWidth, content);
    }
    places.height = y + margins.bottom();
    return places;
}

void BillCard::resizeEvent(QResizeEvent *event)
{
    AppCard::resizeEvent(event);
    // A new width may need another height: the layout asks again.
    if (event->size().width() != event->oldSize().width()
        && heightForWidth(event->size().width()) != event->size().height())
        updateGeometry();
    _applyPlaces();
}

void BillCard::_applyPlaces()
{
    const Places &places = _placesFor(width());
    _header->setGeometry(places.header);
    _title->setGeometry(places.title);
    const QList<CardButton *> buttons = _buttons();
    for (int i = 0; i < buttons.size() && i < places.buttons.size(); ++i)
        buttons[i]->setGeometry(places.buttons[i]);
    if (_meter) {
        const QRect box = places.meter;
        const int textLeft = stripPadding.left() + stripIcon + stripGap;
        const int textWidth = qMax(0, box.width() - textLeft - stripPadding.right());
        const int content = box.height() - stripPadding.top() - stripPadding.bottom();
        MeterStrip::Face face { .icon = _face.meterIcon,
            .tone = _face.electricity ? BillingWidgets::meterAmber : BillingWidgets::brandBlue,
            .range = _face.meterRange,
            .consumed = _face.meterConsumed,
            .iconRect = QRect(stripPadding.left(), stripPadding.top() + (content - stripIcon) / 2,
                stripIcon, stripIcon) };
        if (_params.narrow) {
            const int rangeHeight = _parts.meterRange.height();
            face.rangeRect = QRect(textLeft, stripPadding.top(), textWidth, rangeHeight);
            face.consumedRect = QRect(textLeft, stripPadding.top() + rangeHeight + narrowMeterGap,
                textWidth, _parts.meterConsumed.height());
        } else {
            const int rangeWidth = _parts.meterRange.width();
            face.rangeRect = QRect(textLeft, stripPadding.top(), rangeWidth, content);
            face.consumedRect = QRect(textLeft + rangeWidth + wideMeterGap, stripPadding.top(),
                qMax(0, textWidth - rangeWidth - wideMeterGap), content);
        }
        _meter->setGeometry(box);
        static_cast<MeterStrip *>(_meter)->setFace(std::move(face));
    }
    if (_notes)
        _notes->setGeometry(places.notes);
}

void BillCard::paintEvent(QPaintEvent *event)
{
    AppCard::paintEvent(event);
    const Places &places = _placesFor(width());
    const Metrics &m = metrics();
    const ThemeData &theme = ThemeController::current();
    // Cut where shown: a card that is made and never scrolled to shapes none of its lines.
    if (!places.shownCut) {
        places.subtitleShown
            = CardText::elided(m.subtitle, _face.subtitle, places.subtitle.width());
        if (_face.payments)
            places.paymentsShown
                = CardText::elided(m.strip, *_face.payments, places.payments.width());
        places.shownCut = true;
    }
    QPainter p(this);

    // The tile: the type's icon on its tint.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_face.look.tint);
    p.drawRoundedRect(QRectF(places.tile).adjusted(0.5, 0.5, -0.5, -0.5), tileRadius, tileRadius);
    p.restore();
    const int iconInset = (tileSize - tileIcon) / 2;
    drawIcon(p, places.tile.adjusted(iconInset, iconInset, -iconInset, -iconInset), tileIcon,
        _face.look.color, _face.look.icon);
    p.save();
    p.setFont(m.subtitle);
    p.setPen(ThemedLabel::colorFor(TextRole::muted));
    CardText::drawText(
        p, places.subtitle, int(lineFlags) | Qt::TextSingleLine, places.subtitleShown);
    p.restore();
    StatusBadge::paint(p, places.badge, _face.status);
    p.fillRect(places.divider, theme.divider);

    const QColor caption = ThemedLabel::colorFor(TextRole::muted);
    const QColor text = ThemedLabel::colorFor(TextRole::text);
    for (int i = 0; i < places.captions.size(); ++i) {
        const Fact &fact = _face.facts[i];
        drawLine(p, places.captions[i], m.caption, caption, fact.caption);
        drawLine(p, places.values[i], m.values[fact.font],
            fact.colour.isValid() ? fact.colour : text, fact.value);
    }

    if (_face.notes) {
        drawBox(p, places.notesBox, AppColors::withAlpha(theme.roles.mutedText, 0.08));
        drawIcon(
            p, places.notesIcon, stripIcon, ThemedLabel::colorFor(TextRole::muted), u"notes"_s);
    }
    if (_face.payments) {
        drawBox(p, places.paymentsBox, AppColors::withAlpha(BillingWidgets::settledGreen, 0.08));
        drawIcon(p, places.paymentsIcon, stripIcon, BillingWidgets::settledGreen, u"history"_s);
        p.setFont(m.strip);
        p.setPen(text);
        CardText::drawText(
            p, places.payments, int(lineFlags) | Qt::TextSingleLine, places.paymentsShown);
    }
}

QList<BillCard::MenuEntry> BillCard::menuEntries(const Bill &bill)
{
    QList<MenuEntry> entries { { u"view"_s, u"View Details"_s } };
    if (BillTexts::offersEdit(bill))
        entries.append({ u"edit"_s, u"Edit Bill / Readings"_s });
    entries.append({ u"waive"_s, u"Waive Charge"_s });
    entries.append({ u"cancel"_s, u"Cancel Bill"_s });
    return entries;
}

void BillCard::runMenuEntry(const QString &value)
{
    QWidget *page = _params.page;
    const Bill bill = _params.bill;
    if (value == u"view"_s)
        BillActions::openDetails(page, _context, _params.agreement, bill);
    else if (value == u"edit"_s)
        BillActions::edit(page, _context, bill);
    else if (value == u"waive"_s)
        BillActions::waive(page, _context, bill);
    else if (value == u"cancel"_s)
        BillActions::cancel(page, _context, bill);
}

void BillCard::_openMenu(CardButton *from)
{
    delete _menu;
    _menu = new QMenu(this);
    _menu->setObjectName(u"billMenu"_s);
    const QColor muted = ThemeController::roles().mutedText;
    static const QHash<QString, QString> icons { { u"view"_s, u"visibility"_s },
        { u"edit"_s, u"edit"_s }, { u"waive"_s, u"money_off"_s }, { u"cancel"_s, u"cancel"_s } };
    for (const MenuEntry &entry : menuEntries(_params.bill)) {
        const bool red = entry.value == u"cancel"_s;
        QAction *action = _menu->addAction(
            AppIcons::icon(icons.value(entry.value), red ? BillingWidgets::owedRed : muted),
            entry.text);
        action->setObjectName(entry.value);
        action->setData(entry.value);
        const QString value = entry.value;
        connect(action, &QAction::triggered, this, [this, value] { runMenuEntry(value); });
    }
    MenuPlacement::popup(_menu, from);
}

void BillCard::_printInvoice()
{
    // The payments as they stand now, not as the card was made.
    QList<Payment> payments
        = _context.model<BillingViewModel>().getPaymentsForBill(_params.bill.id);
    BillActions::printInvoice(_params.page, _params.bill, std::move(payments), _params.parties,
        u"Lease details missing for printing invoice."_s);
}
