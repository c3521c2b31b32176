#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QVBoxLayout;
class ThemedLabel;

// A rounded box drawn in colours its owner chooses (a status banner, a dues chip, a meter strip);
// the colours are asked for again at every paint, so they can follow the theme.
class FillBox : public QWidget
{
    Q_OBJECT

public:
    struct Colors
    {
        QColor fill {};
        QColor border {}; // invalid: no border
    };
    using ColorSource = std::function<Colors()>;

    explicit FillBox(ColorSource colors, int radius = 12, QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return _content; }
    Colors colors() const { return _colors(); }

    // A small pill: an icon and one line of text in `foreground` on `background`.
    static FillBox *chip(const QString &icon, const QString &text, const QColor &foreground,
        const QColor &background, QWidget *parent = nullptr);
    // The text of a chip made by chip().
    ThemedLabel *chipLabel() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorSource _colors;
    int _radius;
    QVBoxLayout *_content;
};
