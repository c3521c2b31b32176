#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class ThemedLabel;

// A pill that can be chosen (the date presets and the range chip).
class FilterChip final : public QAbstractButton
{
    Q_OBJECT
public:
    FilterChip(const QString &text, const QString &icon = {}, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont _font() const;
    QString _icon;
    bool _selected = false;
    bool _hovered = false;
};

// A coloured dot and a text: one line of the breakdown.
class CategoryChip final : public QWidget
{
    Q_OBJECT
public:
    CategoryChip(const QString &text, const QColor &dot, QWidget *parent = nullptr);
    QString text() const { return _text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    QColor _dot;
};

// The collection bar: a rounded track and a fill of a share 0..1.
class RateBar final : public QWidget
{
    Q_OBJECT
public:
    RateBar(double share, const QColor &fill, QWidget *parent = nullptr);
    double share() const { return _share; }
    QColor fillColor() const { return _fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _share;
    QColor _fill;
};

// A figure card: muted title and accent icon on top, the value below in the accent colour. A
// highlighted card is tinted with its accent.
class KpiCard final : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        QString title {};
        QString value {};
        QString icon {};
        QColor color {};
        bool highlighted = false;
    };
    explicit KpiCard(const Params &params, QWidget *parent = nullptr);
    const Params &params() const { return _params; }
    QString value() const { return _params.value; }
    QSize sizeHint() const override { return { 200, 86 }; }
    QSize minimumSizeHint() const override { return { 120, 86 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Params _params;
};
