#pragma once

#include <QTimer>
#include <QWidget>
#include <optional>

// A thin rounded progress bar in the brand accent. Without a value it runs: a segment slides
// along the track while the bar is shown.
class LinearProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit LinearProgressBar(QWidget *parent = nullptr);

    // A fraction from 0 to 1, or none for the running bar.
    void setValue(std::optional<double> fraction);
    std::optional<double> value() const { return _value; }
    bool isRunning() const { return !_value.has_value(); }

    QSize sizeHint() const override { return { 200, 6 }; }
    QSize minimumSizeHint() const override { return { 40, 6 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void _syncTimer();

    std::optional<double> _value;
    qreal _phase = 0; // 0..1 position of the running segment
    QTimer _timer;
};
