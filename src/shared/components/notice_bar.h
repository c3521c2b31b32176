#pragma once

#include "core/errors/notice_presenter.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class IconGlyph;
class ThemedLabel;

// The floating notice at the bottom of a window: white icon and message on red (errors) or
// green (success). A new notice replaces the one shown at once; a notice goes away by itself
// after its display time, or when clicked.
class NoticeBar : public QWidget, public NoticePresenter
{
    Q_OBJECT

public:
    static constexpr int defaultDisplayMs = 4000;

    // The bar floats over the host's window.
    explicit NoticeBar(QWidget *host);

    void showNotice(NoticeKind kind, const QString &message) override;
    void dismiss();

    bool isShowing() const { return !isHidden(); }
    QString message() const;
    NoticeKind kind() const { return _kind; }
    QString iconName() const;
    QColor backgroundColor() const;

    void setDisplayMs(int ms) { _displayMs = ms; }
    int displayMs() const { return _displayMs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void _build();
    void _place();

    QPointer<QWidget> _window;
    NoticeKind _kind = NoticeKind::success;
    IconGlyph *_icon = nullptr;
    ThemedLabel *_text = nullptr;
    QTimer _timer;
    int _displayMs = defaultDisplayMs;
};
