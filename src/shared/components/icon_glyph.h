#pragma once

#include "shared/components/themed_label.h"

#include <QWidget>

class QPainter;

// One Material icon drawn from the icon font in a colour role (or a fixed colour).
class IconGlyph : public QWidget
{
    Q_OBJECT

public:
    IconGlyph(
        const QString &name, int size, TextRole role = TextRole::text, QWidget *parent = nullptr);

    void setName(const QString &name);
    void setRole(TextRole role);
    void setColor(const QColor &color); // a fixed colour; the role becomes custom
    QString name() const { return _name; }
    QColor color() const { return ThemedLabel::colorFor(_role, _custom); }

    QSize sizeHint() const override { return { _size, _size }; }
    // An icon drawn as this widget draws it: centred in `box`, at `size`, faded when disabled.
    static void paint(QPainter &painter, const QRect &box, const QString &name, int size,
        const QColor &color, bool enabled);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _name;
    int _size;
    TextRole _role;
    QColor _custom;
};
