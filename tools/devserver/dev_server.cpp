#include "devserver/dev_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace DevServer {

namespace {
constexpr qsizetype maxHeaderBytes = 64 * 1024;
constexpr qsizetype maxBodyBytes = 8 * 1024 * 1024;
} // namespace

Server::Server(Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
    , _accounts(std::make_unique<AccountStore>(_options.accounts))
    , _server(new QTcpServer(this))
{
    connect(_server, &QTcpServer::newConnection, this, &Server::_accept);
    installAccountApi(*this);
    _sync = new SyncApi(*this, _options.accounts.databasePath);
}

Server::~Server()
{
    stop();
}

bool Server::start(QString *error)
{
    try {
        _accounts->open();
        _sync->open();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    if (!_server->listen(_options.address, _options.port)) {
        if (error)
            *error = _server->errorString();
        return false;
    }
    return true;
}

void Server::stop()
{
    _server->close();
    _stalled.clear();
    const QList<QTcpSocket *> sockets = _connections.keys();
    _connections.clear();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

bool Server::isListening() const
{
    return _server->isListening();
}

quint16 Server::port() const
{
    return _server->serverPort();
}

QString Server::origin() const
{
    QString host = _server->serverAddress().toString();
    if (_server->serverAddress().protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("http://%1:%2").arg(host).arg(port());
}

QString Server::baseUrl() const
{
    return origin() + _options.basePath;
}

void Server::addRoute(const QByteArray &method, const QString &path, Handler handler)
{
    _routes[path.toUtf8()][QString::fromLatin1(method.toUpper())] = std::move(handler);
}

void Server::injectFault(Fault fault, const QString &path)
{
    _overrides.append({ path, fault, {} });
}

void Server::respondNext(const QString &path, HttpResponse response)
{
    _overrides.append({ path, std::nullopt, std::move(response) });
}

int Server::stalledCount() const
{
    return int(_stalled.size());
}

int Server::requestCount(const QString &path) const
{
    int count = 0;
    for (const RecordedRequest &request : _requests) {
        if (request.path == path)
            ++count;
    }
    return count;
}

void Server::releaseStalled()
{
    const QList<Stalled> stalled = std::exchange(_stalled, {});
    for (const Stalled &entry : stalled) {
        if (!entry.socket)
            continue;
        auto it = _connections.find(entry.socket.data());
        if (it == _connections.end())
            continue;
        it->busy = false;
        _send(entry.socket, _route(entry.request), entry.keepAlive, entry.request);
        if (entry.socket && _connections.contains(entry.socket.data()))
            _read(entry.socket);
    }
}

void Server::_accept()
{
    while (QTcpSocket *socket = _server->nextPendingConnection()) {
        if (_connections.size() >= _options.maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->setInterval(_options.idleTimeout);
        connect(idle, &QTimer::timeout, this, [this, socket] {
            const auto it = _connections.constFind(socket);
            if (it != _connections.constEnd() && !it->busy)
                _close(socket);
        });
        idle->start();
        _connections.insert(socket, { {}, false, idle });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            _connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void Server::_close(QTcpSocket *socket)
{
    _connections.remove(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void Server::_read(QTcpSocket *socket)
{
    auto it = _connections.find(socket);
    if (it == _connections.end())
        return;
    it->buffer += socket->readAll();
    it->idle->start();
    while (!it->busy) {
        const qsizetype headerEnd = it->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (it->buffer.size() > maxHeaderBytes)
                socket->abort();
            return;
        }
        const QList<QByteArray> lines = it->buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3) {
            _send(socket, HttpResponse::envelope(400, false, QStringLiteral("Bad request.")), false,
                {});
            return;
        }
        HttpRequest request;
        request.method = requestLine.at(0).toUpper();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(
                    line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        if (request.headers.contains("transfer-encoding")) {
            _send(socket, HttpResponse::envelope(411, false, QStringLiteral("Length required.")),
                false, request);
            return;
        }
        bool lengthOk = true;
        const qsizetype length = request.headers.contains("content-length")
            ? request.header("content-length").toLongLong(&lengthOk)
            : 0;
        if (!lengthOk || length < 0 || length > maxBodyBytes) {
            _send(socket, HttpResponse::envelope(413, false, QStringLiteral("Body too large.")),
                false, request);
            return;
        }
        if (it->buffer.size() < headerEnd + 4 + length)
            return;
        request.body = it->buffer.mid(headerEnd + 4, length);
        it->buffer.remove(0, headerEnd + 4 + length);

        const QUrl target(QString::fromUtf8(requestLine.at(1)));
        QString path = target.path();
        if (path.startsWith(_options.basePath + QLatin1Char('/')))
            path = path.mid(_options.basePath.size());
        else
            path = QStringLiteral("//outside") + path; // matches no route
        request.path = path;
        request.query = QUrlQuery(target);
        const bool keepAlive = request.header("connection").toLower() != "close";
        _handle(socket, request, keepAlive);
        it = _connections.find(socket);
        if (it == _connections.end())
            return;
    }
}

void Server::_handle(QTcpSocket *socket, const HttpRequest &request, bool keepAlive)
{
    if (_options.recordRequests) {
        _requests.append({ request.method, request.path });
        if (_requests.size() > _options.recordLimit)
            _requests.remove(0, _requests.size() - _options.recordLimit);
    }
    emit requestReceived(request);

    for (qsizetype i = 0; i < _overrides.size(); ++i) {
        if (!_overrides.at(i).path.isEmpty() && _overrides.at(i).path != request.path)
            continue;
        const Override override = _overrides.takeAt(i);
        if (!override.fault) {
            _send(socket, override.response, keepAlive, request);
            return;
        }
        switch (*override.fault) {
        case Fault::unauthorized:
            _send(socket, HttpResponse::envelope(401, false, QStringLiteral("Unauthenticated.")),
                keepAlive, request);
            return;
        case Fault::htmlOk:
            _send(socket,
                HttpResponse::html(200,
                    "<!DOCTYPE html><html><head><title>Welcome</title>"
                    "</head><body><h1>It works</h1></body></html>"),
                keepAlive, request);
            return;
        case Fault::stall:
            _connections[socket].busy = true;
            _stalled.append({ socket, request, keepAlive });
            return;
        case Fault::closeConnection:
            _close(socket);
            return;
        }
    }
    _send(socket, _route(request), keepAlive, request);
}

HttpResponse Server::_route(const HttpRequest &request) const
{
    const auto byPath = _routes.constFind(request.path.toUtf8());
    if (byPath == _routes.constEnd())
        return HttpResponse::envelope(404, false, QStringLiteral("Not found."));
    const auto handler = byPath->constFind(QString::fromLatin1(request.method));
    if (handler == byPath->constEnd())
        return HttpResponse::envelope(405, false, QStringLiteral("Method not allowed."));
    try {
        return (*handler)(request);
    } catch (const std::exception &e) {
        qWarning("[devserver] %s %s failed: %s", request.method.constData(),
            qPrintable(request.path), e.what());
        return HttpResponse::envelope(500, false, QStringLiteral("Server error."));
    }
}

void Server::_send(
    QTcpSocket *socket, const HttpResponse &response, bool keepAlive, const HttpRequest &request)
{
    if (_options.verbose) {
        QTextStream(stderr) << request.method << ' ' << _options.basePath << request.path << " -> "
                            << response.status << Qt::endl;
    }
    if (response.stallAfterBytes) {
        const QByteArray whole = response.serialise(keepAlive);
        const qsizetype sent = whole.size() - response.body.size()
            + std::clamp<qsizetype>(*response.stallAfterBytes, 0, response.body.size());
        socket->write(whole.left(sent));
        const auto it = _connections.find(socket);
        if (it != _connections.end())
            it->busy = true; // nothing more is read or sent on it
        return;
    }
    socket->write(response.serialise(keepAlive));
    if (!keepAlive || !response.sendContentLength) {
        _connections.remove(socket);
        socket->disconnectFromHost();
    } else if (const auto it = _connections.constFind(socket); it != _connections.constEnd()) {
        it->idle->start();
    }
}

} // namespace DevServer
