#pragma once

#include "shared/components/tint_box.h"

#include <QList>
#include <QSet>
#include <functional>
#include <optional>

class AppButton;
class MonthTile;

// The billing months of a bill run: a year with a grid of its twelve months, quick choices for
// the year, and a line that sums up the chosen periods ("yyyy-MM", possibly of several years).
// A month already billed in the chosen category is marked.
class BillingMonthsPanel : public TintBox
{
    Q_OBJECT

public:
    // Whether the period already has a bill of the chosen category.
    using BilledTest = std::function<bool(const QString &period)>;

    BillingMonthsPanel(int year, QSet<QString> selected, QWidget *parent = nullptr);

    void setBilledTest(BilledTest billed);
    // Re-reads the marks, e.g. after the bills or the category changed.
    void refreshMarks();
    // The amount of one bill, for the total of the summary (shown only above 0).
    void setAmountPerBill(std::optional<double> amount);

    int shownYear() const { return _year; }
    void setShownYear(int year);
    // Sorted ascending.
    QStringList selectedPeriods() const;
    int selectedCount() const { return int(_selected.size()); }
    void togglePeriod(const QString &period);

    MonthTile *tile(int month) const { return _tiles.at(month - 1); }
    AppButton *previousYearButton() const { return _previousYear; }
    AppButton *nextYearButton() const { return _nextYear; }
    AppButton *allMonthsChip() const { return _allMonths; }
    AppButton *remainingMonthsChip() const { return _remainingMonths; }
    AppButton *clearYearChip() const { return _clearYear; }
    QString summaryText() const;

    // "Jan 2026, Mar 2026" for up to three periods, else "5 months (Nov 2025 – Mar 2026)".
    static QString summary(QStringList periods);
    static QString periodOf(int year, int month);

signals:
    // A tile was tapped (the quick choices do not count).
    void tileToggled();
    void selectionChanged();
    void shownYearChanged(int year);

private:
    void _addPeriods(int fromMonth);
    void _clearShownYear();
    void _refresh();

    int _year;
    QSet<QString> _selected;
    BilledTest _billed;
    std::optional<double> _amount;
    QList<MonthTile *> _tiles;
    ThemedLabel *_yearLabel;
    AppButton *_previousYear;
    AppButton *_nextYear;
    AppButton *_allMonths;
    AppButton *_remainingMonths;
    AppButton *_clearYear;
    TintBox *_summaryBox;
    ThemedLabel *_summary;
    ThemedLabel *_emptyNote;
};
