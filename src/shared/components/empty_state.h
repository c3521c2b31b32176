#pragma once

#include <QWidget>
#include <functional>

class AppButton;

// The placeholder of an empty list: a large tinted icon, a headline, an explanation and, only
// when both a label and an action are given, a button that runs the action.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    struct Params
    {
        QString icon {};
        QString title {};
        QString message {};
        QString actionLabel {}; // empty for none
        std::function<void()> onAction {};
    };

    explicit EmptyState(Params params, QWidget *parent = nullptr);

    AppButton *actionButton() const { return _button; }

private:
    AppButton *_button = nullptr;
};
