/*
 * Keeps a request body in one of two forms, chosen by _ordered: a plain JSON value in _value, or a
 * list of members in _members. encode writes the list by hand in its own order, while toJsonValue
 * folds it into a QJsonObject. Members added through appendMember also keep their finished text,
 * which encode prefers over the stored value.
 */
#include "core/network/json_body.h"

#include <QJsonDocument>

JsonBody::JsonBody(const QJsonValue &value)
    : _value(value)
{ }

JsonBody::JsonBody(const QJsonObject &object)
    : _value(object)
{ }

JsonBody::JsonBody(const QJsonArray &array)
    : _value(array)
{ }

JsonBody::JsonBody(std::initializer_list<Member> members)
    : _ordered(true)
    , _members(members)
{ }

JsonBody JsonBody::orderedObject(QList<Member> members)
{
    JsonBody body;
    // Set even for an empty list, so that the body encodes as {} and not as null.
    body._ordered = true;
    body._members = std::move(members);
    return body;
}

void JsonBody::appendMember(const QString &key, const JsonBody &value)
{
    if (!_ordered) {
        // A plain object becomes ordered, its members first in their stored order.
        const QJsonObject object = _value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            _members.append({ it.key(), it.value() });
        _ordered = true;
    }
    // Must come before the append, while the size is still the index the new member will get: with
    // two members present, the text goes under 2. The text keeps the nested key order that
    // toJsonValue loses on the next line.
    _encodedMembers.insert(_members.size(), value.encode());
    _members.append({ key, value.toJsonValue() });
}

QByteArray JsonBody::encodeValue(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: encode it inside an array and take the element back out.
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // QJsonDocument takes only an object or an array at the top, hence the wrapping. The number 5
    // becomes [5], and cutting one byte from each end leaves 5.
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray JsonBody::encode() const
{
    if (!_ordered)
        return encodeValue(_value);
    QByteArray out("{");
    bool first = true;
    for (qsizetype i = 0; i < _members.size(); ++i) {
        const Member &member = _members.at(i);
        if (!first)
            out += ',';
        first = false;
        // The key goes through the same encoder as the values, so quotes and control characters in
        // it are escaped.
        out += encodeValue(QJsonValue(member.first));
        out += ':';
        const auto encoded = _encodedMembers.constFind(i);
        out += encoded != _encodedMembers.cend() ? *encoded : encodeValue(member.second);
    }
    out += '}';
    return out;
}

QJsonValue JsonBody::toJsonValue() const
{
    if (!_ordered)
        return _value;
    QJsonObject object;
    // insert replaces, so of a repeated key the last value remains.
    for (const Member &member : _members)
        object.insert(member.first, member.second);
    return object;
}
