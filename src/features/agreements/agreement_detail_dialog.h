#pragma once

#include "domain/entities/tenancy_agreement.h"
#include "domain/entities/unit_service.h"
#include "shared/dialogs/responsive_dialog.h"

#include <QList>
#include <qcoro/qcorotask.h>

class AgreementViewModel;
class AppButton;
class AppContext;
class BillingViewModel;
class ProgressSpinner;
class PropertyViewModel;
class TenantViewModel;

// The read-only sheet of one tenancy agreement: tenant and premises, the money terms, the
// lease dates, the unit's services, terms and notes, with its five actions ("Close", "View
// Bills", "Edit / Services", "Statement PDF", "Print Agreement"). It shows the loaded state of
// its agreement and follows every reload; a tap outside closes it.
class AgreementDetailDialog final : public ResponsiveDialog
{
    Q_OBJECT

public:
    static constexpr int maxDialogWidth = 720;

    using QWidget::show;
    // Opens the sheet over `parent`'s window; completes when it has closed.
    static QCoro::Task<void> show(QWidget *parent, AppContext &context, TenancyAgreement agreement);

    AgreementDetailDialog(QWidget *parent, AppContext &context, TenancyAgreement agreement);
    ~AgreementDetailDialog() override;

    // The loaded agreement with the identifier the sheet was opened for, else that agreement.
    TenancyAgreement shownAgreement() const;
    const QList<UnitService> &unitServices() const { return _unitServices; }
    bool isLoadingServices() const { return _isLoadingServices; }
    bool isPrintingContract() const { return _isPrintingContract; }
    bool isPrintingStatement() const { return _isPrintingStatement; }
    bool isNarrow() const { return _narrow; }

    // (Re)reads the services of the agreement's unit; the list shown stays until they arrive.
    QCoro::Task<void> _loadServices();
    // The two documents, for the agreement shown.
    void _printContract();
    void _printStatement();
    void _editServices();
    void _viewBills();

signals:
    void servicesLoaded();

protected:
    void layoutPanel() override;

private:
    void _rebuild();
    QWidget *_buildTitle(const TenancyAgreement &agreement);
    QWidget *_buildContent(const TenancyAgreement &agreement);
    QWidget *_buildParties(const TenancyAgreement &agreement);
    QWidget *_buildFinancials(const TenancyAgreement &agreement);
    QWidget *_buildValidity(const TenancyAgreement &agreement);
    QWidget *_buildServices();
    QWidget *_buildTextSection(const QString &icon, const QString &title, const QString &text,
        bool italic, const QString &objectName);
    void _buildActions();
    void _setPrinting(AppButton *button, ProgressSpinner *spinner, const QString &icon, bool busy);

    QWidget *_sectionCard(
        const QString &icon, const QString &title, QWidget *content, QWidget *trailing = nullptr);
    static QWidget *_specTile(const QString &caption, QWidget *value);
    static QWidget *_labelValue(const QString &caption, const QString &value, bool bold = false);

    AppContext &_context;
    AgreementViewModel &_agreements;
    PropertyViewModel &_properties;
    TenantViewModel &_tenants;
    BillingViewModel &_billing;
    TenancyAgreement _agreement;

    QList<UnitService> _unitServices;
    bool _isLoadingServices = true;
    bool _isPrintingContract = false;
    bool _isPrintingStatement = false;
    bool _narrow = false;
    bool _rebuildQueued = false;

    AppButton *_closeButton = nullptr;
    AppButton *_billsButton = nullptr;
    AppButton *_editButton = nullptr;
    AppButton *_statementButton = nullptr;
    AppButton *_contractButton = nullptr;
    ProgressSpinner *_statementSpinner = nullptr;
    ProgressSpinner *_contractSpinner = nullptr;
};
