/*
 * Lays a dialog over its window as a child widget, or runs it as a window of its own when there is
 * no context. relayout() fits the layer to the host, lets the virtual layoutPanel() place the
 * panel, then repaints only where the shadow moved. It runs on show and when the host resizes,
 * while layout requests from watched widgets are gathered into one queued pass. The dialog paints
 * the dimming and the shadow, and the panel paints its own surface on top. Focus is kept inside by
 * showEvent() and focusNextPrevChild().
 */
#include "shared/dialogs/overlay_dialog.h"

#include "shared/components/surface_painter.h"
#include "shared/theme/theme_controller.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QtMath>

namespace {
// Shared by paintEvent(), which draws the shadow, and _updateShadow(), which works out how far it
// reaches; the two must agree or stale edges stay on screen.
constexpr qreal shadowBlur = 22;
constexpr qreal shadowOffset = 8;

// The surface under the content. It cannot paint outside its own rectangle, so its shadow is left
// to the dialog behind it.
class DialogPanel final : public QWidget
{
public:
    DialogPanel(OverlayDialog::PanelFill fill, QWidget *parent)
        : QWidget(parent)
        , _fill(fill)
    {
        setObjectName(QStringLiteral("dialogPanel"));
        setAttribute(Qt::WA_TranslucentBackground);
        connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
            qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeData &t = ThemeController::current();
        QPainter p(this);
        const QColor fill
            = _fill == OverlayDialog::PanelFill::raised ? t.roles.raisedFill : t.dialog.fill;
        SurfacePainter::paint(p, rect(),
            { .fill = fill, .border = t.dialog.border, .radius = qreal(t.dialog.radius) },
            t.brightness);
    }

private:
    OverlayDialog::PanelFill _fill;
};
} // namespace

OverlayDialog::OverlayDialog(QWidget *context, PanelFill fill)
    : QDialog(context ? context->window() : nullptr)
    , _host(context ? context->window() : nullptr)
    , _fill(fill)
{
    _panel = new DialogPanel(fill, this);
    if (_host) {
        // A QDialog is a window even with a parent; this flag turns it into a plain child that is
        // drawn inside the host.
        setWindowFlags(Qt::Widget);
        setAttribute(Qt::WA_TranslucentBackground);
        _host->installEventFilter(this);
        setGeometry(_host->rect());
    }
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

QSize OverlayDialog::hostSize() const
{
    if (_host)
        return _host->size();
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        return screen->availableSize();
    // Used only when there is neither a host nor a screen to measure.
    return { 1024, 768 };
}

void OverlayDialog::relayout()
{
    // Comes first because the panel is centred in the dialog's own size. If a visible dialog
    // changes size here, resizeEvent() has already placed the panel and recorded it, and
    // _updateShadow() then finds nothing to do.
    if (_host)
        setGeometry(_host->rect());
    layoutPanel();
    _updateShadow();
}

// The dimmed layer is the same everywhere but around the panel, and the window under it is
// painted again wherever it is updated: only the shadow's old and new places are.
void OverlayDialog::_updateShadow()
{
    const QRect panel = _panel->geometry();
    if (!_host || panel == _shadowedPanel)
        return;
    // Half the blur plus the offset, with 2 pixels to spare: 22 * 0.5 + 8 + 2 = 21 on every side.
    const int reach = qCeil(shadowBlur * 0.5 + shadowOffset) + 2;
    const QMargins around(reach, reach, reach, reach);
    QRegion changed(panel.marginsAdded(around));
    // Before the first layout there is no old place to wipe, and the rectangle is still invalid.
    if (_shadowedPanel.isValid())
        changed += _shadowedPanel.marginsAdded(around);
    _shadowedPanel = panel;
    update(changed);
}

void OverlayDialog::layoutPanel()
{
    // Applies pending layout changes, so that the size hints read below are current.
    if (_panel->layout())
        _panel->layout()->activate();
    const QSize host = hostSize();
    const int margin = host.width() < 600 ? 12 : 40;
    const int preferred = _panelWidth > 0 ? _panelWidth : _panel->sizeHint().width();
    // A preferred width of 540 stays 540 in a window 1000 wide, but becomes 500 - 2 * 12 = 476 in
    // one 500 wide.
    const int w = qMax(0, qMin(preferred, host.width() - 2 * margin));
    // The height is asked for after the width is settled, since wrapped text grows taller as it
    // gets narrower.
    int h = _panel->hasHeightForWidth() ? _panel->heightForWidth(w) : _panel->sizeHint().height();
    h = qMin(h, host.height() - 2 * 24);
    if (_host) {
        _panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    } else {
        resize(w, h);
        _panel->setGeometry(0, 0, w, h);
    }
}

void OverlayDialog::paintEvent(QPaintEvent *)
{
    if (!_host)
        return;
    const ThemeData &t = ThemeController::current();
    QPainter p(this);
    p.fillRect(rect(), AppColors::scrim(t.brightness));
    // Only the shadow of this shape remains visible: the panel is a child, so it is painted
    // afterwards and covers the fill.
    SurfacePainter::paint(p, _panel->geometry(),
        { .fill = t.dialog.fill,
            .border = Qt::transparent,
            .radius = qreal(t.dialog.radius),
            .blur = shadowBlur,
            .offsetY = shadowOffset,
            .strength = 2.0 },
        t.brightness);
}

namespace {

// The first field a user can type into, in Tab order.
QWidget *firstTextInput(QWidget *panel)
{
    // The focus chain is a ring through the whole window, so the walk also meets widgets outside
    // the panel and ends when it is back at the panel.
    QWidget *candidate = panel->nextInFocusChain();
    while (candidate && candidate != panel) {
        if (panel->isAncestorOf(candidate) && candidate->isVisibleTo(panel)
            && candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus)) {
            if (const auto *line = qobject_cast<QLineEdit *>(candidate);
                line && !line->isReadOnly())
                return candidate;
            if (const auto *text = qobject_cast<QTextEdit *>(candidate);
                text && !text->isReadOnly())
                return candidate;
            if (const auto *plain = qobject_cast<QPlainTextEdit *>(candidate);
                plain && !plain->isReadOnly())
                return candidate;
        }
        candidate = candidate->nextInFocusChain();
    }
    return nullptr;
}

} // namespace

void OverlayDialog::showEvent(QShowEvent *event)
{
    // Picks up whatever changed while the dialog was hidden, before it is seen.
    relayout();
    if (_host)
        raise();
    QDialog::showEvent(event);
    // A form opens with the cursor in its first field. Otherwise the default button would take
    // the focus, and the first key a user types (a space) would press it.
    QWidget *focused = focusWidget();
    // Focus already on something other than a button is left alone. With no field to type into, a
    // focused button keeps it too, and otherwise the dialog takes it so that keys do not go to the
    // window below.
    const bool inside = focused && isAncestorOf(focused);
    if (!inside || qobject_cast<QAbstractButton *>(focused)) {
        if (QWidget *field = firstTextInput(_panel))
            field->setFocus(Qt::OtherFocusReason);
        else if (!inside)
            setFocus(Qt::PopupFocusReason);
    }
}

void OverlayDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Embedded only: on its own, layoutPanel() resizes the window itself, which would lead
    // straight back here.
    if (_host) {
        // A resized layer is painted whole.
        layoutPanel();
        _shadowedPanel = _panel->geometry();
    }
}

void OverlayDialog::mousePressEvent(QMouseEvent *event)
{
    if (_host && !_panel->geometry().contains(event->position().toPoint())) {
        // Accepted even when the tap does not dismiss, as an ignored click would travel on to the
        // host window.
        event->accept();
        if (_dismissOnBarrierTap)
            reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

bool OverlayDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _host && event->type() == QEvent::Resize)
        relayout();
    // Subclasses install this filter on their content. The flag turns a burst of requests into one
    // layout pass.
    if (event->type() == QEvent::LayoutRequest && watched != _host && !_relayoutQueued) {
        _relayoutQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the layout, so that a request raised by the layout itself can
                // queue another pass.
                _relayoutQueued = false;
                layoutPanel();
                _updateShadow();
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

bool OverlayDialog::focusNextPrevChild(bool next)
{
    // Keep Tab inside the dialog while it covers its window.
    QList<QWidget *> chain;
    // The list only tells which widgets may take focus; findChildren() does not give them in Tab
    // order, so the order comes from the focus chain below.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain << w;
    }
    if (chain.isEmpty())
        return false;
    QWidget *current = focusWidget();
    // Follow the tab order Qt keeps for the dialog.
    QWidget *candidate = current
        ? (next ? current->nextInFocusChain() : current->previousInFocusChain())
        : chain.first();
    // Widgets of the host lie on the same ring and are stepped over. The bound ends the walk if it
    // meets no member of the list, and the first one is then focused.
    for (int guard = 0; guard < 1000 && candidate; ++guard) {
        if (chain.contains(candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    }
    chain.first()->setFocus(Qt::TabFocusReason);
    return true;
}
