#include "shared/components/stat_card.h"

#include "shared/components/card_text.h"
#include "shared/components/icon_tile.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPainter>

namespace {
constexpr int valueSize = 24;

TextStyle titleStyle()
{
    return AppTypography::labelLarge(ThemedLabel::colorFor(TextRole::muted));
}
TextStyle subtitleStyle()
{
    return AppTypography::bodySmall(ThemedLabel::colorFor(TextRole::muted));
}
TextStyle valueStyle(qreal size)
{
    return AppTypography::financialNumber(ThemeController::roles().text, 700, size);
}
} // namespace

// The place of one line of the card in its layout, sized as a one-line label of that text style
// is: as high as its face, as wide as it is given (it claims no width of its own).
class TextSlot final : public QLayoutItem
{
public:
    TextSlot(int height, bool fixed)
        : _height(height)
        , _fixed(fixed)
    { }
    QSize sizeHint() const override { return { 0, _height }; }
    QSize minimumSize() const override { return { 0, _height }; }
    QSize maximumSize() const override
    {
        return { QWIDGETSIZE_MAX, _fixed ? _height : QWIDGETSIZE_MAX };
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    void setGeometry(const QRect &rect) override { _rect = rect; }
    QRect geometry() const override { return _rect; }
    int height() const { return _height; }

private:
    int _height;
    bool _fixed;
    QRect _rect;
};

StatCard::StatCard(const Params &params, QWidget *parent)
    : AppCard({ .padding = { 18, 16, 18, 16 } }, parent)
    , _params(params)
    // Heights come from the faces alone, which no theme changes; the card repaints with it.
    , _titleSlot(new TextSlot(QFontMetrics(titleStyle().font()).height(), false))
    , _valueSlot(new TextSlot(QFontMetrics(valueStyle(valueSize).font()).height() + 2, true))
    , _subtitleSlot(new TextSlot(QFontMetrics(subtitleStyle().font()).height(), false))
{
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addItem(_titleSlot);
    top->setStretch(0, 1);
    top->addWidget(
        new IconTile(params.icon, params.color, 38, { .iconSize = 20, .radius = 10 }, this), 0,
        Qt::AlignTop);
    contentLayout()->addLayout(top);
    contentLayout()->addSpacing(2);
    contentLayout()->addItem(_valueSlot);
    contentLayout()->addItem(_subtitleSlot);
    contentLayout()->setSpacing(6);
    setAccessibleName(params.title);
    setAccessibleDescription(params.value + QLatin1Char(' ') + params.subtitle);
}

QString StatCard::title() const
{
    return _params.title;
}
QString StatCard::value() const
{
    return _params.value;
}
QString StatCard::subtitle() const
{
    return _params.subtitle;
}

qreal StatCard::valueFontSize() const
{
    const int width = _valueSlot->geometry().width();
    qreal size = valueSize;
    while (
        size > 8 && QFontMetricsF(valueStyle(size).font()).horizontalAdvance(_params.value) > width)
        size -= 0.5;
    return size;
}

void StatCard::paintEvent(QPaintEvent *event)
{
    AppCard::paintEvent(event);
    QPainter p(this);
    // The caption centred on the icon's row, and the explanation: each cut to its width with an
    // ellipsis, as an eliding label draws it.
    const auto elidedLine = [&p](const QRect &rect, const TextStyle &style, const QString &text) {
        const QFont font = style.font();
        p.setFont(font);
        p.setPen(style.color);
        CardText::drawText(p, rect, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
            CardText::elided(font, text, rect.width()));
    };
    const QRect row = _titleSlot->geometry();
    const int titleHeight = qMin(row.height(), _titleSlot->height());
    elidedLine(QRect(row.x(), row.y() + (row.height() - titleHeight) / 2, row.width(), titleHeight),
        titleStyle(), _params.title);
    // The figure, in the largest size up to its own at which it fits the width.
    const TextStyle value = valueStyle(valueFontSize());
    p.setFont(value.font());
    p.setPen(value.color);
    p.drawText(_valueSlot->geometry(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        _params.value);
    elidedLine(_subtitleSlot->geometry(), subtitleStyle(), _params.subtitle);
}
