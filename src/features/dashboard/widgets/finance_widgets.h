#pragma once

#include "shared/components/themed_label.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QToolButton;

// Small pieces the finance screens' cards are built from.
namespace FinanceWidgets {

// An icon on a tinted round (or rounded-square) tile.
class IconTile : public QWidget
{
    Q_OBJECT
public:
    IconTile(const QString &icon, const QColor &color, const QColor &fill, int size, bool round,
        QWidget *parent = nullptr);
    QString icon() const { return _icon; }
    QSize sizeHint() const override { return { _size, _size }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    QColor _color;
    QColor _fill;
    int _size;
    bool _round;
};

// A one-pixel line in the theme's divider colour.
QWidget *divider(QWidget *parent = nullptr);
// A flat icon-only button with a tooltip (also its accessible name).
QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &tooltip,
    const QColor &color, QWidget *parent = nullptr);
// A label in a fixed colour.
ThemedLabel *coloured(
    const QString &text, TextStyleFactory style, const QColor &color, QWidget *parent = nullptr);
// A bold label.
ThemedLabel *strong(const QString &text, TextStyleFactory style, TextRole role = TextRole::text,
    QWidget *parent = nullptr);
// A card's heading row: an icon and a title.
QWidget *heading(
    const QString &icon, const QColor &iconColor, const QString &title, QWidget *parent = nullptr);

} // namespace FinanceWidgets
