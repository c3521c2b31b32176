#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An error a business rule raises; its message is shown to the user unchanged.
class Failure : public std::exception
{
public:
    explicit Failure(QString message)
        : _message(std::move(message))
        , _what(_message.toUtf8())
    { }

    const QString &message() const { return _message; }
    const char *what() const noexcept override { return _what.constData(); }

private:
    QString _message;
    QByteArray _what;
};

// An input that a rule refuses.
class ValidationFailure : public Failure
{
public:
    using Failure::Failure;
};

// A record that should exist is missing.
class NotFoundFailure : public Failure
{
public:
    using Failure::Failure;
};

// An operation that the state of a record forbids.
class BusinessRuleFailure : public Failure
{
public:
    using Failure::Failure;
};

// A record that would clash with an existing one.
class ConflictFailure : public Failure
{
public:
    using Failure::Failure;
};
