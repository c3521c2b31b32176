/*
 * Draws the box around an editor and follows the focus of the widgets inside it, whose events do
 * not reach the frame by themselves. setEditor() installs the frame as an event filter,
 * eventFilter() turns what it sees into flags, and borderColor() and borderWidth() read those
 * flags at the next paint. Colours are taken from the current theme at each paint, so after a
 * theme change an update() is enough to redraw them.
 */
#include "shared/forms/input_frame.h"

#include "shared/theme/theme_controller.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

InputFrame::InputFrame(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    const InputThemeData &input = ThemeController::current().input;
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(input.padding);
    _row->setSpacing(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
}

// Only the children that exist at this moment are watched, so an editor should have its inner
// widgets before it is handed over.
void InputFrame::_watch(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

// A one-line editor is at least 20 px high: a font height of 15 gives max(20, 18) = 20, one of 19
// gives 22.
void InputFrame::setEditor(QWidget *editor)
{
    _editor = editor;
    // One-line editors share one height so that text fields and drop-downs line up.
    if (editor->inherits("QLineEdit") || editor->inherits("QComboBox"))
        editor->setFixedHeight(qMax(20, editor->fontMetrics().height() + 3));
    // The leading widget goes in at index 0 and the trailing one at the end, so the order is
    // leading, editor, trailing whichever setter runs first. The stretch of 1 gives the editor the
    // spare width.
    _row->insertWidget(_leading ? 1 : 0, editor, 1);
    setFocusProxy(editor);
    _watch(editor);
}

void InputFrame::setLeading(QWidget *widget)
{
    _leading = widget;
    _row->insertWidget(0, widget, 0, Qt::AlignVCenter);
}

void InputFrame::setTrailing(QWidget *widget)
{
    _trailing = widget;
    _row->addWidget(widget, 0, Qt::AlignVCenter);
}

void InputFrame::setError(bool error)
{
    _error = error;
    update();
}

QColor InputFrame::borderColor() const
{
    const InputThemeData &input = ThemeController::current().input;
    // The error colour wins over the focus colour, but the width depends on focus alone, so a
    // focused field with an error has a border of the focused width in the error colour.
    if (_error)
        return input.errorBorder;
    if (_focused)
        return input.focusedBorder;
    if (_hovered && isEnabled())
        return AppColors::mix(input.border, ThemeController::roles().mutedText, 0.35);
    return input.border;
}

qreal InputFrame::borderWidth() const
{
    const InputThemeData &input = ThemeController::current().input;
    return _focused ? input.focusedBorderWidth : input.borderWidth;
}

void InputFrame::paintEvent(QPaintEvent *)
{
    const InputThemeData &input = ThemeController::current().input;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = borderWidth();
    // A pen is centred on its path, so the rectangle shrinks by half the width: a 2 px border on a
    // 200 by 40 frame is drawn on 198 by 38 from (1, 1), and none of it is cut off.
    const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    QColor fill = input.fill;
    if (!isEnabled())
        fill = AppColors::mix(fill, ThemeController::roles().border, 0.35);
    p.setBrush(fill);
    p.setPen(QPen(borderColor(), w));
    p.drawRoundedRect(r, input.radius, input.radius);
}

bool InputFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // The frame shows the editor's focus; a button beside it shows its own.
        QWidget *focus = QApplication::focusWidget();
        // On FocusOut the application already names the new focus widget, so a move from the
        // editor to its own child keeps the frame focused.
        const bool inside = focus && _editor && (focus == _editor || _editor->isAncestorOf(focus));
        const bool now = event->type() == QEvent::FocusIn ? inside || watched == _editor : inside;
        if (now != _focused) {
            _focused = now;
            update();
        }
        break;
    }
    case QEvent::Enter:
    case QEvent::Leave:
        _hovered = underMouse() || event->type() == QEvent::Enter;
        update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void InputFrame::mousePressEvent(QMouseEvent *event)
{
    // Focus moves first, so a slot on clicked finds the editor already asked to take it.
    if (_editor)
        _editor->setFocus(Qt::MouseFocusReason);
    emit clicked();
    QWidget::mousePressEvent(event);
}
