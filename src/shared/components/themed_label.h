#pragma once

#include "core/theme/app_typography.h"

#include <QLabel>
#include <functional>

// Colour roles a text can take; resolved against the theme in force.
enum class TextRole {
    text,
    muted,
    hint,
    accent,
    primary,
    success,
    warning,
    error,
    onAccent,
    custom
};

using TextStyleFactory = std::function<TextStyle(const QColor &)>;

// A label drawn in one AppTypography style and a colour role that follows theme changes.
// With word wrap on, a style's line height is honoured; with elide on, the text stays on one
// line and is cut with an ellipsis.
class ThemedLabel : public QLabel
{
    Q_OBJECT

public:
    ThemedLabel(const QString &text, TextStyleFactory style, TextRole role = TextRole::text,
        QWidget *parent = nullptr);

    void setTextStyle(TextStyleFactory style);
    void setRole(TextRole role);
    void setCustomColor(const QColor &color); // switches the role to custom
    void setElide(bool elide);
    bool elides() const { return _elide; }

    TextRole role() const { return _role; }
    TextStyle textStyle() const;
    QColor resolvedColor() const;
    static QColor colorFor(TextRole role, const QColor &custom = {});

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _refresh();
    bool _customLines() const;
    qreal _layoutLines(qreal width, QPainter *painter) const;

    // The last height worked out for a width, with what it was worked out from: layouts ask
    // again and again while laying out, and each answer lays out every line.
    struct HeightForWidth
    {
        int width = -1;
        QString text;
        QFont font;
        QMargins margins;
        int height = 0;
    };
    mutable HeightForWidth _heightForWidth;

    TextStyleFactory _style;
    TextRole _role;
    QColor _custom;
    bool _elide = false;
};
