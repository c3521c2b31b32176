#pragma once

#include <QString>

// Where the account and sync server lives.
class ApiEndpoints
{
public:
    // The built-in address, a setting of the build.
    static QString builtInBaseUrl();
    // API_BASE_URL of the loaded environment file when it names one (surrounding white space
    // removed), else the built-in address.
    static QString defaultBaseUrl();
};
