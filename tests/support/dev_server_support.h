#pragma once

#include "devserver/dev_server.h"

#include <memory>
#include <stdexcept>

namespace TestSupport {

// A dev server on a loopback port chosen by the operating system, with cheap password hashing,
// recording the method and path of each request.
inline std::unique_ptr<DevServer::Server> startDevServer(DevServer::ServerOptions options = {})
{
    options.accounts.fastHashing = true;
    options.recordRequests = true;
    auto server = std::make_unique<DevServer::Server>(options);
    QString error;
    if (!server->start(&error))
        throw std::runtime_error("dev server did not start: " + error.toStdString());
    return server;
}

// An account made straight in the server's store, with a fresh token.
struct DevAccount
{
    DevServer::Account account;
    QString password;
    QString token;
};

inline DevAccount createDevAccount(DevServer::Server &server,
    const QString &email = QStringLiteral("owner@example.com"),
    const QString &password = QStringLiteral("correct-horse-1"))
{
    DevServer::Account account;
    account.name = QStringLiteral("Asha Rao");
    account.email = email;
    account.phone = QStringLiteral("9876543210");
    account.dob = QStringLiteral("1990-04-12");
    account.businessName = QStringLiteral("Rao Estates");
    const std::optional<DevServer::Account> created = server.accounts().create(account, password);
    if (!created)
        throw std::runtime_error("account exists already");
    return { *created, password, server.accounts().issueToken(created->id) };
}

} // namespace TestSupport
