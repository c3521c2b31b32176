/*
 * Paints a rounded card and runs its action on a click or key. The input handlers record hover,
 * press and ripple state and ask for a repaint; paintEvent() packs that state into a SurfaceState
 * for the static paintSurface(), which needs no card widget. The shadow is drawn inside the
 * widget, so the constructor and surfaceRect() both leave the same shadow margins free.
 * startRipple() drives the ripple's progress through callbacks.
 */
#include "shared/components/app_card.h"

#include "shared/components/surface_painter.h"
#include "shared/theme/theme_controller.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

namespace {
// Blur and offset feed both the margins and the painting. They must stay shared, or the shadow
// could outgrow the room kept for it.
constexpr qreal cardBlur = 5;
constexpr qreal cardOffset = 2;
} // namespace

QMargins AppCard::shadowMargins()
{
    return SurfacePainter::shadowMargins(cardBlur, cardOffset);
}

AppCard::AppCard(Params params, QWidget *parent)
    : QWidget(parent)
    , _onTap(std::move(params.onTap))
    , _radius(params.borderRadius)
{
    setAttribute(Qt::WA_TranslucentBackground);
    _content = new QVBoxLayout(this);
    // The padding counts from the card's visible edge, so the shadow's room is added to it.
    _content->setContentsMargins(shadowMargins() + params.padding);
    _content->setSpacing(8);
    if (params.child)
        _content->addWidget(params.child);
    // Cursor and focus are set up only here, from the action given at construction. A card without
    // one takes no keyboard focus.
    if (_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

AppCard::AppCard(QWidget *parent)
    : AppCard(Params(), parent)
{ }

void AppCard::replaceTapAction(std::function<void()> onTap)
{
    // Works only from one action to another. Adding or removing one would leave the cursor and
    // focus policy of the constructor out of step, so such a call is ignored.
    if (_onTap && onTap)
        _onTap = std::move(onTap);
}

QRect AppCard::surfaceRect() const
{
    return rect().marginsRemoved(shadowMargins());
}

void AppCard::paintSurface(QPainter &p, const QRectF &surface, const SurfaceState &state)
{
    const ThemeData &t = ThemeController::current();
    QColor border = t.card.border;
    // Hover and focus tint the border only on a card that can be tapped; the stronger shadow below
    // answers to hover alone.
    if (state.tappable && (state.hovered || state.focused))
        border = AppColors::mix(border, t.primary, t.isDark() ? 0.45 : 0.35);
    SurfacePainter::paint(p, surface,
        { .fill = t.card.fill,
            .border = border,
            .borderWidth = qreal(t.card.borderWidth),
            .radius = qreal(state.radius),
            .blur = cardBlur,
            .offsetY = cardOffset,
            .strength = state.hovered && state.tappable ? 1.6 : 1.0 },
        t.brightness);
    if (!state.ripple && !state.pressed)
        return;
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(surface, state.radius, state.radius);
    // Keeps the circle inside the rounded corners. Intersecting preserves a clip the painter
    // already has, such as that of a list drawing its cards.
    p.setClipPath(clip, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing);
    // The diagonal is the longest distance inside the surface, so the full circle covers it from
    // any starting point: 300 by 400 gives 500.
    const qreal maxRadius
        = qSqrt(surface.width() * surface.width() + surface.height() * surface.height());
    // While the button is held the tint stays at full strength; after release it fades as the
    // circle grows, so at progress 0.25 the alpha is 0.10 * 0.75 = 0.075.
    const qreal fade = state.pressed ? 1.0 : 1.0 - state.rippleProgress;
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::withAlpha(t.primary, 0.10 * fade));
    p.drawEllipse(
        state.rippleCenter, maxRadius * state.rippleProgress, maxRadius * state.rippleProgress);
    p.restore();
}

void AppCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintSurface(p, surfaceRect(),
        { .radius = _radius,
            .tappable = bool(_onTap),
            .hovered = _hovered,
            .focused = hasFocus(),
            .pressed = _pressed,
            .ripple = bool(_ripple),
            .rippleCenter = _rippleCenter,
            .rippleProgress = _rippleProgress });
}

QVariantAnimation *AppCard::startRipple(
    QObject *owner, std::function<void(qreal)> step, std::function<void()> done)
{
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(350);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // `owner` is the context of both connections, so neither callback runs once it is destroyed.
    connect(animation, &QVariantAnimation::valueChanged, owner,
        [step = std::move(step)](const QVariant &v) { step(v.toReal()); });
    connect(animation, &QVariantAnimation::finished, owner,
        [animation, done = std::move(done)] {
            // The animation is still emitting its signal here, so its deletion has to wait for the
            // event loop.
            animation->deleteLater();
            done();
        });
    animation->start();
    return animation;
}

void AppCard::_startRipple(const QPointF &center)
{
    _rippleCenter = center;
    // Two running animations would both write `_rippleProgress`, so the earlier one stops first.
    if (_ripple)
        _ripple->stop();
    // `_ripple` is a QPointer: it turns null when the finished animation is deleted, and
    // paintEvent() then reports no ripple.
    _ripple = startRipple(
        this,
        [this](qreal progress) {
            _rippleProgress = progress;
            update();
        },
        [this] {
            _rippleProgress = 0;
            update();
        });
}

void AppCard::mousePressEvent(QMouseEvent *event)
{
    // The base class ignores the event, so a click on a card without an action can reach the
    // parent widget.
    if (!_onTap || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    _startRipple(event->position());
    event->accept();
}

void AppCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_onTap || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The pressed state is read and cleared before the action runs, since the card may not exist
    // afterwards. A release outside the surface, its shadow included, cancels the click.
    const bool wasPressed = _pressed;
    _pressed = false;
    update();
    if (wasPressed && surfaceRect().contains(event->position().toPoint())) {
        const auto action = _onTap; // the action may delete this card
        action();
    }
}

void AppCard::keyPressEvent(QKeyEvent *event)
{
    if (_onTap
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space)) {
        // A key has no position, so the ripple spreads from the middle.
        _startRipple(QRectF(surfaceRect()).center());
        // Copied as in mouseReleaseEvent(). The return right after the call matters too: passing
        // the event on would use a card the action may have deleted.
        const auto action = _onTap;
        action();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppCard::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QWidget::enterEvent(event);
}

void AppCard::leaveEvent(QEvent *event)
{
    _hovered = false;
    // Leaving drops the press, so a release that arrives later does not run the action.
    _pressed = false;
    update();
    QWidget::leaveEvent(event);
}
