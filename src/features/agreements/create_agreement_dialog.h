#pragma once

#include "domain/entities/tenancy_agreement.h"
#include "features/agreements/agreement_service_config.h"
#include "shared/dialogs/form_dialog.h"

#include <QDateTime>
#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

class AgreementServiceRow;
class AgreementViewModel;
class AppContext;
class AppDatePicker;
class AppDropdown;
class AppTextField;
class BillingViewModel;
class MoneyField;
class ProgressSpinner;
class PropertyViewModel;
class QToolButton;
class QVBoxLayout;
class ServiceViewModel;
class TenantViewModel;
class ThemedLabel;

// What the agreement form opens for. Outside the dialog class: g++ 12 cannot take a nested
// struct with member initialisers as a default argument of the enclosing class.
struct CreateAgreementOptions
{
    std::optional<TenancyAgreement> agreement {}; // none: a new agreement
    std::optional<QString> initialPropertyId {}; // a new agreement's preselection
    std::optional<QString> initialUnitId {};
};

// The one form through which a tenancy agreement is created ("Create Tenancy / Lease
// Agreement") or edited with the services of its unit ("Edit Agreement & Assigned Services").
// A save goes through AgreementViewModel::createWithDues / updateWithDues, which also generate
// the current dues and reload the property and billing data; dues that could not be generated
// are told in an error notice, though the agreement stays saved. The main button stays disabled
// while the service rows are being built: a save then would hand over rows that are not the unit's.
class CreateAgreementDialog final : public FormDialog
{
    Q_OBJECT

public:
    using Options = CreateAgreementOptions;

    using QWidget::show;
    // Opens the form over `parent`'s window (a tap outside does not close it) and completes when
    // it has closed. Name the options on their own line before awaiting:
    //
    //     const CreateAgreementDialog::Options edit { .agreement = agreement };
    //     co_await CreateAgreementDialog::show(this, context, edit);
    static QCoro::Task<void> show(QWidget *parent, AppContext &context, Options options = {});

    CreateAgreementDialog(QWidget *parent, AppContext &context, Options options);
    ~CreateAgreementDialog() override;

    bool _isEdit() const { return _agreement.has_value(); }
    const std::optional<QString> &selectedPropertyId() const { return _selectedPropertyId; }
    const std::optional<QString> &selectedUnitId() const { return _selectedUnitId; }
    const std::optional<QString> &selectedTenantId() const { return _selectedTenantId; }
    const QDateTime &startDate() const { return _startDate; }
    const QDateTime &endDate() const { return _endDate; }
    bool servicesInitialized() const { return _servicesInitialized; }
    // Whether a build of the service rows is still on its way.
    bool isBuildingServices() const { return _finishedRun != _setupRun; }
    QList<AgreementServiceConfig> serviceConfigs() const;
    QList<AgreementServiceRow *> serviceRows() const { return _rows; }

    // Picks a unit as the unit choice does: its asking rent and deposit, then its service rows.
    void _onUnitSelected(const QString &unitId);
    void selectProperty(const std::optional<QString> &propertyId);
    void selectTenant(const std::optional<QString> &tenantId);
    void pickStartDate(const QDate &date);
    void pickEndDate(const QDate &date);
    // Rebuilds the service rows for the unit now selected; the newest build wins.
    QCoro::Task<void> _initializeServices();

signals:
    // A build of the service rows has stored its rows.
    void servicesBuilt();

protected:
    std::optional<QString> checkBeforeSave() override;
    QCoro::Task<QString> save(UiAction::Guard guard) override;

private:
    // The success notice, or, when the dues failed, an error notice shown here and none left.
    static QString _reportDues(const UiAction::Guard &guard, const QString &done,
        const std::optional<QString> &duesFailure);
    void _buildTitle();
    QWidget *_buildPartiesSection();
    QWidget *_buildEditCard();
    QWidget *_buildServicesSection();
    QWidget *_buildInfoBox();
    void _refreshChoices();
    void _refreshTenantItems();
    void _refreshUnitItems();
    void _refreshSharedNotice();
    void _refreshEditCard();
    void _replaceRows(const QList<AgreementServiceConfig> &configs);
    void _addNewServiceConfig(const CustomService &service);
    void _refreshServiceHeading();
    void _updateSubmitEnabled();
    void _openNewTenant();
    void _openNewService();

    AppContext &_context;
    AgreementViewModel &_agreements;
    PropertyViewModel &_properties;
    TenantViewModel &_tenants;
    ServiceViewModel &_services;
    BillingViewModel &_billing;
    std::optional<TenancyAgreement> _agreement;

    std::optional<QString> _selectedPropertyId;
    std::optional<QString> _selectedUnitId;
    std::optional<QString> _selectedTenantId;
    QDateTime _startDate;
    QDateTime _endDate;

    AppDropdown *_tenantField = nullptr;
    QToolButton *_addTenantButton = nullptr;
    AppDropdown *_propertyField = nullptr;
    AppDropdown *_unitField = nullptr;
    QWidget *_sharedNotice = nullptr;
    ThemedLabel *_sharedNoticeText = nullptr;
    ThemedLabel *_editTenantLine = nullptr;
    ThemedLabel *_editUnitLine = nullptr;
    AppDatePicker *_startField;
    AppDatePicker *_endField;
    MoneyField *_rentController;
    MoneyField *_depositController;
    AppTextField *_dueDayController;
    AppTextField *_gracePeriodController;
    MoneyField *_lateFeeController;
    AppTextField *_termsController;

    ThemedLabel *_servicesHeading = nullptr;
    ProgressSpinner *_servicesSpinner = nullptr;
    QWidget *_rowsBox = nullptr;
    QVBoxLayout *_rowsLayout = nullptr;
    ThemedLabel *_noServicesText = nullptr;
    QList<AgreementServiceRow *> _rows;
    bool _servicesInitialized = false;
    // The unit's stored services could not be read for the rows shown: an edit saved now would
    // drop them, so the save is refused.
    bool _unitServicesUnread = false;
    // The unit's stored services the rows were built from: a service kept keeps its identity.
    QList<UnitService> _storedServices;
    quint64 _setupRun = 0;
    quint64 _finishedRun = 0;

    // What an edit opened with, so that an untouched field keeps the stored value exactly.
    QString _openedRent;
    QString _openedDeposit;
    QString _openedLateFee;
    QString _openedTerms;
};
