#include "features/dashboard/financial_trends_chart.h"

#include "core/theme/app_typography.h"
#include "core/utils/currency_formatter.h"
#include "shared/theme/finance_palette.h"
#include "shared/theme/theme_controller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

TrendChartGeometry::TrendChartGeometry(QList<MonthlyFinancialData> data, QSizeF size)
    : _data(std::move(data))
    , _size(size)
    , _maximum(axisMaximum(_data))
{
    _plot = QRectF(leftReserve, topMargin, qMax<qreal>(0, size.width() - leftReserve - rightMargin),
        qMax<qreal>(0, size.height() - topMargin - bottomReserve));
}

double TrendChartGeometry::axisMaximum(const QList<MonthlyFinancialData> &data)
{
    double largest = 0;
    for (const MonthlyFinancialData &month : data)
        largest = qMax(largest, qMax(month.expectedAmount, month.collectedAmount));
    return qMax(largest * 1.25, minimumMaximum);
}

QString TrendChartGeometry::leftLabel(double value)
{
    if (value == 0)
        return {};
    return CurrencyFormatter::formatCompact(value);
}

QString TrendChartGeometry::bottomLabel(const QList<MonthlyFinancialData> &data, int position)
{
    if (position < 0 || position >= data.size())
        return {};
    return data.at(position).monthLabel.section(u' ', 0, 0);
}

QString TrendChartGeometry::tooltipText(bool collected, double amount)
{
    return (collected ? QStringLiteral("Collected: ") : QStringLiteral("Expected: "))
        + CurrencyFormatter::format(amount);
}

QList<double> TrendChartGeometry::gridValues() const
{
    QList<double> values;
    for (int quarter = 0; quarter <= 4; ++quarter)
        values << _maximum * quarter / 4.0;
    return values;
}

qreal TrendChartGeometry::yFor(double value) const
{
    const double share = qBound(0.0, value / _maximum, 1.0);
    return _plot.bottom() - share * _plot.height();
}

qreal TrendChartGeometry::groupCenter(int position) const
{
    const qreal slot = _data.isEmpty() ? _plot.width() : _plot.width() / _data.size();
    return _plot.left() + slot * (position + 0.5);
}

QList<TrendChartGeometry::Bar> TrendChartGeometry::bars() const
{
    QList<Bar> list;
    for (int i = 0; i < _data.size(); ++i) {
        const qreal center = groupCenter(i);
        const double amounts[2] = { _data.at(i).expectedAmount, _data.at(i).collectedAmount };
        for (int b = 0; b < 2; ++b) {
            const qreal left = b == 0 ? center - barGap / 2 - barWidth : center + barGap / 2;
            const qreal top = yFor(amounts[b]);
            list << Bar { QRectF(left, top, barWidth, _plot.bottom() - top), i, b == 1,
                amounts[b] };
        }
    }
    return list;
}

std::optional<TrendChartGeometry::Bar> TrendChartGeometry::barAt(const QPointF &point) const
{
    if (point.y() < _plot.top() || point.y() > _plot.bottom())
        return std::nullopt;
    for (const Bar &bar : bars()) {
        if (point.x() >= bar.rect.left() && point.x() <= bar.rect.right())
            return bar;
    }
    return std::nullopt;
}

std::optional<QString> TrendChartGeometry::tooltipAt(const QPointF &point) const
{
    const std::optional<Bar> bar = barAt(point);
    if (!bar)
        return std::nullopt;
    return tooltipText(bar->collected, bar->amount);
}

FinancialTrendsChart::FinancialTrendsChart(QList<MonthlyFinancialData> data, QWidget *parent)
    : QWidget(parent)
    , _data(std::move(data))
{
    setObjectName(QStringLiteral("financialTrendsChart"));
    setMouseTracking(true);
    setFixedHeight(chartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

void FinancialTrendsChart::setData(QList<MonthlyFinancialData> data)
{
    if (data == _data)
        return;
    _from = _shownData();
    _data = std::move(data);
    if (!_animation) {
        _animation = new QVariantAnimation(this);
        _animation->setDuration(animationMs);
        _animation->setEasingCurve(QEasingCurve::Linear);
        _animation->setStartValue(0.0);
        _animation->setEndValue(1.0);
        connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _progress = v.toReal();
            update();
        });
    }
    _animation->stop();
    _progress = 0;
    _animation->start();
    update();
}

bool FinancialTrendsChart::isAnimating() const
{
    return _animation && _animation->state() == QAbstractAnimation::Running;
}

QList<MonthlyFinancialData> FinancialTrendsChart::_shownData() const
{
    if (_progress >= 1)
        return _data;
    QList<MonthlyFinancialData> shown = _data;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const MonthlyFinancialData from = i < _from.size() ? _from.at(i) : MonthlyFinancialData {};
        shown[i].expectedAmount
            = from.expectedAmount + (_data.at(i).expectedAmount - from.expectedAmount) * _progress;
        shown[i].collectedAmount = from.collectedAmount
            + (_data.at(i).collectedAmount - from.collectedAmount) * _progress;
    }
    return shown;
}

TrendChartGeometry FinancialTrendsChart::geometryNow() const
{
    return TrendChartGeometry(_data, size());
}

std::optional<QString> FinancialTrendsChart::hoveredTooltip() const
{
    if (!_hover)
        return std::nullopt;
    return geometryNow().tooltipAt(*_hover);
}

void FinancialTrendsChart::mouseMoveEvent(QMouseEvent *event)
{
    _hover = event->position();
    update();
}

void FinancialTrendsChart::leaveEvent(QEvent *event)
{
    _hover.reset();
    update();
    QWidget::leaveEvent(event);
}

void FinancialTrendsChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorRoles &roles = ThemeController::roles();
    const bool dark = ThemeController::instance().isDarkMode();
    if (_data.isEmpty()) {
        p.setFont(AppTypography::bodyMedium(roles.mutedText).font());
        p.setPen(roles.mutedText);
        p.drawText(rect(), Qt::AlignCenter, emptyMessage());
        return;
    }
    const TrendChartGeometry target = geometryNow();
    const QRectF plot = target.plotRect();

    const QFont labelFont = AppTypography::labelSmall(roles.mutedText).font();
    p.setFont(labelFont);
    for (double value : target.gridValues()) {
        const qreal y = target.yFor(value);
        p.setPen(QPen(FinancePalette::line(dark), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(roles.mutedText);
        p.drawText(QRectF(0, y - 9, TrendChartGeometry::leftReserve - 8, 18),
            Qt::AlignRight | Qt::AlignVCenter, TrendChartGeometry::leftLabel(value));
    }
    for (int i = 0; i < _data.size(); ++i) {
        const qreal center = target.groupCenter(i);
        p.drawText(
            QRectF(center - 40, plot.bottom() + 4, 80, TrendChartGeometry::bottomReserve - 4),
            Qt::AlignHCenter | Qt::AlignTop, TrendChartGeometry::bottomLabel(_data, i));
    }

    // Bars at their animated heights on the target axis.
    const TrendChartGeometry shown(_shownData(), size());
    QList<TrendChartGeometry::Bar> bars = shown.bars();
    for (TrendChartGeometry::Bar &bar : bars) {
        const double share = qBound(0.0, bar.amount / target.maximum(), 1.0);
        bar.rect.setTop(plot.bottom() - share * plot.height());
        if (bar.rect.height() < 0.5)
            continue;
        const qreal r = qMin<qreal>(4, qMin(bar.rect.width() / 2, bar.rect.height()));
        QPainterPath path;
        path.moveTo(bar.rect.bottomLeft());
        path.lineTo(bar.rect.left(), bar.rect.top() + r);
        path.quadTo(bar.rect.topLeft(), QPointF(bar.rect.left() + r, bar.rect.top()));
        path.lineTo(bar.rect.right() - r, bar.rect.top());
        path.quadTo(bar.rect.topRight(), QPointF(bar.rect.right(), bar.rect.top() + r));
        path.lineTo(bar.rect.bottomRight());
        path.closeSubpath();
        p.fillPath(path, bar.collected ? FinancePalette::green : FinancePalette::blue);
    }

    if (_hover) {
        const std::optional<TrendChartGeometry::Bar> bar = target.barAt(*_hover);
        if (bar) {
            const QString text = TrendChartGeometry::tooltipText(bar->collected, bar->amount);
            QFont font = AppTypography::labelMedium(Qt::white).font();
            font.setBold(true);
            const QFontMetricsF metrics(font);
            const QSizeF box(metrics.horizontalAdvance(text) + 16, metrics.height() + 10);
            QRectF tip(QPointF(bar->rect.center().x() - box.width() / 2,
                           bar->rect.top() - box.height() - 6),
                box);
            tip.moveLeft(qBound<qreal>(0, tip.left(), width() - box.width()));
            tip.moveTop(qMax<qreal>(0, tip.top()));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x33, 0x41, 0x55, 235));
            p.drawRoundedRect(tip, 6, 6);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(tip, Qt::AlignCenter, text);
        }
    }
}
