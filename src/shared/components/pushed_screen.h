#pragma once

#include <QPointer>
#include <QWidget>

class IconButton;
class QHBoxLayout;
class QVBoxLayout;
class ThemedLabel;

// A full screen pushed over the window of its context (the frame and its header included) until
// the user goes back: a title bar with the back action, the title and the screen's own actions,
// and the body below it. It follows the window's size, goes back on Escape, and deletes itself
// when it goes back or when its context goes away (the frame was closed under it). Dialogs
// opened from it are drawn over it.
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
    void addTitleAction(QWidget *action);
    // The body under the title bar; owned by the screen. A new body replaces the old one.
    void setBody(QWidget *body);
    QWidget *body() const { return _body; }
    IconButton *backButton() const { return _back; }
    QWidget *titleBar() const { return _titleBar; }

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
    QWidget *_body = nullptr;
};
