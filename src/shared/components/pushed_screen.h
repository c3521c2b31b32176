#pragma once

#include <QPointer>
#include <QWidget>

class IconButton;
class QHBoxLayout;
class QVBoxLayout;
class ThemedLabel;

// A detail page pushed over the window of its context (the frame and its header included) until
// the user goes back: a title bar with the back action, the title (and an optional subtitle
// under it) and the page's own actions, and the body below it. It follows the window's size,
// goes back on Escape or Alt+Left, and deletes itself when it goes back or when its context goes
// away (the frame was closed under it). Dialogs opened from it are drawn over it; a dialog it was
// opened from stays beneath it.
class PushedScreen : public QWidget
{
    Q_OBJECT

public:
    explicit PushedScreen(QWidget *context);

    // Shows the screen over the context's window, on top of what is there, and focuses it.
    void push();
    void goBack();

    void setTitle(const QString &title);
    QString title() const;
    // A muted second line under the title; hidden while empty.
    void setSubtitle(const QString &subtitle);
    QString subtitle() const;
    void addTitleAction(QWidget *action);
    // The body under the title bar; owned by the screen. A new body replaces the old one.
    void setBody(QWidget *body);
    QWidget *body() const { return _body; }
    IconButton *backButton() const { return _back; }
    QWidget *titleBar() const { return _titleBar; }
    ThemedLabel *titleLabel() const { return _title; }
    ThemedLabel *subtitleLabel() const { return _subtitle; }

signals:
    void wentBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _followHost();

    QPointer<QWidget> _host;
    QVBoxLayout *_column;
    QWidget *_titleBar;
    QHBoxLayout *_titleRow;
    IconButton *_back;
    ThemedLabel *_title;
    ThemedLabel *_subtitle;
    QWidget *_body = nullptr;
};
