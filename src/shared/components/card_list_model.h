#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <functional>
#include <utility>

// The rows of a list of cards: the records a screen lists (a view model's filtered list, each
// with what its card shows besides), of which the first `shownLimit` are the model's rows; the
// list's paging raises the limit. Setting new records tells the view what changed: the rows whose
// record changed, rows added or removed at the end, or a reset when others took their places.
// Each row reads out as its card's name (Qt::AccessibleTextRole, also Qt::DisplayRole) and the
// rest of its card's text (Qt::AccessibleDescriptionRole).
class CardListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The record a row shows, by its key (a QString).
    static constexpr int keyRole = Qt::UserRole;

    explicit CardListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Every record, shown as a row or not.
    int totalCount() const { return _total; }
    int shownLimit() const { return _limit; }
    // Rows for the first `limit` records (fewer while there are fewer).
    void setShownLimit(int limit);

signals:
    // The number of records changed, shown or not.
    void totalCountChanged();

protected:
    // What the card of `row` reads out: its name first, then the rest in reading order.
    virtual QStringList _readOut(int row) const = 0;
    virtual QString _keyOf(int row) const = 0;
    // Whether records `a` and `b` are the same item (their cards stand for the same record),
    // and whether they are the same in every field.
    virtual bool _sameItem(int oldRow, int newRow) const = 0;
    virtual bool _sameRecord(int oldRow, int newRow) const = 0;
    // Replaces the records, between the steps below that tell the view: `swap` puts the new
    // records in place of the old ones, which the comparisons above read until then.
    void _replace(int newTotal, const std::function<void()> &swap);

private:
    int _total = 0;
    int _limit = 0;
};

// The rows of one kind of card. `Row` is a value with ==, whose `key()` names its record.
template<typename Row> class CardRows final : public CardListModel
{
public:
    // What a row's card reads out (its name, then the rest).
    using ReadOut = std::function<QStringList(const Row &)>;

    explicit CardRows(ReadOut readOut, QObject *parent = nullptr)
        : CardListModel(parent)
        , _readOutOf(std::move(readOut))
    { }

    const QList<Row> &rows() const { return _rows; }
    const Row &row(int index) const { return _rows.at(index); }
    const Row *rowAt(const QModelIndex &index) const
    {
        return index.isValid() && index.model() == this && index.row() < rowCount()
            ? &_rows.at(index.row())
            : nullptr;
    }
    void setRows(QList<Row> rows)
    {
        _next = std::move(rows);
        const int total = int(_next.size());
        _replace(total, [this] {
            _rows = std::move(_next);
            _next = {};
        });
    }

protected:
    QStringList _readOut(int row) const override
    {
        return _readOutOf ? _readOutOf(_rows.at(row)) : QStringList();
    }
    QString _keyOf(int row) const override { return _rows.at(row).key(); }
    bool _sameItem(int oldRow, int newRow) const override
    {
        return _rows.at(oldRow).key() == _next.at(newRow).key();
    }
    bool _sameRecord(int oldRow, int newRow) const override
    {
        return _rows.at(oldRow) == _next.at(newRow);
    }

private:
    ReadOut _readOutOf;
    QList<Row> _rows;
    QList<Row> _next; // while being set
};
