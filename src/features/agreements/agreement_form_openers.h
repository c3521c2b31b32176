#pragma once

#include "domain/entities/custom_service.h"
#include "domain/entities/tenant.h"

#include <optional>
#include <qcoro/qcorotask.h>

class AppContext;
class QWidget;

// The forms the agreement form opens on top of itself.
namespace AgreementFormOpeners {

// "Add New Tenant": the saved tenant, or none when the form was closed without saving.
QCoro::Task<std::optional<Tenant>> newTenant(QWidget *from, AppContext &context);
// "New Service": the saved catalogue service, or none.
QCoro::Task<std::optional<CustomService>> newService(QWidget *from, AppContext &context);

} // namespace AgreementFormOpeners
