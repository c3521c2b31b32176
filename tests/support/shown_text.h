#pragma once

#include <QLabel>
#include <QString>
#include <QTextDocument>

namespace TestSupport {

// What a user reads where `text` is shown in `format`: a tooltip (automatic format) or a label
// renders markup it detects, so "<b>Asha</b>" would read as "Asha" in bold.
inline QString shownText(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

inline QString shownText(const QLabel *label)
{
    return shownText(label->text(), label->textFormat());
}

} // namespace TestSupport
