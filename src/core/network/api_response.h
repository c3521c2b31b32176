#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// The type of `data` for calls that expect none (sign-out).
struct ApiNoData
{
};

// A reply that does not have the envelope's shape.
class ApiFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// How `data` is read for each expected type. A JSON null counts as absent.
template<typename T> struct ApiDataReader;

template<> struct ApiDataReader<QJsonObject>
{
    static std::optional<QJsonObject> read(const QJsonValue &value)
    {
        if (!value.isObject())
            throw ApiFormatError("\"data\" is not an object");
        return value.toObject();
    }
};

template<> struct ApiDataReader<QJsonArray>
{
    static std::optional<QJsonArray> read(const QJsonValue &value)
    {
        if (!value.isArray())
            throw ApiFormatError("\"data\" is not a list");
        return value.toArray();
    }
};

template<> struct ApiDataReader<QJsonValue>
{
    static std::optional<QJsonValue> read(const QJsonValue &value) { return value; }
};

template<> struct ApiDataReader<ApiNoData>
{
    static std::optional<ApiNoData> read(const QJsonValue &) { return std::nullopt; }
};

// The server's reply envelope. `statusCode` is 0 when no reply was read.
template<typename T> struct ApiResponse
{
    bool success = false;
    QString message;
    std::optional<T> data;
    std::optional<QJsonObject> meta;
    std::optional<QJsonObject> errors;
    // The keys of `errors` in the order the server wrote them (QJsonObject sorts its keys).
    QStringList errorOrder;
    // The reply's bytes as read, for key orders of other members (JsonKeyOrder::keysAt).
    QByteArray body;
    int statusCode = 0;
    // True when the reply was read as an envelope; false for the fallback built from the status
    // (an empty body, an HTML page) and for transport failures.
    bool isEnvelope = false;

    // Throws ApiFormatError when a present key holds a value of the wrong type.
    static ApiResponse fromJson(const QJsonObject &json, int statusCode)
    {
        ApiResponse response;
        response.statusCode = statusCode;
        response.isEnvelope = true;
        const QJsonValue success = json.value(QLatin1String("success"));
        if (!_absent(success)) {
            if (!success.isBool())
                throw ApiFormatError("\"success\" is not a bool");
            response.success = success.toBool();
        }
        const QJsonValue message = json.value(QLatin1String("message"));
        if (!_absent(message)) {
            if (!message.isString())
                throw ApiFormatError("\"message\" is not a text");
            response.message = message.toString();
        }
        const QJsonValue data = json.value(QLatin1String("data"));
        if (!_absent(data))
            response.data = ApiDataReader<T>::read(data);
        response.meta = _object(json.value(QLatin1String("meta")), "meta");
        response.errors = _object(json.value(QLatin1String("errors")), "errors");
        return response;
    }

    // The entry of `errors` the server wrote first, e.g. the list of messages for one field.
    std::optional<QJsonValue> firstError() const
    {
        if (!errors || errors->isEmpty())
            return std::nullopt;
        for (const QString &field : errorOrder) {
            if (errors->contains(field))
                return errors->value(field);
        }
        return errors->begin().value();
    }

    static ApiResponse failure(const QString &message, int statusCode = 0)
    {
        ApiResponse response;
        response.message = message;
        response.statusCode = statusCode;
        return response;
    }

private:
    static bool _absent(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }

    static std::optional<QJsonObject> _object(const QJsonValue &value, const char *key)
    {
        if (_absent(value))
            return std::nullopt;
        if (!value.isObject())
            throw ApiFormatError(std::string("\"") + key + "\" is not an object");
        return value.toObject();
    }
};
