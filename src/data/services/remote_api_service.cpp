/*
 * Maps each account operation to one request of the API client, choosing the path, the JSON field
 * names and the type of the reply. None of the methods is a coroutine: they return the client's
 * own task, which the caller awaits for the response. No reply is inspected and no session state
 * is stored here.
 */
#include "data/services/remote_api_service.h"

RemoteApiService::RemoteApiService(ApiClient &apiClient)
    : _apiClient(apiClient)
{ }

QCoro::Task<ApiResponse<QJsonObject>> RemoteApiService::login(
    const QString &login, const QString &password)
{
    return _apiClient.post<QJsonObject>(QStringLiteral("/auth/login"),
        JsonBody { { QStringLiteral("login"), login }, { QStringLiteral("password"), password } });
}

QCoro::Task<ApiResponse<QJsonObject>> RemoteApiService::registerUser(const JsonBody &request)
{
    return _apiClient.post<QJsonObject>(QStringLiteral("/auth/register"), request);
}

QCoro::Task<ApiResponse<QJsonObject>> RemoteApiService::resetPasswordWithDob(const QString &email,
    const QString &phone, const QString &dob, const QString &password,
    const QString &passwordConfirmation)
{
    // The password and its confirmation are both sent as given; they are not compared here, so a
    // mismatch is not caught before the request.
    return _apiClient.post<QJsonObject>(QStringLiteral("/auth/forgot-password/reset"),
        JsonBody { { QStringLiteral("email"), email }, { QStringLiteral("phone"), phone },
            { QStringLiteral("dob"), dob }, { QStringLiteral("password"), password },
            { QStringLiteral("password_confirmation"), passwordConfirmation } });
}

QCoro::Task<ApiResponse<QJsonObject>> RemoteApiService::getMe()
{
    return _apiClient.get<QJsonObject>(QStringLiteral("/auth/me"));
}

QCoro::Task<ApiResponse<ApiNoData>> RemoteApiService::logout()
{
    return _apiClient.post<ApiNoData>(QStringLiteral("/auth/logout"));
}
