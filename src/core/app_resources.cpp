/*
 * Registers the embedded resources once, however often init() is called.
 */
#include "core/app_resources.h"

#include <QtGlobal>

// Outside the namespace because Q_INIT_RESOURCE does not work inside one.
static void initTolvexResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace AppResources {
void init()
{
    static const bool done = [] {
        initTolvexResources();
        return true;
    }();
    Q_UNUSED(done);
}
} // namespace AppResources
