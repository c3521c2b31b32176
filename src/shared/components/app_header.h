#pragma once

#include <QWidget>

class AdaptiveLayout;
class ThemedLabel;

// A page's title block. From 650 pixels of its own width (or without an action) the title and
// subtitle take the row and the action stands at its right end; narrower, the action goes
// under the title, left-aligned.
class PageHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int breakpoint = 650;
    // The least width the title and subtitle keep beside the action.
    static constexpr int minimumTextWidth = 400;

    struct Params
    {
        QString title {};
        QString subtitle {}; // empty for none
        QWidget *action = nullptr;
    };

    explicit PageHeader(Params params, QWidget *parent = nullptr);

    bool isStacked() const;
    ThemedLabel *titleLabel() const { return _title; }
    ThemedLabel *subtitleLabel() const { return _subtitle; }
    QWidget *action() const { return _action; }

private:
    AdaptiveLayout *_layout;
    ThemedLabel *_title;
    ThemedLabel *_subtitle = nullptr;
    QWidget *_action;
};
