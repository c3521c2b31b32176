#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

// An on/off switch. A click only reports the wish (clicked()); the owner decides the position
// and sets it with setOn(), so the switch can follow a stored flag rather than the click.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    bool isOn() const { return _on; }
    void setOn(bool on);

    QSize sizeHint() const override { return { 46, 26 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool _on = false;
    bool _hovered = false;
    qreal _position = 0; // 0 off .. 1 on, animated
    QVariantAnimation _slide;
};
