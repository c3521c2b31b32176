#pragma once

#include <QColor>
#include <QWidget>

class IconGlyph;
class QPainter;

// A round avatar: a disc tinted with an accent and, on it, the first character of a name in
// capitals ("T" without a name) in the brand accent, or an icon in its own colour.
class Avatar final : public QWidget
{
    Q_OBJECT

public:
    Avatar(const QString &name, int size, QWidget *parent = nullptr);
    // `icon` in `color` on a disc tinted with that colour.
    static Avatar *withIcon(const QString &icon, const QColor &color, int size, int iconSize,
        QWidget *parent = nullptr);

    // One user-perceived character: a surrogate pair stays whole.
    static QString initialFor(const QString &name);
    QString initial() const { return _initial; }
    // The disc and the initial, as an avatar of rect's size draws them, for a control that paints
    // its own parts (a card).
    static void paint(QPainter &painter, const QRect &rect, const QString &initial);
    void setDiameter(int size);

    QSize sizeHint() const override { return { _size, _size }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Avatar(int size, QWidget *parent);
    static void _paintDisc(QPainter &painter, const QRect &rect, const QColor &fill);

    QString _initial;
    QColor _accent; // invalid: the theme's brand accent
    IconGlyph *_glyph = nullptr;
    int _size;
};
