#pragma once

#include <QWidget>
#include <optional>

class QVBoxLayout;
class ThemedLabel;

// A labelled form field: the caption (with a red "*" when required), the control, and the
// rule's message under the control. The rule runs only when the form is validated, never
// while the user types; the message stays until the next validation. An empty label (and no
// required mark) leaves out the caption row, as the search and filter boxes of lists have none.
class FormField : public QWidget
{
    Q_OBJECT

public:
    // Runs the rule on the current value and shows its message; true when there is none.
    bool validate();
    void clearError();
    bool hasError() const { return _error.has_value(); }
    QString errorText() const { return _error.value_or(QString()); }
    QString label() const;
    // The rule's messages name the field by its label at the time they are shown.
    void setLabel(const QString &label);
    bool isRequired() const { return _required; }
    ThemedLabel *captionLabel() const { return _caption; }
    ThemedLabel *messageLabel() const { return _message; }

protected:
    FormField(const QString &label, bool isRequired, QWidget *parent);

    // The rule's verdict on the current value.
    virtual std::optional<QString> runRule() const = 0;
    virtual void errorStateChanged(bool hasError) { Q_UNUSED(hasError); }
    // The column between the caption and the message that holds the control.
    QVBoxLayout *controlLayout() const { return _control; }

private:
    void _setError(std::optional<QString> error);

    ThemedLabel *_caption;
    ThemedLabel *_mark = nullptr;
    ThemedLabel *_message;
    QVBoxLayout *_control;
    bool _required;
    std::optional<QString> _error;
};
