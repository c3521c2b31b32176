#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <initializer_list>
#include <utility>

// A request body that encodes as JSON. An object built from key/value pairs keeps its keys in the
// order given (QJsonObject would sort them), so the server sees the fields as the caller wrote
// them.
class JsonBody
{
public:
    using Member = std::pair<QString, QJsonValue>;

    JsonBody(const QJsonValue &value);
    JsonBody(const QJsonObject &object);
    JsonBody(const QJsonArray &array);
    JsonBody(std::initializer_list<Member> members);
    static JsonBody orderedObject(QList<Member> members);
    // Adds a member to an ordered object whose value is itself an object (or any body) written
    // as that body encodes, so nested keys keep their order too.
    void appendMember(const QString &key, const JsonBody &value);

    // Compact UTF-8 JSON text.
    QByteArray encode() const;
    // The same content as a plain JSON value (key order lost).
    QJsonValue toJsonValue() const;
    const QList<Member> &members() const { return _members; }
    bool isOrderedObject() const { return _ordered; }

    static QByteArray encodeValue(const QJsonValue &value);

private:
    JsonBody() = default;

    bool _ordered = false;
    QList<Member> _members;
    // The encoded text of members added with appendMember, by index into _members.
    QHash<qsizetype, QByteArray> _encodedMembers;
    QJsonValue _value;
};
