#pragma once

#include <QWidget>

class QToolButton;
class ThemedLabel;

// The title bar of a page pushed over the login screen: a back arrow and the page's title.
class AuthTitleBar : public QWidget
{
    Q_OBJECT

public:
    AuthTitleBar(const QString &title, bool transparent, QWidget *parent = nullptr);

    QString title() const;
    QToolButton *backButton() const { return _back; }

signals:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *_back;
    ThemedLabel *_title;
    bool _transparent;
};
