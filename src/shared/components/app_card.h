#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QPainter;
class QVBoxLayout;

// The rounded card every screen is built from: card fill, thin border, soft shadow. With an
// onTap action the whole card reacts to a click (and Enter or Space) with a ripple.
class AppCard : public QWidget
{
    Q_OBJECT

public:
    struct Params
    {
        QWidget *child = nullptr;
        QMargins padding { 16, 16, 16, 16 };
        std::function<void()> onTap {};
        int borderRadius = 14;
    };

    explicit AppCard(Params params, QWidget *parent = nullptr);
    explicit AppCard(QWidget *parent = nullptr);

    // The column that holds the child; more content can be added to it.
    QVBoxLayout *contentLayout() const { return _content; }
    bool isTappable() const { return bool(_onTap); }
    // Another action for a tappable card (one that shows another item now); nothing else changes.
    void replaceTapAction(std::function<void()> onTap);
    // The card's own rectangle, inside the room kept for its shadow.
    QRect surfaceRect() const;
    static QMargins shadowMargins();

    // How a card's surface looks at a moment: what paintSurface() draws for a card that is not a
    // widget of its own (a list's card).
    struct SurfaceState
    {
        int radius = 14;
        bool tappable = false;
        bool hovered = false;
        bool focused = false;
        bool pressed = false;
        // A ripple spreading from `rippleCenter` (in the painter's coordinates), 0..1 of its way.
        bool ripple = false;
        QPointF rippleCenter {};
        qreal rippleProgress = 0;
    };
    // The card's fill, border and shadow in `surface` (the card inside the room for its shadow),
    // with the hover, focus and press looks of a tappable card.
    static void paintSurface(QPainter &painter, const QRectF &surface, const SurfaceState &state);
    // The ripple of a press, started: `step` gets its progress from 0 to 1, then `done` runs and
    // the animation (a child of `owner`) goes.
    static QVariantAnimation *startRipple(
        QObject *owner, std::function<void(qreal)> step, std::function<void()> done);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void _startRipple(const QPointF &center);

    std::function<void()> _onTap;
    int _radius;
    QVBoxLayout *_content;
    bool _hovered = false;
    bool _pressed = false;
    QPointF _rippleCenter;
    qreal _rippleProgress = 0;
    QPointer<QVariantAnimation> _ripple;
};
