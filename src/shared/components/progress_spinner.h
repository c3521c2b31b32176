#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <optional>

// A small spinning arc in the brand accent (or a colour of its own, e.g. on a filled button); it
// turns only while it is shown.
class ProgressSpinner : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressSpinner(int size = 20, QWidget *parent = nullptr);
    QSize sizeHint() const override { return { _size, _size }; }
    void setColor(std::optional<QColor> color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int _size;
    int _angle = 0;
    QTimer _timer;
    std::optional<QColor> _color;
};
