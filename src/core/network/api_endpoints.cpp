/*
 * Chooses the server address: a non-blank API_BASE_URL from the environment wins over the
 * compiled-in one, which a build can replace by defining the macro.
 */
#include "core/network/api_endpoints.h"

#include "core/utils/app_environment.h"

#ifndef TOLVEX_DEFAULT_API_BASE_URL
#define TOLVEX_DEFAULT_API_BASE_URL "https://api.tolvex-ivrel.example/api/v1"
#endif

QString ApiEndpoints::builtInBaseUrl()
{
    return QStringLiteral(TOLVEX_DEFAULT_API_BASE_URL);
}

QString ApiEndpoints::defaultBaseUrl()
{
    const QString fromEnv = AppEnvironment::value(QStringLiteral("API_BASE_URL")).trimmed();
    return fromEnv.isEmpty() ? builtInBaseUrl() : fromEnv;
}
