/*
 * Holds one opener function for the whole program, which set() replaces and open() awaits if it
 * exists.
 */
#include "features/units/occupant_dialog_opener.h"

namespace OccupantDialogOpener {
namespace {

Opener &registered()
{
    static Opener opener;
    return opener;
}

} // namespace

void set(Opener opener)
{
    registered() = std::move(opener);
}

bool isSet()
{
    return bool(registered());
}

QCoro::Task<void> open(QWidget *parent, AppContext &context, Request request)
{
    // A copy, so a set() while the form is open leaves this one alive.
    const Opener opener = registered();
    if (!opener)
        co_return;
    co_await opener(parent, context, std::move(request));
}

} // namespace OccupantDialogOpener
