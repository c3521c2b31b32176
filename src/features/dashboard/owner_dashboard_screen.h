#pragma once

#include "domain/entities/bill.h"
#include "domain/entities/payment.h"
#include "domain/entities/property.h"
#include "domain/entities/tenant.h"
#include "domain/entities/unit.h"
#include "domain/repositories/bill_overview.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class AppButton;
class AppContext;
class DashboardViewModel;
class FinancialTrendsChart;
class QScrollArea;
class QVBoxLayout;

// The owner's start screen: money and occupancy tiles, the four-month trend beside the overdue
// invoices, and the latest payments beside the dues coming up. It shows what the dashboard's
// view model holds; the refresh button (or F5) reloads it and then the billing data. The heading
// and the parts below it come in that order, one per turn of the event loop (finishBuilding()
// makes the rest at once).
class OwnerDashboardScreen : public QWidget
{
    Q_OBJECT

public:
    explicit OwnerDashboardScreen(AppContext &context, QWidget *parent = nullptr);

    // What the refresh button and F5 run: the dashboard's reload, then the billing data's.
    QCoro::Task<void> refresh();
    bool isRefreshing() const { return _refreshing; }
    // Makes the parts still to come now.
    void finishBuilding();
    // Makes the parts a first window shows, everything down to the trend row, and holds the
    // lists row (below that window's fold) until finishBuilding().
    void buildForFirstFrame();

    // Page margin for the window width.
    static int pageMargin(int windowWidth) { return windowWidth >= 600 ? 24 : 12; }
    // Tile columns and shape for the width a grid has.
    static std::pair<int, qreal> tileShape(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Shown anew: what depends on the month is worked out again, as one may have begun while the
    // page was hidden.
    void showEvent(QShowEvent *event) override;

private:
    // The heading's buttons, the heading, the money tiles, the portfolio tiles, the trend row,
    // the lists row.
    static constexpr int kParts = 6;
    void _buildNextPart();
    void _buildActions();
    void _buildHeading();
    void _buildPart();
    void _rebuild();
    void _startRefresh();
    void _setRefreshing(bool refreshing);
    void _recordPayment(std::optional<Bill> bill);
    QWidget *_moneyTiles();
    QWidget *_portfolioTiles();
    QWidget *_chartCard();
    QWidget *_overdueList();
    QWidget *_paymentsList();
    QWidget *_duesList();
    QString _tenantName(const QString &tenantId) const;
    QString _unitNumber(const QString &unitId) const;
    // Puts `content` into `host` in place of what it held.
    static void _refill(QWidget *host, QWidget *content);

    AppContext &_context;
    DashboardViewModel &_model;
    QScrollArea *_scroll;
    QVBoxLayout *_column;
    AppButton *_refreshButton = nullptr;
    QWidget *_actions = nullptr;
    FinancialTrendsChart *_chart = nullptr;
    QWidget *_moneyHost;
    QWidget *_portfolioHost;
    QWidget *_overdueHost = nullptr;
    QWidget *_paymentsHost = nullptr;
    QWidget *_duesHost = nullptr;
    bool _refreshing = false;
    // What the last rebuild showed: a notification with the same lists on the same day changes
    // nothing. The month's tiles and the trend follow the month, the overdue days the day.
    struct Shown
    {
        QList<BillOverview::Sums> billSums;
        QList<Bill> overdue;
        QList<Bill> upcoming;
        QList<Payment> payments;
        QList<Unit> units;
        QList<Tenant> tenants;
        QList<Property> properties;
        QDate day;
        int unreadableBills = 0;
    };
    std::optional<Shown> _shown;
    Shown _snapshot() const;
    int _partsBuilt = 0;
    bool _holdLastPart = false;
};
