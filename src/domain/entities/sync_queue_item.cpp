/*
 * Converts queued changes between their structs and the rows of the queue table, with the changed
 * record carried as JSON text in one column. Reading is strict for the three identifying texts and
 * lenient for the rest, where an unusable value falls back to a default. Writing the payload first
 * tries a hand-made encoder for flat rows and turns to QJsonDocument when that encoder declines.
 * The fast path must give the same text Qt would, since either may produce a stored payload.
 */
#include "domain/entities/sync_queue_item.h"

#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "domain/entities/record_map.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace RecordMap;

SyncQueueItem SyncQueueItem::fromMap(const QVariantMap &map)
{
    SyncQueueItem item;
    item.id = requiredText(map, u"id"_s);
    item.tableName = requiredText(map, u"table_name"_s);
    item.recordId = requiredText(map, u"record_id"_s);
    const QVariant operation = map.value(u"operation"_s);
    // A null operation and a text that names no operation both end as create; the status below
    // falls back to pending in the same two cases.
    item.operation = operation.isNull()
        ? SyncOperation::create
        : Enums::parse<SyncOperation>(operation.toString()).value_or(SyncOperation::create);
    item.payload = decodePayload(map.value(u"payload"_s));
    const QVariant status = map.value(u"status"_s);
    item.status = status.isNull()
        ? SyncStatus::pending
        : Enums::parse<SyncStatus>(status.toString()).value_or(SyncStatus::pending);
    const QVariant retries = map.value(u"retry_count"_s);
    // A real is cut toward zero, so 2.9 gives 2; anything that is not a number restarts the count
    // at 0.
    item.retryCount = isNumber(retries) ? int(retries.toDouble()) : 0;
    const QVariant error = map.value(u"error_message"_s);
    if (!error.isNull())
        item.errorMessage = error.toString();
    // The current time stands in for a missing or unreadable creation time, because toMap()
    // formats this field through formatDateTime(), which refuses an invalid value.
    item.createdAt
        = parseDateTimeValue(map.value(u"created_at"_s)).value_or(Platform::clock().now());
    item.syncedAt = parseDateTimeValue(map.value(u"synced_at"_s));
    return item;
}

QVariantMap SyncQueueItem::toMap() const
{
    return {
        { u"id"_s, id },
        { u"table_name"_s, tableName },
        { u"record_id"_s, recordId },
        { u"operation"_s, Enums::stored(operation) },
        { u"payload"_s, encodePayload(payload) },
        { u"status"_s, Enums::stored(status) },
        { u"retry_count"_s, qlonglong(retryCount) },
        { u"error_message"_s, textOrNull(errorMessage) },
        { u"created_at"_s, formatDateTime(createdAt) },
        { u"synced_at"_s, dateTimeOrNull(syncedAt) },
    };
}

namespace {

// A text that needs nothing but `"` and `\` escaped: no control character and no surrogate.
bool isPlainText(const QString &text)
{
    for (const QChar c : text) {
        // Control characters need JSON escapes that appendText() does not write, and an unpaired
        // surrogate has no valid UTF-8 form, so either one sends the whole row to Qt.
        if (c.unicode() < 0x20 || c.isSurrogate())
            return false;
    }
    return true;
}

void appendText(QByteArray &out, const QString &text)
{
    // Copied in runs between the characters escaped: a payload is a thousand of them.
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    qsizetype from = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        // Comparing single bytes is enough: in UTF-8 each byte of a multi-byte character is 0x80
        // or higher, so none can look like a quote or a backslash.
        if (c == '"' || c == '\\') {
            out.append(utf8.constData() + from, i - from);
            out += '\\';
            // The next run starts at the escaped character itself, which is therefore copied after
            // its backslash: a"b goes out as a, then \, then "b.
            from = i;
        }
    }
    out.append(utf8.constData() + from, utf8.size() - from);
    out += '"';
}

// The compact JSON of a flat row map, as QJsonDocument writes it (keys in order, shortest
// numbers, raw UTF-8), without building a QJsonObject: a batch queues thousands of rows. False
// for a value it does not write the same way for certain; the caller then asks Qt.
bool appendRowJson(QByteArray &out, const QVariantMap &row)
{
    out += '{';
    bool first = true;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // On a false return the buffer already holds part of an object, so the caller must drop it
        // rather than append to it.
        if (!isPlainText(it.key()))
            return false;
        if (!first)
            out += ',';
        first = false;
        appendText(out, it.key());
        out += ':';
        const QVariant &value = it.value();
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            out += "null";
            break;
        case QMetaType::Bool:
            out += value.toBool() ? "true" : "false";
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            out += QByteArray::number(value.toLongLong());
            break;
        case QMetaType::Double: {
            const double number = value.toDouble();
            // Qt writes a whole number up to 2^53 with all its digits, anything else shortest.
            const bool whole
                = std::abs(number) <= 9007199254740992.0 && std::trunc(number) == number;
            // JSON has no form for NaN or infinity, so both are written as null and read back as
            // null.
            if (qIsFinite(number))
                out += QByteArray::number(
                    number, whole ? 'f' : 'g', QLocale::FloatingPointShortest);
            else
                out += "null";
            break;
        }
        case QMetaType::QString: {
            const QString text = value.toString();
            if (!isPlainText(text))
                return false;
            appendText(out, text);
            break;
        }
        // Nested maps, lists, date-times and other types are left to Qt's own conversion.
        default:
            return false;
        }
    }
    out += '}';
    return true;
}

} // namespace

QString SyncQueueItem::encodePayload(const QVariantMap &payload)
{
    QByteArray json;
    // A rough guess of 64 bytes per entry to save reallocations; longer rows still grow the
    // buffer.
    json.reserve(64 * payload.size());
    if (appendRowJson(json, payload))
        return QString::fromUtf8(json);
    // Starts again from the map, ignoring whatever the fast encoder left in the buffer.
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact));
}

QVariantMap SyncQueueItem::decodePayload(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (!isText(value))
        return {};
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
    // Valid JSON of another shape is refused as well: [1,2] parses without error but gives an
    // empty map.
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return {};
    return json.object().toVariantMap();
}

const QStringList &SyncQueueItem::columns()
{
    // Holds the same ten names as the keys of toMap(); a column added to one belongs in the other.
    // The list keeps table order, while a QVariantMap iterates by sorted key.
    static const QStringList list { u"id"_s, u"table_name"_s, u"record_id"_s, u"operation"_s,
        u"payload"_s, u"status"_s, u"retry_count"_s, u"error_message"_s, u"created_at"_s,
        u"synced_at"_s };
    return list;
}
