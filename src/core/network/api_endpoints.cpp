#include "core/network/api_endpoints.h"

#include "core/network/env_file.h"

#ifndef TOLVEX_DEFAULT_API_BASE_URL
#define TOLVEX_DEFAULT_API_BASE_URL "https://api.tolvex-ivrel.example/api/v1"
#endif

QString ApiEndpoints::builtInBaseUrl()
{
    return QStringLiteral(TOLVEX_DEFAULT_API_BASE_URL);
}

QString ApiEndpoints::defaultBaseUrl()
{
    if (EnvFile::isLoaded()) {
        const QString fromEnv = EnvFile::value(QStringLiteral("API_BASE_URL")).trimmed();
        if (!fromEnv.isEmpty())
            return fromEnv;
    }
    return builtInBaseUrl();
}
