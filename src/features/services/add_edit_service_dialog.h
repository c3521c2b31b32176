#pragma once

#include "domain/entities/custom_service.h"
#include "shared/dialogs/form_dialog.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AppContext;
class AppDropdown;
class AppTextField;
class MoneyField;
class ServiceViewModel;
class ThemedLabel;
class ToggleSwitch;

// The form that adds a catalogue service or edits one: name, standard cost, default costing
// interval, description and the active switch. It saves through ServiceViewModel and closes with
// the saved service.
class AddEditServiceDialog final : public FormDialog
{
    Q_OBJECT

public:
    using QWidget::show;
    // Opens the form over `parent`'s window (a tap outside does not close it); completes with the
    // saved service, or none when it was closed without saving.
    static QCoro::Task<std::optional<CustomService>> show(
        QWidget *parent, AppContext &context, std::optional<CustomService> service = std::nullopt);

    AddEditServiceDialog(
        QWidget *parent, ServiceViewModel &services, std::optional<CustomService> service);

    bool isEditing() const { return _service.has_value(); }

protected:
    QCoro::Task<QString> save(UiAction::Guard guard) override;

private:
    QWidget *_buildTitle();
    QWidget *_buildActiveBox();
    void _setActive(bool active);

    ServiceViewModel &_services;
    std::optional<CustomService> _service;
    std::shared_ptr<std::optional<CustomService>> _result;
    AppTextField *_nameField;
    MoneyField *_costField;
    AppDropdown *_intervalField;
    AppTextField *_descField;
    ToggleSwitch *_activeSwitch = nullptr;
    ThemedLabel *_activeLine = nullptr;
    bool _isActive = true;
};
