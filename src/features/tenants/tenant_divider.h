#pragma once

#include <QWidget>

// A thin line in the theme's divider colour, between the parts of a card.
class TenantDivider : public QWidget
{
    Q_OBJECT

public:
    explicit TenantDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
