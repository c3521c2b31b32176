#pragma once

#include <QWidget>
#include <optional>

class QVBoxLayout;
class ThemedLabel;

// A labelled form field: the caption (with a red "*" when required), the control, and the
// rule's message under the control. The rule first runs when the form is validated, never while
// the user types into a field that shows nothing; once a message shows, each change of a value
// in the same window asks the rule again, so the message goes as soon as the value is valid (or
// the value it depends on, like a start date for an end date). An empty label (and no required
// mark) leaves out the caption row, as the search and filter boxes of lists have none.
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
    // The value changed, typed, picked or set. The messages shown in this window are asked
    // again on the next turn of the event loop, once the form has taken in the change.
    void valueChanged();
    // The column between the caption and the message that holds the control.
    QVBoxLayout *controlLayout() const { return _control; }

private:
    void _setError(std::optional<QString> error);
    static void _recheckShown();

    ThemedLabel *_caption;
    ThemedLabel *_mark = nullptr;
    ThemedLabel *_message;
    QVBoxLayout *_control;
    bool _required;
    std::optional<QString> _error;
};
