#pragma once

#include "core/services/provider_scope.h"

#include <QList>

namespace TestSupport {

// Records which view models a reload started, in order.
class RecordingProviderScope final : public ProviderScope
{
public:
    bool startReload(Model model) override
    {
        started << model;
        return true;
    }
    QList<Model> started;
};

} // namespace TestSupport
