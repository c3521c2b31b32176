/*
 * Recovers the written order of an object's keys by scanning the raw JSON bytes instead of parsing
 * them into a QJsonObject. keysAt creates a Scanner and readKeysAt descends one path member per
 * level, skipping every value that is off the path. All levels share the scanner's single
 * position, so each callback must consume exactly one value before it returns true. A scan that
 * fails at any point yields an empty list.
 */
#include "core/network/json_key_order.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

namespace {

// Walks a JSON text that QJsonDocument has accepted; returns false on anything unexpected.
class Scanner
{
public:
    explicit Scanner(const QByteArray &text)
        : _text(text)
    {
        // A UTF-8 byte order mark takes three bytes and is stepped over, as the first token must
        // be the opening brace.
        if (_text.startsWith("\xEF\xBB\xBF"))
            _at = 3;
    }

    bool object(const std::function<bool(const QString &key)> &onMember)
    {
        space();
        if (!eat('{'))
            return false;
        space();
        if (eat('}'))
            return true;
        for (;;) {
            space();
            QString key;
            if (!string(&key))
                return false;
            space();
            if (!eat(':'))
                return false;
            space();
            // The position is now on the first byte of the value. The callback has to leave it
            // just behind that value, or the test for a comma or closing brace below fails;
            // returning false ends the whole walk.
            if (!onMember(key))
                return false;
            space();
            if (eat('}'))
                return true;
            if (!eat(','))
                return false;
        }
    }

    bool startsObject() const { return _at < _text.size() && _text.at(_at) == '{'; }

    // Skips one value of any kind, nested ones included.
    bool skipValue()
    {
        if (_at >= _text.size())
            return false;
        const char first = _text.at(_at);
        if (first == '"')
            return string(nullptr);
        // A number, true, false or null has no closing mark, so it runs up to the next delimiter,
        // which is left for the caller to read.
        if (first != '{' && first != '[') {
            while (_at < _text.size() && !QByteArrayView(",}] \t\r\n").contains(_text.at(_at)))
                ++_at;
            return true;
        }
        // One counter serves braces and brackets alike, so their pairing is taken as valid. For
        // [{"a":1}] it goes 1, 2, 1, 0, and the scan stops behind the last bracket.
        int depth = 0;
        while (_at < _text.size()) {
            const char c = _text.at(_at);
            // Strings are skipped as whole tokens, so a brace inside a text does not change the
            // depth. The quote is not consumed yet, because string expects to start on it.
            if (c == '"') {
                if (!string(nullptr))
                    return false;
                continue;
            }
            ++_at;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return true;
        }
        return false;
    }

private:
    void space()
    {
        while (_at < _text.size() && QByteArrayView(" \t\r\n").contains(_text.at(_at)))
            ++_at;
    }

    bool eat(char c)
    {
        if (_at < _text.size() && _text.at(_at) == c) {
            ++_at;
            return true;
        }
        return false;
    }

    // A string token; its escapes are decoded by the JSON reader itself.
    bool string(QString *value)
    {
        const qsizetype start = _at;
        if (!eat('"'))
            return false;
        while (_at < _text.size()) {
            const char c = _text.at(_at++);
            if (c == '\\') {
                ++_at;
            } else if (c == '"') {
                if (value) {
                    // The token includes both quotes and is wrapped in an array to form a document
                    // the reader accepts. A null pointer means the caller only wants to move past
                    // the string.
                    const QByteArray token = _text.mid(start, _at - start);
                    *value = QJsonDocument::fromJson('[' + token + ']').array().first().toString();
                }
                return true;
            }
        }
        return false;
    }

    // Held by reference, so the text must outlive the scanner.
    const QByteArray &_text;
    qsizetype _at = 0;
};

} // namespace

namespace JsonKeyOrder {

namespace {
bool readKeysAt(Scanner &scanner, const QStringList &path, qsizetype depth, QStringList &keys)
{
    return scanner.object([&](const QString &key) {
        // A member on the path that holds no object is skipped like any other, which leaves the
        // keys as they are.
        if (key != path.at(depth) || !scanner.startsObject())
            return scanner.skipValue();
        // For the path data, pushed_summary, depth 0 matches data and recurses; depth 1 is the
        // last and collects the keys.
        if (depth + 1 < path.size())
            return readKeysAt(scanner, path, depth + 1, keys);
        // A repeated member counts as written last, as the JSON reader takes it.
        keys.clear();
        return scanner.object([&](const QString &inner) {
            keys << inner;
            return scanner.skipValue();
        });
    });
}
} // namespace

QStringList keysOfMember(const QByteArray &json, const QString &member)
{
    return keysAt(json, { member });
}

QStringList keysAt(const QByteArray &json, const QStringList &path)
{
    // readKeysAt reads path.at(depth) from depth 0 on, so it needs at least one member.
    if (path.isEmpty())
        return {};
    Scanner scanner(json);
    QStringList keys;
    // Keys gathered before a failure are dropped, so a caller does not get a partial order.
    return readKeysAt(scanner, path, 0, keys) ? keys : QStringList();
}

} // namespace JsonKeyOrder
