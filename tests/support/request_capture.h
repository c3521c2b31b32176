#pragma once

#include "devserver/dev_server.h"

#include <QList>
#include <QObject>
#include <optional>

namespace TestSupport {

// Keeps every request a dev server receives, bodies and bearer tokens included, in the test's
// own memory for as long as it lives; the server itself keeps neither.
class RequestCapture
{
public:
    explicit RequestCapture(DevServer::Server &server)
        : _connection(QObject::connect(&server, &DevServer::Server::requestReceived,
            [this](const DevServer::HttpRequest &request) { requests << request; }))
    { }
    ~RequestCapture() { QObject::disconnect(_connection); }
    RequestCapture(const RequestCapture &) = delete;
    RequestCapture &operator=(const RequestCapture &) = delete;

    const DevServer::HttpRequest &last() const { return requests.constLast(); }
    // The newest request to `path` (below the base path), if there was one.
    std::optional<DevServer::HttpRequest> lastTo(const QString &path) const
    {
        for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
            if (it->path == path)
                return *it;
        }
        return std::nullopt;
    }

    QList<DevServer::HttpRequest> requests;

private:
    QMetaObject::Connection _connection;
};

} // namespace TestSupport
