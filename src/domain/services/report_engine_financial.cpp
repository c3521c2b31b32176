// The financial report of the reports screen's selection.
#include "domain/services/report_engine.h"

#include "core/constants/enum_meta.h"
#include "core/platform/clock.h"
#include "core/platform/platform.h"
#include "core/utils/app_date_utils.h"
#include "domain/services/documents/document_layout.h"
#include "domain/services/money_math.h"
#include "domain/services/report_styles.h"

#include <cmath>

using namespace ReportStyles;

namespace {

const QColor headerBlue(0x15, 0x65, 0xC0);
const QColor summaryGrey(0xF5, 0xF5, 0xF5);
const QColor captionGrey(0x75, 0x75, 0x75);
const QColor subtitleGrey(0x61, 0x61, 0x61);
const QColor pureBlack(0, 0, 0);

// Widths of the columns that cannot have their widest text: each keeps its longest word, and the
// rest of the width follows what each column still lacks.
QList<qreal> sharedWidths(const QList<qreal> &widest, const QList<qreal> &longestWord, qreal width)
{
    qreal wanted = 0;
    qreal floor = 0;
    for (qsizetype c = 0; c < widest.size(); ++c) {
        wanted += widest.at(c);
        floor += longestWord.at(c);
    }
    if (wanted <= width || floor >= width)
        return wanted <= width ? widest : longestWord;
    const qreal spare = width - floor;
    const qreal lacking = wanted - floor;
    QList<qreal> widths;
    for (qsizetype c = 0; c < widest.size(); ++c)
        widths << longestWord.at(c) + spare * (widest.at(c) - longestWord.at(c)) / lacking;
    return widths;
}

// Widths that fit the widest texts when the table has room. Otherwise the columns whose widest
// text fits an even share keep it, so one very long name cannot squeeze the others, and the
// wider ones share what is left, each still holding its longest word whole.
QList<qreal> columnWidths(const QList<qreal> &widest, const QList<qreal> &longestWord, qreal width)
{
    QList<bool> kept(widest.size(), false);
    qreal left = width;
    qsizetype open = widest.size();
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const qreal share = left / qreal(open);
        for (qsizetype c = 0; c < widest.size(); ++c) {
            if (!kept[c] && widest[c] <= share) {
                kept[c] = true;
                left -= widest[c];
                --open;
                changed = true;
            }
        }
    }
    QList<qreal> restWidest;
    QList<qreal> restWord;
    for (qsizetype c = 0; c < widest.size(); ++c) {
        if (!kept[c]) {
            restWidest << widest[c];
            restWord << longestWord[c];
        }
    }
    const QList<qreal> rest = sharedWidths(restWidest, restWord, qMax<qreal>(0, left));
    QList<qreal> widths;
    qsizetype next = 0;
    for (qsizetype c = 0; c < widest.size(); ++c)
        widths << (kept[c] ? widest[c] : rest[next++]);
    return widths;
}

DocBlockPtr summaryColumn(const QString &caption, const QString &amount, const QColor &color)
{
    return column({ text(caption, body(9).withColor(captionGrey), Qt::AlignHCenter),
                      text(amount, bold(13).withColor(color), Qt::AlignHCenter) },
        3);
}

// Widths for columns that want `wanted` within `total`: all as wanted when they fit; otherwise
// the narrow ones as wanted and the rest of the width shared evenly by the wide ones.
} // namespace

QString ReportEngine::financialReportFileName(const QDate &date, const QString &extension)
{
    return QStringLiteral("Financial_Report_") + AppDateUtils::toIsoDate(date) + u'.' + extension;
}

ReportDocument ReportEngine::buildFinancialReport(const FinancialReportInput &in)
{
    double billed = 0, collected = 0, outstanding = 0;
    for (const Bill &bill : in.bills) {
        billed += bill.totalAmount;
        collected += bill.paidAmount;
        outstanding += bill.remainingAmount;
    }
    const QDate today = Platform::clock().now().date();

    QList<DocBlockPtr> blocks;
    blocks << DocRowBlock::make(
        { { column(
                { text(QStringLiteral("FINANCIAL REPORT & STATEMENT"),
                      body(18).asBold().withColor(darkBlue)),
                    text(QStringLiteral("Rental income, billing charges, and outstanding balances"),
                        body(10).withColor(subtitleGrey)) },
                3),
              1 },
            { column({ gap(8),
                         text(QStringLiteral("Generated: ") + AppDateUtils::formatDate(today),
                             body(10).withColor(captionGrey), Qt::AlignRight) },
                  0),
                0, 150 } },
        12);
    blocks << gap(16);
    blocks << DocBoxBlock::make(
        DocRowBlock::make({ { summaryColumn(QStringLiteral("Total Billed"),
                                _formatPdfCurrency(MoneyMath::roundCents(billed)), pureBlack) },
                              { summaryColumn(QStringLiteral("Total Collected"),
                                  _formatPdfCurrency(MoneyMath::roundCents(collected)), green) },
                              { summaryColumn(QStringLiteral("Outstanding Balance"),
                                  _formatPdfCurrency(MoneyMath::roundCents(outstanding)), red) } },
            12),
        { QMarginsF(12, 12, 12, 12), summaryGrey, Qt::transparent, 0, 6 });
    blocks << gap(16);

    const QStringList headers { QStringLiteral("Type"), QStringLiteral("Period"),
        QStringLiteral("Property / Unit"), QStringLiteral("Tenant"), QStringLiteral("Due Date"),
        QStringLiteral("Total"), QStringLiteral("Paid"), QStringLiteral("Remaining"),
        QStringLiteral("Status") };
    QList<QStringList> cells;
    cells.reserve(in.bills.size());
    for (const Bill &bill : in.bills) {
        const auto property = in.propertiesById.constFind(bill.propertyId);
        const auto unit = in.unitsById.constFind(bill.unitId);
        const auto tenant = in.tenantsById.constFind(bill.tenantId);
        cells << QStringList { Enums::label(bill.billingType), bill.billingPeriod,
            (property != in.propertiesById.cend() ? property->name : QString())
                + QStringLiteral(" - ")
                + (unit != in.unitsById.cend() ? unit->unitNumber : QString()),
            tenant != in.tenantsById.cend() ? tenant->fullName : QString(),
            AppDateUtils::formatDate(bill.dueDate), _formatPdfCurrency(bill.totalAmount),
            _formatPdfCurrency(bill.paidAmount), _formatPdfCurrency(bill.remainingAmount),
            Enums::label(bill.status) };
    }
    const DocTextStyle headStyle = body(9).asBold().withColor(Qt::white);
    const DocTextStyle cellStyle = body(8);
    const QMarginsF padding(6, 4, 6, 4);
    // Each column is at least as wide as its longest word, so text wraps only at spaces; the
    // width left over goes to the columns in proportion to how much more their texts need.
    QList<qreal> widest;
    QList<qreal> longestWord;
    const qreal chrome = padding.left() + padding.right() + 1;
    for (qsizetype c = 0; c < headers.size(); ++c) {
        qreal line = 0;
        qreal word = 0;
        // An amount is one word: its code and figure are joined by a no-break space.
        const auto measure = [&line, &word](const QString &value, const DocTextStyle &style) {
            line = qMax(line, style.metrics().horizontalAdvance(DocTextBlock::shown(value)));
            for (const QString &part : value.split(u' ', Qt::SkipEmptyParts))
                word = qMax(word, style.metrics().horizontalAdvance(DocTextBlock::shown(part)));
        };
        measure(headers.at(c), headStyle);
        for (const QStringList &row : cells)
            measure(row.at(c), cellStyle);
        widest << line + chrome;
        longestWord << word + chrome;
    }
    const QMarginsF pageMargins(32, 32, 32, 32);
    const qreal tableWidth = QPageSize(QPageSize::A4).rect(QPageSize::Point).width()
        - pageMargins.left() - pageMargins.right();
    DocTableBlock::Look look;
    look.columnWeights = columnWidths(widest, longestWord, tableWidth);
    look.grid = true;
    look.lineColor = pureBlack;
    look.lineWidth = 1;
    look.headerFill = headerBlue;
    look.cellPadding = padding;
    look.repeatHeader = true;
    DocTableBlock::Row header;
    for (const QString &h : headers)
        header << text(h, headStyle, Qt::AlignHCenter);
    QList<DocTableBlock::Row> rows;
    rows.reserve(cells.size());
    for (const QStringList &row : cells) {
        DocTableBlock::Row cellsRow;
        for (const QString &value : row)
            cellsRow << text(value, cellStyle, Qt::AlignLeft | Qt::AlignTop);
        rows << cellsRow;
    }
    blocks << DocTableBlock::make(look, header, rows);

    DocumentLayout layout;
    layout.pageSize = QPageSize(QPageSize::A4);
    layout.margins = pageMargins;
    layout.body = column(blocks, 0);
    const QString fileName = financialReportFileName(today, QStringLiteral("pdf"));
    layout.title = fileName;
    return { fileName, std::make_shared<LaidOutDocument>(layout.paginate()) };
}
