/*
 * Stacks caption, control and message in a column and keeps track, across all windows, of which
 * fields show a message. _setError() is the one place that changes the error, the message label
 * and the list of shown fields, so the three stay in step. valueChanged() records its window and
 * queues a single _recheckShown(), which runs the rules again only for fields with a message in
 * the recorded windows. Both lists are statics without a lock, so they belong to the GUI thread
 * like the widgets.
 */
#include "shared/forms/form_field.h"

#include "shared/components/themed_label.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

namespace {
// The fields that show a message, and the windows in which a value changed since the last check.
QList<QPointer<FormField>> &shownFields()
{
    static QList<QPointer<FormField>> fields;
    return fields;
}
QList<QPointer<QWidget>> &changedWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}
} // namespace

FormField::FormField(const QString &label, bool isRequired, QWidget *parent)
    : QWidget(parent)
    , _required(isRequired)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _caption = new ThemedLabel(label, &AppTypography::labelMedium, TextRole::text, this);
    _caption->setElide(true);
    _caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With no minimum width a long caption is elided instead of forcing the form wider.
    _caption->setMinimumWidth(0);
    // A field without a label (a list's search box or filter) has no caption row at all.
    if (label.isEmpty() && !isRequired) {
        _caption->hide();
    } else {
        auto *captionRow = new QHBoxLayout;
        captionRow->setSpacing(2);
        captionRow->addWidget(_caption, 0);
        if (isRequired) {
            _mark = new ThemedLabel(
                QStringLiteral("*"), &AppTypography::labelMedium, TextRole::error, this);
            captionRow->addWidget(_mark);
        }
        captionRow->addStretch(1);
        column->addLayout(captionRow);
        column->addSpacing(6);
    }
    _control = new QVBoxLayout;
    _control->setSpacing(0);
    column->addLayout(_control);
    _message = new ThemedLabel(QString(), &AppTypography::bodySmall, TextRole::error, this);
    _message->setWordWrap(true);
    _message->setContentsMargins(4, 5, 4, 0);
    _message->hide();
    column->addWidget(_message);
}

QString FormField::label() const
{
    return _caption->text();
}

void FormField::setLabel(const QString &label)
{
    _caption->setText(label);
}

bool FormField::validate()
{
    _setError(runRule());
    return !_error;
}

void FormField::clearError()
{
    _setError(std::nullopt);
}

void FormField::valueChanged()
{
    // With no message showing there is nothing to recheck, so typing in a fresh form posts no
    // call.
    if (shownFields().isEmpty())
        return;
    QList<QPointer<QWidget>> &windows = changedWindows();
    // A non-empty list means a call is already queued: filling three fields of one window in a row
    // records that window once and posts one call.
    const bool scheduled = !windows.isEmpty();
    QWidget *changedIn = window();
    if (!windows.contains(changedIn))
        windows << changedIn;
    // The application is the receiver, so the call still arrives if this field is destroyed first.
    if (!scheduled)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), &FormField::_recheckShown, Qt::QueuedConnection);
}

void FormField::_recheckShown()
{
    // The list is emptied before the rules run, so a change made meanwhile queues a new recheck.
    const QList<QPointer<QWidget>> windows = std::exchange(changedWindows(), {});
    // The loop runs over a copy because _setError() edits the shared list; the pointer test skips
    // fields destroyed on the way.
    const QList<QPointer<FormField>> fields = shownFields();
    for (const QPointer<FormField> &field : fields) {
        if (field && field->hasError() && windows.contains(field->window()))
            field->_setError(field->runRule());
    }
}

void FormField::_setError(std::optional<QString> error)
{
    const bool had = _error.has_value();
    _error = std::move(error);
    QList<QPointer<FormField>> &shown = shownFields();
    // A destroyed field does not remove itself; its QPointer turns null and is dropped here.
    shown.removeIf([](const QPointer<FormField> &field) { return field.isNull(); });
    if (_error && !shown.contains(this))
        shown << this;
    else if (!_error)
        shown.removeAll(this);
    _message->setText(_error.value_or(QString()));
    _message->setVisible(_error.has_value());
    // Replacing one message with another is not reported, only its appearing or going.
    if (had != _error.has_value())
        errorStateChanged(_error.has_value());
}
