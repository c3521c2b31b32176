#pragma once

#include "shared/components/themed_label.h"

// A clickable text in the brand blue, for "Forgot Password?", "Register Now" and "Back to Sign
// In". Reacts to a click and, when focused, to Enter or Space.
class AuthLink : public ThemedLabel
{
    Q_OBJECT

public:
    explicit AuthLink(const QString &text, bool bold = false, QWidget *parent = nullptr);

    void click();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
