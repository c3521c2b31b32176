#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class ShellSession;
class TenantPortalViewModel;

// What a renter sees: the current lease, the bills due now, the payment history with a receipt
// for each payment, and the lease's terms. It reads the portal's view model and changes nothing.
//
// After its first frame it asks the view model to load the signed-in user's records, once per
// screen; it rebuilds whenever the view model or the session changes. In order of precedence it
// shows a spinner while loading, the no-lease message without a tenant or an agreement, and
// otherwise the page.
class TenantPortalScreen : public QWidget
{
    Q_OBJECT

public:
    // Page margins: 24 from this width of the screen, 12 below.
    static constexpr int breakpoint = 600;

    TenantPortalScreen(
        TenantPortalViewModel &viewModel, ShellSession &session, QWidget *parent = nullptr);
    ~TenantPortalScreen() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Face { loading, loadError, noLease, page };

    Face _face() const;
    void _startLoad();
    void _rebuild();
    QWidget *_buildLoading();
    QWidget *_buildNoLease();
    QWidget *_buildLoadError();
    QWidget *_buildPage();
    QWidget *_buildDues(QWidget *parent);
    QWidget *_buildPayments(QWidget *parent);
    void _printReceipt(const QString &paymentId, QPointer<QWidget> button);
    void _applyMargins();

    TenantPortalViewModel &_viewModel;
    QPointer<ShellSession> _session;
    bool _firstFrameSeen = false;
    bool _loadStarted = false;
    QVBoxLayout *_root = nullptr;
    QPointer<QWidget> _body;
    QPointer<QVBoxLayout> _pageColumn;
};
