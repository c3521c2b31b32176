#pragma once

#include <QWidget>
#include <functional>

class AppButton;
class ThemedLabel;

// The placeholder of an empty list: a large tinted icon, a headline, an explanation and, only
// when both a label and an action are given, a button that runs the action. The error tone
// tints the icon in the error colour (a list that failed to load, see LoadErrorState).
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
        QString actionIcon = QStringLiteral("add");
        bool errorTone = false;
    };

    explicit EmptyState(Params params, QWidget *parent = nullptr);

    AppButton *actionButton() const { return _button; }
    QString message() const;
    void setMessage(const QString &message);

private:
    AppButton *_button = nullptr;
    ThemedLabel *_message = nullptr;
};
