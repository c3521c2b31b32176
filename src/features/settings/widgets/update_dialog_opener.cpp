#include "features/settings/widgets/update_dialog_opener.h"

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

QCoro::Task<void> open(
    QWidget *context, const QString &currentVersion, const AppUpdateModel &update)
{
    const Opener opener = installed();
    if (opener)
        co_await opener(context, currentVersion, update);
}

} // namespace UpdateDialogOpener
