#pragma once

#include "domain/entities/property.h"
#include "features/properties/property_card.h"

#include <QHash>
#include <QList>
#include <QWidget>

class AppButton;
class AppContext;
class CardListView;
class PropertyViewModel;
class QComboBox;
class QLineEdit;
class QVBoxLayout;

// The screen of "/properties": the owner's properties as cards, twelve at a time, with a search
// field and a type filter. Cards open the property's detail, edit it or delete it after a
// confirmation.
class PropertyListScreen final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 12;

    explicit PropertyListScreen(AppContext &context, QWidget *parent = nullptr);

    CardListView *list() const { return _list; }
    const PropertyCardDelegate::Rows &rows() const { return *_rows; }

    // The grid's columns for a window width.
    static int columnsFor(int windowWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct UnitCounts
    {
        int total = 0;
        int occupied = 0;
    };

    QWidget *_buildFilterBar();
    void _onModelChanged();
    // Back to the first page, then the change; the list follows when the model notifies.
    void _changeFilter(const std::function<void()> &change);
    void _addProperty();
    void _editProperty(const Property &property);
    void _deleteProperty(const Property &property);
    void _openProperty(const QString &propertyId);

    AppContext &_context;
    PropertyViewModel &_properties;
    PropertyCardDelegate::Rows *_rows;
    bool _resetPending = false;
    QVBoxLayout *_column;
    AppButton *_addButton;
    QLineEdit *_search;
    QComboBox *_typeFilter;
    CardListView *_list;
};
