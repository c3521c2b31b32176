#pragma once

#include <QString>
#include <stdexcept>

// A row map that cannot become a record: a required entry is missing, an entry has the wrong
// type, or a date-time is not ISO-8601. No partial record is ever made.
class RecordFormatError : public std::runtime_error
{
public:
    explicit RecordFormatError(const QString &message)
        : std::runtime_error(message.toStdString())
        , _message(message)
    { }
    const QString &message() const { return _message; }

private:
    QString _message {};
};
