#pragma once

#include "shared/forms/form_field.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class InputFrame;
class IconGlyph;

// A rule for a text: the message to show under the field, or none when the text is fine.
using TextRule = std::function<std::optional<QString>(const QString &)>;

// The labelled text field of every form. The field holds its text (the form reads and sets it
// through text() and setText()); its rule runs only when the form is validated.
class AppTextField : public FormField
{
    Q_OBJECT

public:
    enum class KeyboardType { text, number, decimal };

    struct Params
    {
        QString label {};
        QString hint {};
        QString text {};
        TextRule validator {};
        KeyboardType keyboardType = KeyboardType::text;
        int maxLines = 1;
        bool readOnly = false;
        std::function<void()> onTap {};
        QWidget *prefixIcon = nullptr;
        QString suffixIcon {}; // Material icon name
        std::function<void(const QString &)> onChanged {};
        bool isRequired = false;
        // The longest text the field takes (0: no limit). A longer one is kept as typed or
        // pasted, and the message under the field names the limit; it runs before the rule.
        int maxLength = 0;
    };

    explicit AppTextField(Params params, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QString hint() const;
    bool isReadOnly() const { return _readOnly; }
    KeyboardType keyboardType() const { return _keyboard; }
    int maxLength() const { return _maxLength; }

    QLineEdit *lineEdit() const { return _line; } // one-line fields
    QPlainTextEdit *textEdit() const { return _multi; } // fields of more lines
    QWidget *editor() const;
    InputFrame *frame() const { return _frame; }
    QWidget *prefixWidget() const { return _prefix; }
    IconGlyph *suffixGlyph() const { return _suffix; }

protected:
    std::optional<QString> runRule() const override;
    void errorStateChanged(bool hasError) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _tap();

    InputFrame *_frame;
    QLineEdit *_line = nullptr;
    QPlainTextEdit *_multi = nullptr;
    QWidget *_prefix;
    IconGlyph *_suffix = nullptr;
    TextRule _validator;
    int _maxLength;
    std::function<void()> _onTap;
    std::function<void(const QString &)> _onChanged;
    KeyboardType _keyboard;
    bool _readOnly;
};
