#pragma once

#include "shared/components/empty_state.h"

#include <QList>
#include <optional>

class ViewModel;

// What a list shows when its load failed: the error's sentence and a "Try again" button, in
// place of the list and of its empty state (an empty list is not what the user has).
class LoadErrorState : public EmptyState
{
    Q_OBJECT

public:
    // `what` names the list in the headline: "Couldn't load <what>".
    LoadErrorState(const QString &what, std::function<void()> onRetry, QWidget *parent = nullptr);

    static QString titleFor(const QString &what);

    // The first failed load's sentence among `models` that are not loading again, if any.
    static std::optional<QString> errorOf(const QList<ViewModel *> &models);
    // Loads again each of `models` whose last load failed (all of them when none failed).
    static void retry(const QList<ViewModel *> &models);
};
