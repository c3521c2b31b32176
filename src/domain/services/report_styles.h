/*
 * Builds document blocks with shared default colours, sizes and spacing, so callers need not
 * repeat them. Text styles come first, then the block makers that take them, and finished blocks
 * nest in columns, rows and boxes. The helpers keep no state between calls, and the constants are
 * never changed. Everything is inline, so several source files can include the header without
 * duplicate definitions.
 */
#pragma once

#include "domain/services/documents/doc_box_block.h"
#include "domain/services/documents/doc_column_block.h"
#include "domain/services/documents/doc_row_block.h"
#include "domain/services/documents/doc_rule_block.h"
#include "domain/services/documents/doc_spacer_block.h"
#include "domain/services/documents/doc_table_block.h"
#include "domain/services/documents/doc_text_block.h"

// The looks the documents share, and short hands to build their blocks.
namespace ReportStyles {

inline const QColor darkBlue { 0x0D, 0x47, 0xA1 };
inline const QColor receiptBlue { 0x15, 0x65, 0xC0 };
inline const QColor red { 0xC6, 0x28, 0x28 };
inline const QColor amber { 0xFF, 0x8F, 0x00 };
inline const QColor green { 0x2E, 0x7D, 0x32 };
inline const QColor grey { 0x75, 0x75, 0x75 };
inline const QColor darkGrey { 0x61, 0x61, 0x61 };
inline const QColor black { 0x21, 0x21, 0x21 };
inline const QColor lineGrey { 0xBD, 0xBD, 0xBD };
inline const QColor lightGrey { 0xF5, 0xF5, 0xF5 };
inline const QColor shade { 0xEE, 0xEE, 0xEE };
inline const QColor lightGreen { 0xE8, 0xF5, 0xE9 };
inline const QColor lightRed { 0xFF, 0xEB, 0xEE };

// Before every amount; its no-break space keeps the code and the figure on one line.
inline const QString inrPrefix = QStringLiteral("INR\u00A0");

inline DocTextStyle body(qreal size = 9.5)
{
    return DocTextStyle().withSize(size);
}
inline DocTextStyle bold(qreal size = 9.5)
{
    // Starts from body(), as caption() does, so a change there reaches both; title() builds its
    // own style and is not affected.
    return body(size).asBold();
}
inline DocTextStyle caption(qreal size = 8)
{
    return body(size).withColor(grey);
}
inline DocTextStyle title(qreal size, const QColor &color = black)
{
    return DocTextStyle().withSize(size).asHeading().asBold().withColor(color);
}

using Span = DocTextBlock::Span;

inline DocBlockPtr text(
    const QString &t, const DocTextStyle &style = body(), Qt::Alignment align = Qt::AlignLeft)
{
    return DocTextBlock::make(t, style, align);
}
inline DocBlockPtr spans(QList<Span> s, Qt::Alignment align = Qt::AlignLeft)
{
    return DocTextBlock::make(std::move(s), align);
}
// "Label: " in the body style followed by a value in its own style.
inline DocBlockPtr labelled(const QString &label, const QString &value,
    const DocTextStyle &valueStyle = body(), Qt::Alignment align = Qt::AlignLeft, qreal size = 9.5)
{
    // Size reaches the label alone: with size 12 and the default valueStyle, the label is 12 and
    // the value stays 9.5. The label is used as given, so the caller supplies any colon and space.
    return spans({ { label, body(size) }, { value, valueStyle } }, align);
}
inline DocBlockPtr column(QList<DocBlockPtr> children, qreal spacing = 2)
{
    return DocColumnBlock::make(std::move(children), spacing);
}
inline DocBlockPtr section(QList<DocBlockPtr> children, qreal spacing = 6)
{
    // Unlike column(), passes true as the third argument and spaces children by 6 instead of 2.
    return DocColumnBlock::make(std::move(children), spacing, true);
}
inline DocBlockPtr gap(qreal h)
{
    return DocSpacerBlock::make(h);
}
inline DocBlockPtr rule(qreal thickness = 0.75, const QColor &color = lineGrey, qreal space = 6)
{
    return DocRuleBlock::make({ thickness, color, space, space, 0 });
}
inline DocBlockPtr twoColumns(DocBlockPtr left, DocBlockPtr right, qreal gap = 16)
{
    // Equal weights of 1 treat both sides alike. Here gap is the parameter, which hides the gap()
    // function above.
    return DocRowBlock::make({ { std::move(left), 1 }, { std::move(right), 1 } }, gap);
}
inline DocBlockPtr box(DocBlockPtr child, const QColor &fill,
    const QColor &border = Qt::transparent, qreal padding = 8, qreal radius = 0)
{
    return DocBoxBlock::make(std::move(child),
        { QMarginsF(padding, padding, padding, padding), fill, border, 0.75, radius });
}
inline DocTableBlock::Look tableLook(QList<qreal> weights, bool grid)
{
    DocTableBlock::Look look;
    look.columnWeights = std::move(weights);
    look.grid = grid;
    // Exactly one of the two is on: grid true gives rowRules false, and grid false gives rowRules
    // true.
    look.rowRules = !grid;
    look.headerFill = shade;
    look.lineColor = lineGrey;
    return look;
}

} // namespace ReportStyles
