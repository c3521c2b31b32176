/*
 * Covers a whole host window with a page: a title bar on top and a replaceable body under it. The
 * constructor finds the host from the context widget, becomes its child and watches its resizes;
 * `push` then fits, shows and focuses the page. The back button, Escape and Alt+Left all end in
 * `goBack`, which announces the return and closes the page. Closing also deletes it, so a pointer
 * to it must not be kept in use after that.
 */
#include "shared/components/pushed_screen.h"

#include "shared/components/icon_button.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The bar across the top: the theme's surface with a divider under it.
class TitleBar final : public QWidget
{
public:
    explicit TitleBar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(56);
        connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
            qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeData &theme = ThemeController::current();
        QPainter p(this);
        p.fillRect(rect(), theme.topBar.fill.isValid() ? theme.topBar.fill : theme.scheme.surface);
        p.fillRect(QRect(0, height() - 1, width(), 1), theme.divider);
    }
};

// The window the page covers: the context's own, or for a dialog of its own window, the window
// it stands over.
QWidget *hostOf(QWidget *context)
{
    if (!context)
        return nullptr;
    // Goes up one step at most: for a dialog opened from a widget in the main window, `window()`
    // is the dialog and its parent's window is the main one. A window without a parent is the host
    // itself.
    QWidget *window = context->window();
    if (window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

} // namespace

PushedScreen::PushedScreen(QWidget *context)
    : QWidget(hostOf(context))
    , _host(hostOf(context))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    _titleBar = new TitleBar(this);
    _titleBar->setObjectName(QStringLiteral("pushedScreenTitleBar"));
    _titleRow = new QHBoxLayout(_titleBar);
    _titleRow->setContentsMargins(8, 0, 12, 0);
    _titleRow->setSpacing(4);
    _back = new IconButton(
        QStringLiteral("arrow_back"), QStringLiteral("Back"), TextRole::text, _titleBar, 22);
    _back->setObjectName(QStringLiteral("pushedScreenBack"));
    _titleRow->addWidget(_back);
    _titleRow->addSpacing(4);
    _title = new ThemedLabel(QString(), &AppTypography::titleLarge, TextRole::text, _titleBar);
    _title->setObjectName(QStringLiteral("pushedScreenTitle"));
    _title->setElide(true);
    // Ignoring the width hint keeps a long title from widening the bar; it takes the room the
    // layout has left and is elided.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _subtitle = new ThemedLabel(QString(), &AppTypography::labelMedium, TextRole::muted, _titleBar);
    _subtitle->setObjectName(QStringLiteral("pushedScreenSubtitle"));
    _subtitle->setElide(true);
    _subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _subtitle->hide();
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addWidget(_title, 1);
    texts->addWidget(_subtitle, 1);
    _titleRow->addLayout(texts, 1);
    _column->addWidget(_titleBar);

    connect(_back, &QToolButton::clicked, this, &PushedScreen::goBack);
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this,
        qOverload<>(&QWidget::update));
    // The page is a child of the host window, not of the context, so without this it could outlive
    // the context.
    if (context)
        connect(context, &QObject::destroyed, this, &QObject::deleteLater);
    // No layout of the host places the page, so it has to watch the host's resizes to keep
    // covering it.
    if (_host)
        _host->installEventFilter(this);
}

void PushedScreen::push()
{
    _followHost();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void PushedScreen::goBack()
{
    // The signal goes out first, while the page is still open, so directly connected receivers can
    // read its state.
    emit wentBack();
    close();
}

void PushedScreen::setTitle(const QString &title)
{
    _title->setText(title);
}

QString PushedScreen::title() const
{
    return _title->text();
}

void PushedScreen::setSubtitle(const QString &subtitle)
{
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.isEmpty());
    // Alone the title fills the bar's height; with a subtitle the two lines meet in the middle.
    _title->setAlignment(Qt::AlignLeft | (subtitle.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom));
    _subtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QString PushedScreen::subtitle() const
{
    return _subtitle->text();
}

void PushedScreen::addTitleAction(QWidget *action)
{
    action->setParent(_titleBar);
    _titleRow->addWidget(action);
}

void PushedScreen::setBody(QWidget *body)
{
    if (_body) {
        // Hidden at once but deleted later: the call may come from a signal of the old body, whose
        // handler has to finish first. A null `body` leaves only the title bar.
        _body->hide();
        _body->deleteLater();
    }
    _body = body;
    if (_body)
        _column->addWidget(_body, 1);
}

bool PushedScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed here; the host still handles it itself.
    if (watched == _host && event->type() == QEvent::Resize)
        _followHost();
    return QWidget::eventFilter(watched, event);
}

void PushedScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape
        || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)) {
        event->accept();
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PushedScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ThemeController::current().pageBackground);
}

void PushedScreen::_followHost()
{
    if (_host)
        setGeometry(_host->rect());
}
