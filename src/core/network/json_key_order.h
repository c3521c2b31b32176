#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The order in which a JSON text writes the keys of an object. QJsonObject sorts its keys, so
// "the first entry" of a parsed object is the alphabetically first, not the one written first.
namespace JsonKeyOrder {

// The keys of the object held by the top-level member `member`, in the order the text writes
// them; empty when the text is not an object or that member is not an object.
QStringList keysOfMember(const QByteArray &json, const QString &member);
// The same for the object at a path of members from the top ({"data", "pushed_summary"}).
QStringList keysAt(const QByteArray &json, const QStringList &path);

} // namespace JsonKeyOrder
