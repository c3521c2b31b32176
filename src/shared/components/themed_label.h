#pragma once

#include "core/theme/app_typography.h"

#include <QLabel>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <vector>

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
    qreal _linesHeight(qreal width) const;

    TextStyleFactory _style;
    TextRole _role;
    QColor _custom;
    bool _elide = false;
    // The heights of the last few widths laid out and the lines of the last one, for the text,
    // face, spacing and alignment they were laid out with: a layout asks a wrapped label the
    // same widths many times over, and the label is then painted at one of them.
    struct Measured
    {
        QString text;
        QFont font;
        qreal spacing = 0;
        int alignment = 0;
        int generation = 0;
        QList<std::pair<qreal, qreal>> heights;
        qreal laidOutWidth = -1;
        qreal laidOutHeight = 0;
        std::vector<std::unique_ptr<QTextLayout>> layouts;
    };
    Measured &_measuredNow() const;
    mutable Measured _measured;
};
