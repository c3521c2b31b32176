#pragma once

#include "domain/entities/custom_service.h"
#include "features/services/service_card.h"

#include <QList>
#include <QWidget>
#include <functional>

class AppContext;
class AppDropdown;
class AppTextField;
class CardListView;
class QBoxLayout;
class ServiceViewModel;
class ThemedLabel;

// The catalogue of custom services ("/services"): four counters, the search and active filter,
// and the service cards twelve at a time, from which services are added, edited, switched on or
// off and deleted.
class ServiceListScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 12;
    static constexpr int statsBreakpoint = 650;
    static constexpr int compactBreakpoint = 600;

    explicit ServiceListScreen(AppContext &context, QWidget *parent = nullptr);
    ~ServiceListScreen() override;

    // The Material icon for a service's name: the first keyword the lower-case name holds.
    static QString _getServiceIcon(const QString &name);

    CardListView *list() const { return _list; }
    const ServiceCardDelegate::Rows &rows() const { return *_rows; }
    // Whether the counters share one row (else they scroll sideways).
    bool statsInRow() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildHeader(QWidget *parent);
    QWidget *_buildStatCards(QWidget *parent);
    QWidget *_buildStatItem(const QString &caption, const QString &icon, const QColor &color,
        ThemedLabel **value, QWidget *parent);
    QWidget *_buildFilters(QWidget *parent);
    void _refresh();
    // Stores a search or filter change, then starts again at the first page.
    void _changeFilter(const std::function<void()> &change);
    void _updateLayoutForWidth();

    void _openAdd();
    void _openEdit(const CustomService &service);
    void _toggle(const QString &serviceId);
    void _delete(const CustomService &service);

    AppContext &_context;
    ServiceViewModel &_viewModel;
    ServiceCardDelegate::Rows *_rows = nullptr;
    CardListView *_list = nullptr;
    class StatStrip *_stats = nullptr;
    ThemedLabel *_totalValue = nullptr;
    ThemedLabel *_activeValue = nullptr;
    ThemedLabel *_monthlyValue = nullptr;
    ThemedLabel *_annualValue = nullptr;
    QBoxLayout *_filterLayout = nullptr;
    AppTextField *_search = nullptr;
    AppDropdown *_activeFilter = nullptr;
    bool _resetOnRefresh = false;
};
