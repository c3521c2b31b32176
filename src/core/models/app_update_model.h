#pragma once

#include <QString>

// The update server's answer to "is there a newer release?".
struct AppUpdateModel
{
    bool updateAvailable = false;
    QString versionName;
    bool isMandatory = false;
};
