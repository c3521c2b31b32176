#pragma once

#include <QPushButton>
#include <QTimer>

// The full-width main button of the sign-in pages: white text on the brand blue, corners rounded
// by 12. While busy it is disabled and shows a small white progress circle instead of its text.
class AuthSubmitButton : public QPushButton
{
    Q_OBJECT

public:
    explicit AuthSubmitButton(const QString &text, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    // The caption, also while the progress circle stands in for it.
    QString caption() const { return _caption; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _caption;
    bool _busy = false;
    int _angle = 0;
    QTimer _spin;
};
