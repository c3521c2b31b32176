#include "shared/forms/form_field.h"

#include "shared/components/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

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

void FormField::_setError(std::optional<QString> error)
{
    const bool had = _error.has_value();
    _error = std::move(error);
    _message->setText(_error.value_or(QString()));
    _message->setVisible(_error.has_value());
    if (had != _error.has_value())
        errorStateChanged(_error.has_value());
}
