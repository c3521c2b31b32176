/*
 * Sends a request for the update dialog to the installed function, or to the real dialog when that
 * function is empty.
 */
#include "features/settings/widgets/update_dialog_opener.h"

#include "shared/dialogs/app_update_dialog.h"

namespace UpdateDialogOpener {
namespace {
Opener &installed()
{
    static Opener opener;
    return opener;
}
} // namespace

void setOpener(Opener opener)
{
    installed() = std::move(opener);
}

QCoro::Task<void> open(QWidget *context, QString currentVersion, AppUpdateModel update)
{
    // A copy, because setOpener() may replace the installed function while this one is awaited.
    const Opener opener = installed();
    if (opener)
        co_await opener(context, currentVersion, update);
    else
        co_await AppUpdateDialog::show(context, currentVersion, update);
}

} // namespace UpdateDialogOpener
