#pragma once

#include "shared/forms/app_text_field.h"

class QToolButton;

// A labelled password field with a lock icon and an eye button at its end that shows or hides
// the text. The text starts hidden; the eye shows the closed eye while it is hidden.
class PasswordTextField : public AppTextField
{
    Q_OBJECT

public:
    struct Params
    {
        QString label {};
        QString hint {};
        TextRule validator {};
        bool isRequired = false;
    };

    explicit PasswordTextField(Params params, QWidget *parent = nullptr);

    bool isTextHidden() const { return _hidden; }
    void setTextHidden(bool hidden);
    void toggleTextHidden() { setTextHidden(!_hidden); }
    QToolButton *eyeButton() const { return _eye; }
    QString eyeIconName() const;

private:
    void _refreshEye();

    QToolButton *_eye;
    bool _hidden = true;
};
