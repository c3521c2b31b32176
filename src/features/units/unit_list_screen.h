#pragma once

#include "domain/entities/unit.h"
#include "features/units/unit_card.h"

#include <QList>
#include <QWidget>

class AgreementViewModel;
class AppButton;
class AppContext;
class CardListView;
class PropertyViewModel;
class QComboBox;
class QLineEdit;
class QVBoxLayout;

// The screen of "/units": the rentable units as cards, sixteen at a time, narrowed by a search
// text, a property and a status. Cards open the unit's detail or its form; "Add Unit" opens the
// form for a new unit of the selected property.
class UnitListScreen final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 16;

    explicit UnitListScreen(AppContext &context, QWidget *parent = nullptr);

    CardListView *list() const { return _list; }
    const UnitCardDelegate::Rows &rows() const { return *_rows; }
    static int columnsFor(int windowWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildFilterBar();
    void _onModelChanged();
    void _syncPropertyFilter();
    void _changeFilter(const std::function<void()> &change);
    void _fitSearch();
    void _addUnit();
    void _editUnit(const Unit &unit);
    void _openUnit(const QString &unitId);
    QString _propertyName(const QString &propertyId) const;

    AppContext &_context;
    PropertyViewModel &_properties;
    AgreementViewModel &_agreements;
    UnitCardDelegate::Rows *_rows;
    bool _resetPending = false;
    bool _hadProperties = false;
    QVBoxLayout *_column;
    AppButton *_addButton;
    QWidget *_filterBar;
    QLineEdit *_search;
    QComboBox *_propertyFilter;
    QComboBox *_statusFilter;
    CardListView *_list;
};
