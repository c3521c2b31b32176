/*
 * Creates the one shared instance on first call and returns it.
 */
#include "core/services/user_database_events.h"

UserDatabaseEvents &UserDatabaseEvents::instance()
{
    static UserDatabaseEvents events;
    return events;
}
