#pragma once

#include "core/constants/domain_enums.h"
#include "shared/components/icon_tile.h"
#include "shared/components/themed_label.h"

#include <QColor>
#include <QWidget>
#include <optional>

class PushedScreen;
class QPainter;
class QMenu;
class QVBoxLayout;

// Small pieces the property and unit screens share: icon tiles, chips, a text cut after a
// number of lines, and the label-over-value items of their figures.
namespace PortfolioWidgets {

// The text style of a role-coloured text at another weight or size.
TextStyleFactory weighted(TextStyleFactory base, int weight, std::optional<qreal> size = {});

// Colours of the costing intervals (rows, chips and hints of the unit screens).
QColor intervalColor(ServiceCostingInterval interval);

struct MissingPage
{
    QString objectName {};
    QString icon {};
    QString text {};
    QString backLabel {};
};
// The body of a detail screen whose record is no longer loaded: a notice and the way back.
QWidget *missingPage(PushedScreen *screen, const MissingPage &page);
// The body of a detail screen while its first data is on its way.
QWidget *waitingPage(QWidget *owner);

// A Material icon on a tinted square with rounded corners, or on a tinted circle; the brand
// accent unless a colour is given.
IconTile *tile(const QString &icon, int size, int iconSize, std::optional<QColor> color = {},
    IconTile::Shape shape = IconTile::Shape::rounded, QWidget *parent = nullptr);

} // namespace PortfolioWidgets

// Shows one of two faces of the same content: `wide` from `breakpoint` pixels of its own width,
// else `narrow`. Owns both.
class WidthSwitch final : public QWidget
{
    Q_OBJECT

public:
    WidthSwitch(int breakpoint, QWidget *wide, QWidget *narrow, QWidget *parent = nullptr);

    bool isWide() const { return _wideShown; }
    QWidget *wideFace() const { return _wide; }
    QWidget *narrowFace() const { return _narrow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _apply(int width);

    int _breakpoint;
    QWidget *_wide;
    QWidget *_narrow;
    bool _wideShown = true;
};

// A box with rounded corners and a thin border, on the card fill or on a tint of a colour; its
// border can be drawn in a colour and thicker (a ticked service row).
class OutlineBox final : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        std::optional<QColor> tint {}; // none: the card fill
        std::optional<QColor> border {}; // none: the theme's border
        qreal borderWidth = 1;
        int radius = 12;
    };
    explicit OutlineBox(QWidget *parent = nullptr);
    OutlineBox(Look look, QWidget *parent = nullptr);

    void setLook(Look look);
    const Look &look() const { return _look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look _look;
};

// A small rounded label: text in a colour on a light tint of it.
class Chip final : public QWidget
{
    Q_OBJECT

public:
    Chip(const QString &text, const QColor &color, QWidget *parent = nullptr);
    // The theme's brand accent, following theme changes.
    explicit Chip(const QString &text, QWidget *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text, const QColor &color);
    // The chip drawn into `rect` by a control that paints its own parts (a card).
    static QSize sizeFor(const QString &text);
    static void paint(
        QPainter &painter, const QRect &rect, const QString &text, const QColor &color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QFont _font();
    QString _text;
    std::optional<QColor> _color;
};

// A text of at most `maxLines` lines, the last one cut with an ellipsis.
class ClampedText final : public QWidget
{
    Q_OBJECT

public:
    ClampedText(const QString &text, TextStyleFactory style, TextRole role, int maxLines,
        QWidget *parent = nullptr);

    QString text() const { return _text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The lines such a text shows at `width`, and those lines drawn into `rect` in `style`, for
    // a control that paints its own parts (a card).
    static QStringList linesOf(const QString &text, const QFont &font, int maxLines, int width);
    static void paintLines(
        QPainter &painter, const QRect &rect, const QStringList &lines, const TextStyle &style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    TextStyleFactory _style;
    TextRole _role;
    int _maxLines;
};

// A caption in the small label style over a value in a title style, or over a widget of its own
// (an amount); an optional muted line under it.
class FigureItem final : public QWidget
{
    Q_OBJECT

public:
    struct Params
    {
        QString label {};
        QString value {}; // used when no `valueWidget` is given
        QWidget *valueWidget = nullptr;
        QString subtitle {};
        TextStyleFactory valueStyle = &AppTypography::titleSmall;
    };
    explicit FigureItem(Params params, QWidget *parent = nullptr);

    QString label() const;
    // The value as shown: the value text, or the amount's text.
    QString valueText() const;
    QString subtitle() const;

private:
    ThemedLabel *_label;
    QWidget *_value;
    ThemedLabel *_subtitle = nullptr;
};
