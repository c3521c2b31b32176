/*
 * Strips bidirectional and control characters from text in two passes: a scan for the first
 * character to remove, then a filtered copy from that point on.
 */
#include "core/utils/export_text.h"

namespace {

bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

bool isDroppedControl(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7F;
}

} // namespace

QString ExportText::neutralise(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size()) {
        const char16_t c = text.at(first).unicode();
        if (isBidiControl(c) || isDroppedControl(c))
            break;
        ++first;
    }
    // Nothing to remove: the string is returned without building a copy, sharing its data.
    if (first == text.size())
        return text;
    QString clean = text.left(first);
    // The result is at most as long as the input, so one allocation is enough.
    clean.reserve(text.size());
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isBidiControl(c) && !isDroppedControl(c))
            clean.append(QChar(c));
    }
    return clean;
}
