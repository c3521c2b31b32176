#pragma once

#include <QWidget>

// Shown while the sign-in session is being restored: the app icon on a card, the title, a line
// of text and a spinner. It has no control; the root screen replaces it when the check ends.
class AuthLoadingScreen : public QWidget
{
    Q_OBJECT
public:
    explicit AuthLoadingScreen(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _restyle();

    class QLabel *_title = nullptr;
    class QLabel *_message = nullptr;
};
