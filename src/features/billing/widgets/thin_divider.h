#pragma once

#include <QWidget>

// A one-pixel line in the theme's border colour between the parts of a card or box.
class ThinDivider final : public QWidget
{
    Q_OBJECT

public:
    explicit ThinDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
