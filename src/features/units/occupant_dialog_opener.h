#pragma once

#include "domain/entities/tenancy_agreement.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AppContext;
class QWidget;

// How the unit detail opens the agreement form for an occupant: the form of a new agreement on
// the unit, or the form of an occupant's agreement. The form belongs to the agreements; they
// register it here, and until they do the unit detail's occupant buttons stay disabled.
namespace OccupantDialogOpener {

struct Request
{
    std::optional<TenancyAgreement> agreement {};
    std::optional<QString> initialPropertyId {};
    std::optional<QString> initialUnitId {};
};

using Opener = std::function<QCoro::Task<void>(QWidget *parent, AppContext &context, Request)>;

void set(Opener opener);
bool isSet();
// Completes once the form has closed; at once when none is registered.
QCoro::Task<void> open(QWidget *parent, AppContext &context, Request request);

} // namespace OccupantDialogOpener
