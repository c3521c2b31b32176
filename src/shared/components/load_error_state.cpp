/*
 * Fills an EmptyState with an error headline and a retry button, and offers two helpers for
 * screens that depend on several view models. errorOf picks the message to show, and retry starts
 * the loads again. The class does not connect the two: what the button does is the callback given
 * by the caller.
 */
#include "shared/components/load_error_state.h"

#include "shared/components/app_button.h"
#include "shared/view_models/view_model.h"

LoadErrorState::LoadErrorState(const QString &what, std::function<void()> onRetry, QWidget *parent)
    : EmptyState({ .icon = QStringLiteral("error_outline"),
                     .title = titleFor(what),
                     .message = {},
                     .actionLabel = QStringLiteral("Try again"),
                     .onAction = std::move(onRetry),
                     .actionIcon = QStringLiteral("refresh"),
                     .errorTone = true },
        parent)
{
    setObjectName(QStringLiteral("loadErrorState"));
    if (AppButton *button = actionButton())
        button->setObjectName(QStringLiteral("loadErrorRetry"));
}

QString LoadErrorState::titleFor(const QString &what)
{
    return QStringLiteral("Couldn't load ") + what;
}

std::optional<QString> LoadErrorState::errorOf(const QList<ViewModel *> &models)
{
    // The order of the list decides which error is shown when several models failed. Null entries
    // are skipped.
    for (const ViewModel *model : models) {
        // A model that is loading again may yet succeed: what it showed stays meanwhile.
        if (model && model->lastError() && !model->isLoading())
            return model->lastError();
    }
    return std::nullopt;
}

void LoadErrorState::retry(const QList<ViewModel *> &models)
{
    bool anyFailed = false;
    for (ViewModel *model : models) {
        // With three models of which one failed, just that one loads again and the others keep
        // their data.
        if (model && model->lastError()) {
            anyFailed = true;
            model->startLoad();
        }
    }
    if (anyFailed)
        return;
    // Reached when no model reports an error, so the button still does something.
    for (ViewModel *model : models) {
        if (model)
            model->startLoad();
    }
}
