/*
 * Folds bursts of change signals into one deferred rebuild, and stacks a caption over a value
 * widget.
 */
#include "features/billing/widgets/billing_widgets.h"

#include "core/theme/app_typography.h"
#include "shared/components/themed_label.h"
#include "shared/theme/theme_controller.h"
#include "shared/view_models/view_model.h"

#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace BillingWidgets {

void rebuildOnChange(
    QObject *owner, const QList<ViewModel *> &models, std::function<void()> rebuild)
{
    // Each connection keeps its own copy of `queue`, so the flag is shared by pointer; three
    // models notifying in a row then queue one rebuild, not three.
    auto queued = std::make_shared<bool>(false);
    const auto queue = [owner, queued, rebuild] {
        if (*queued)
            return;
        *queued = true;
        // The flag drops before rebuild() so that a change raised during it queues another run.
        // With `owner` as context, its destruction cancels the pending call.
        QTimer::singleShot(0, owner, [queued, rebuild] {
            *queued = false;
            rebuild();
        });
    };
    for (ViewModel *model : models)
        QObject::connect(model, &ViewModel::changed, owner, queue);
    QObject::connect(&ThemeController::instance(), &ThemeController::themeChanged, owner, queue);
}

// The returned box has no parent, so the caller must place it; it takes ownership of `value`.
QWidget *captioned(const QString &label, QWidget *value, const char *name, int rightGap)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, rightGap, 0);
    column->setSpacing(3);
    column->addWidget(new ThemedLabel(label, &AppTypography::labelSmall, TextRole::muted));
    value->setObjectName(QString::fromLatin1(name));
    column->addWidget(value);
    return box;
}

} // namespace BillingWidgets
