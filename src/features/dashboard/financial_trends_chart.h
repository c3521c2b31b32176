#pragma once

#include "features/dashboard/monthly_financial_data.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

class QVariantAnimation;

// Where everything of the trend chart stands for given data and size, worked out without
// painting: the axis, its labels, the bars and the tooltip under a point.
class TrendChartGeometry
{
public:
    static constexpr qreal barWidth = 16;
    static constexpr qreal barGap = 4;
    static constexpr qreal leftReserve = 60;
    static constexpr qreal bottomReserve = 22;
    static constexpr qreal topMargin = 10;
    static constexpr qreal rightMargin = 8;
    static constexpr qreal minimumMaximum = 10000;

    struct Bar
    {
        QRectF rect;
        int month = 0;
        bool collected = false; // the second bar of its group
        double amount = 0;
    };

    TrendChartGeometry(QList<MonthlyFinancialData> data, QSizeF size);

    // 1.25 times the largest amount, at least 10000.
    static double axisMaximum(const QList<MonthlyFinancialData> &data);
    // The left label of an axis value: compact money, empty at 0.
    static QString leftLabel(double value);
    // The month's name under group `position`; empty outside the list.
    static QString bottomLabel(const QList<MonthlyFinancialData> &data, int position);
    // "Expected: ₹9,000" for the first bar of a group, "Collected: ..." for the second.
    static QString tooltipText(bool collected, double amount);

    double maximum() const { return _maximum; }
    // The area of the bars, inside the label reserves.
    QRectF plotRect() const { return _plot; }
    // Axis values of the grid lines and left labels, 0 to the maximum by quarters.
    QList<double> gridValues() const;
    qreal yFor(double value) const;
    // The centre of the group at `position`.
    qreal groupCenter(int position) const;
    QList<Bar> bars() const;
    // The bar under a point: its column over the whole plot height, so a low bar is easy to hit.
    std::optional<Bar> barAt(const QPointF &point) const;
    std::optional<QString> tooltipAt(const QPointF &point) const;

private:
    QList<MonthlyFinancialData> _data;
    QSizeF _size;
    double _maximum;
    QRectF _plot;
};

// The dashboard's bar chart of expected against collected amounts, one group per month.
class FinancialTrendsChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr int chartHeight = 220;
    static constexpr int animationMs = 150;

    explicit FinancialTrendsChart(QList<MonthlyFinancialData> data = {}, QWidget *parent = nullptr);

    // New amounts: the bars move to them over 150 ms.
    void setData(QList<MonthlyFinancialData> data);
    const QList<MonthlyFinancialData> &data() const { return _data; }
    TrendChartGeometry geometryNow() const;
    bool showsEmptyMessage() const { return _data.isEmpty(); }
    static QString emptyMessage() { return QStringLiteral("No historical billing data."); }
    // The tooltip on screen, if any.
    std::optional<QString> hoveredTooltip() const;
    bool isAnimating() const;

    QSize sizeHint() const override { return { 400, chartHeight }; }
    QSize minimumSizeHint() const override { return { 240, chartHeight }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QList<MonthlyFinancialData> _shownData() const;

    QList<MonthlyFinancialData> _data;
    QList<MonthlyFinancialData> _from;
    qreal _progress = 1;
    QPointer<QVariantAnimation> _animation;
    std::optional<QPointF> _hover;
};
