/*
 * Floats one message bar over a host's window, reusing the same widget for every notice. Showing a
 * notice stops the running timer, builds the row if needed, fills it, places it and only then
 * starts the timer; the timeout and a click both end in the same hiding step. An event filter on
 * the window keeps a visible bar at the bottom and in front. Size and painting share the same
 * shadow margins, so the two must change together.
 */
#include "shared/components/notice_bar.h"

#include "shared/components/icon_glyph.h"
#include "shared/components/surface_painter.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr int maxWidth = 560;
constexpr int edge = 16;
constexpr int blur = 12;
constexpr int offset = 3;

TextStyle noticeStyle(const QColor &color)
{
    TextStyle s = AppTypography::bodyMedium(color);
    s.weight = 500;
    s.lineHeight.reset();
    return s;
}
} // namespace

NoticeBar::NoticeBar(QWidget *host)
    : QWidget(host ? host->window() : nullptr)
    , _window(host ? host->window() : nullptr)
{
    setObjectName(QStringLiteral("noticeBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &NoticeBar::dismiss);
    if (_window)
        _window->installEventFilter(this);
    // An explicit hide keeps the bar from appearing along with its parent when the window is first
    // shown.
    hide();
}

// The icon and the message are made with the first notice: most runs show none, and every
// window would otherwise make them before its first frame.
void NoticeBar::_build()
{
    if (_text)
        return;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(SurfacePainter::shadowMargins(blur, offset) + QMargins(16, 14, 16, 14));
    row->setSpacing(12);
    _icon = new IconGlyph(QString(), 20, TextRole::onAccent, this);
    row->addWidget(_icon, 0, Qt::AlignTop);
    _text = new ThemedLabel(QString(), &noticeStyle, TextRole::onAccent, this);
    _text->setWordWrap(true);
    row->addWidget(_text, 1);
}

QString NoticeBar::message() const
{
    return _text ? _text->text() : QString();
}

QString NoticeBar::iconName() const
{
    switch (_kind) {
    case NoticeKind::error:
        return QStringLiteral("error_outline");
    case NoticeKind::info:
        return QStringLiteral("info_outline");
    case NoticeKind::success:
        break;
    }
    return QStringLiteral("check_circle_outline");
}

QColor NoticeBar::backgroundColor() const
{
    switch (_kind) {
    case NoticeKind::error:
        return AppColors::noticeError();
    case NoticeKind::info:
        return AppColors::noticeInfo();
    case NoticeKind::success:
        break;
    }
    return AppColors::noticeSuccess();
}

void NoticeBar::showNotice(NoticeKind kind, const QString &message)
{
    _timer.stop();
    _kind = kind;
    _build();
    _icon->setName(iconName());
    _text->setText(message);
    setAccessibleName(message);
    _place();
    show();
    raise();
    update();
    // With a display time of zero or less no timer runs, and the notice stays until it is clicked
    // or replaced.
    if (_displayMs > 0)
        _timer.start(_displayMs);
}

void NoticeBar::dismiss()
{
    _timer.stop();
    hide();
}

// The widget is larger than the visible bar by the shadow margins, so these are added to the width
// and to the bottom. In a window 1000 wide the visible bar is 560; in one 400 wide it is 400 - 2 *
// 16 = 368. Its visible bottom ends 16 above the window's. Needs the layout made by _build().
void NoticeBar::_place()
{
    if (!_window)
        return;
    const QMargins shadow = SurfacePainter::shadowMargins(blur, offset);
    const int available = _window->width() - 2 * edge + shadow.left() + shadow.right();
    const int w = qMin(available, maxWidth + shadow.left() + shadow.right());
    layout()->activate();
    // The message wraps, so the height depends on the width chosen above.
    const int h = layout()->hasHeightForWidth() ? layout()->heightForWidth(w) : sizeHint().height();
    setGeometry((_window->width() - w) / 2, _window->height() - edge - h + shadow.bottom(), w, h);
}

bool NoticeBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window && event->type() == QEvent::Resize && !isHidden())
        _place();
    if (watched == _window && event->type() == QEvent::ChildAdded && !isHidden())
        QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void NoticeBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const ThemeData &t = ThemeController::current();
    SurfacePainter::paint(p, rect().marginsRemoved(SurfacePainter::shadowMargins(blur, offset)),
        { .fill = backgroundColor(),
            .border = Qt::transparent,
            .radius = qreal(t.notice.radius),
            .blur = blur,
            .offsetY = offset,
            .strength = 1.6 },
        t.brightness);
}

void NoticeBar::mousePressEvent(QMouseEvent *)
{
    dismiss();
}
