#pragma once

#include "shared/components/themed_label.h"
#include "shared/components/tint_box.h"

#include <QWidget>

// Small drawn surfaces the agreement screens share.
namespace AgreementTiles {

// A rounded box in a light tint of a colour role, with a thin border of it.
TintBox *tintBox(TextRole role, QWidget *parent = nullptr);

// An icon on a tile tinted with the brand accent: round when `radius` is negative.
class TintedIcon : public QWidget
{
    Q_OBJECT

public:
    TintedIcon(const QString &icon, int size, int radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _radius;
};

} // namespace AgreementTiles
