#pragma once

#include <QTimer>
#include <QWidget>

// A small spinning arc in the brand accent; it turns only while it is shown.
class ProgressSpinner : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressSpinner(int size = 20, QWidget *parent = nullptr);
    QSize sizeHint() const override { return { _size, _size }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int _size;
    int _angle = 0;
    QTimer _timer;
};
