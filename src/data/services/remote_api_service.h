/*
 * Declares a thin layer over the API client that gives the sign-in calls fixed paths and reply
 * types and keeps no state besides the client reference.
 */
#pragma once

#include "core/network/api_client.h"

#include <QJsonObject>
#include <QString>

// The account calls of the sign-in session. Each returns the client's envelope unchanged.
class RemoteApiService
{
public:
    explicit RemoteApiService(ApiClient &apiClient);

    QCoro::Task<ApiResponse<QJsonObject>> login(const QString &login, const QString &password);
    QCoro::Task<ApiResponse<QJsonObject>> registerUser(const JsonBody &request);
    QCoro::Task<ApiResponse<QJsonObject>> resetPasswordWithDob(const QString &email,
        const QString &phone, const QString &dob, const QString &password,
        const QString &passwordConfirmation);
    QCoro::Task<ApiResponse<QJsonObject>> getMe();
    QCoro::Task<ApiResponse<ApiNoData>> logout();

    // Gives callers the same client these calls use, not a copy.
    ApiClient &apiClient() const { return _apiClient; }

private:
    // Not owned: the client has to outlive this service.
    ApiClient &_apiClient;
};
