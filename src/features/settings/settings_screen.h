#pragma once

#include "core/models/app_update_model.h"
#include "features/settings/widgets/settings_business_section.h"
#include "shared/actions/ui_action.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class AppButton;
class AppDropdown;
class AppTextField;
class IconGlyph;
class MoneyField;
class Navigator;
class QLabel;
class QToolButton;
class SettingsAppUpdateSection;
class SettingsSyncSection;
class SettingsViewModel;
class ThemedLabel;
class ToggleSwitch;

// The "/settings" page: business name, currency, billing defaults and the dark theme, edited
// through the settings view model; the sync and update blocks; the local database file's path
// with a copy button; and the application's name, version and build. Checks for a new release
// silently when it opens and whenever the application returns to the foreground. What it shows
// besides its own edits (the path, the version, the update check) is held by the view model.
class SettingsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsScreen(SettingsViewModel &viewModel, QWidget *parent = nullptr);
    ~SettingsScreen() override;

    QString selectedCurrencyCode() const { return _businessSection->selectedCurrencyCode(); }
    QString appVersion() const;
    QString buildNumber() const;
    QString databasePath() const;
    bool isCheckingUpdate() const;
    const std::optional<AppUpdateModel> &availableUpdate() const;

    AppButton *saveButton() const { return _saveButton; }
    SettingsBusinessSection *businessSection() const { return _businessSection; }
    AppTextField *businessNameField() const { return _businessSection->businessNameField(); }
    AppDropdown *currencyDropdown() const { return _businessSection->currencyDropdown(); }
    QWidget *customCurrencyRow() const { return _businessSection->customCurrencyRow(); }
    AppTextField *currencyCodeField() const { return _businessSection->currencyCodeField(); }
    AppTextField *currencySymbolField() const { return _businessSection->currencySymbolField(); }
    QString previewText() const { return _businessSection->previewText(); }
    AppTextField *dueDayField() const { return _businessSection->dueDayField(); }
    AppTextField *gracePeriodField() const { return _businessSection->gracePeriodField(); }
    MoneyField *lateFeeField() const { return _businessSection->lateFeeField(); }
    QString lateFeePrefix() const { return _businessSection->lateFeePrefix(); }
    ToggleSwitch *darkModeSwitch() const { return _darkSwitch; }
    IconGlyph *darkModeIcon() const { return _darkIcon; }
    QLabel *databasePathLabel() const { return _databasePathLabel; }
    QToolButton *copyPathButton() const { return _copyPathButton; }
    QString aboutTitle() const;
    SettingsAppUpdateSection *updateSection() const { return _updateSection; }
    SettingsSyncSection *syncSection() const { return _syncSection; }
    // Opens the update dialog; without one the dialog itself opens.
    void setNavigator(Navigator *navigator);
    // What a renter may use: the theme, the sync, the updates and the about card; the business
    // details and billing defaults (and their Save button) are the owner's.
    void setRenterView(bool renter);
    bool isRenterView() const { return _renterView; }

    // Chooses a value of the currency list as a user would.
    void chooseCurrency(const QString &code) { _businessSection->chooseCurrency(code); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildAppearanceSection(QWidget *parent);
    QWidget *_buildDatabaseCard(QWidget *parent);
    QWidget *_buildAboutCard(QWidget *parent);
    void _refreshFromViewModel();
    void _refreshVersion();
    void _refreshUpdateSection();
    void _copyDatabasePath();
    void _onForegroundChanged(bool foreground);
    void _startSave();
    void _startCheck(bool silent);
    void _startVersionAndCheck();

    QCoro::Task<void> _initAppVersionAndCheckUpdate();
    QCoro::Task<void> _checkUpdate(bool silent);
    QCoro::Task<void> _saveSettings(UiAction::Guard guard);

    SettingsViewModel &_viewModel;

    QWidget *_content = nullptr;
    AppButton *_saveButton = nullptr;
    ToggleSwitch *_darkSwitch = nullptr;
    IconGlyph *_darkIcon = nullptr;
    QLabel *_databasePathLabel = nullptr;
    QToolButton *_copyPathButton = nullptr;
    ThemedLabel *_aboutTitle = nullptr;
    QWidget *_aboutLogoHolder = nullptr;
    SettingsAppUpdateSection *_updateSection = nullptr;
    Navigator *_navigator = nullptr;
    SettingsSyncSection *_syncSection = nullptr;
    SettingsBusinessSection *_businessSection = nullptr;
    class PageHeader *_pageHeader = nullptr;
    bool _renterView = false;
};
