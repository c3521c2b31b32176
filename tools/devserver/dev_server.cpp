/*
 * Runs a small HTTP/1.1 server on Qt sockets, with faults that can be queued to try out a client.
 * _accept enters each socket in _connections, _read cuts complete requests out of its buffer,
 * _handle applies a queued override or passes the request to _dispatch, and the answer leaves
 * through _send. _connections is the shared truth: a socket missing from it is finished with, so
 * the methods look it up again after any call that may have closed it. A connection marked busy
 * has a request in progress, and its further bytes wait in the buffer.
 */
#include "devserver/dev_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace DevServer {

namespace {
constexpr qsizetype maxHeaderBytes = 64 * 1024;
const QString kBodyTooLarge = QStringLiteral("Body too large.");
} // namespace

// The members are built from _options because the parameter has been moved from by then.
Server::Server(Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
    , _accounts(std::make_unique<AccountStore>(_options.accounts))
    , _server(new QTcpServer(this))
    , _passwords(std::make_unique<PasswordWorker>(_options.accounts.fastHashing))
{
    _clock.start();
    // Accepted connections wait in the kernel until we take them, not in a list of ours.
    _server->setMaxPendingConnections(64);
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
    // The stores are opened before listening, so no request can reach a handler while they are
    // still closed. Their exceptions become the error text.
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
    // The table is emptied before the sockets are aborted, and their signals to this object are
    // cut first, so that abort() can't call back into _forget while the list is walked.
    const QList<QTcpSocket *> sockets = _connections.keys();
    _connections.clear();
    _buffered = 0;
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

// The method is stored in upper case, as _read stores it in requests. A second handler for the
// same path and method replaces the first.
void Server::addRoute(const QByteArray &method, const QString &path, Handler handler)
{
    _routes[path.toUtf8()][QString::fromLatin1(method.toUpper())] = std::move(handler);
}

void Server::addAsyncRoute(const QByteArray &method, const QString &path, AsyncHandler handler)
{
    _asyncRoutes[path.toUtf8()][QString::fromLatin1(method.toUpper())] = std::move(handler);
}

// Queued for one request: _handle removes an override when it uses it. An empty path matches
// whichever request comes next.
void Server::injectFault(Fault fault, const QString &path)
{
    _overrides.append({ path, fault, {} });
}

void Server::respondNext(const QString &path, HttpResponse response)
{
    // The absent fault tells _handle to send the prepared response instead.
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

// Lets the held requests go on as if they had just arrived. They go directly to _dispatch, so they
// are neither recorded again nor caught by another override.
void Server::releaseStalled()
{
    // The list is taken out first; requests that stall while this loop runs land in a fresh list
    // and are not released with these.
    const QList<Stalled> stalled = std::exchange(_stalled, {});
    for (const Stalled &entry : stalled) {
        if (!entry.socket)
            continue;
        auto it = _connections.find(entry.socket.data());
        if (it == _connections.end())
            continue;
        it->busy = false;
        _dispatch(entry.socket, entry.request, entry.keepAlive);
        // The answer may have closed the connection. If it is still there, requests that came in
        // during the stall are waiting in its buffer and no new signal would announce them.
        if (entry.socket && _connections.contains(entry.socket.data()))
            _read(entry.socket);
    }
}

void Server::_accept()
{
    while (QTcpSocket *socket = _server->nextPendingConnection()) {
        // At the limit a newcomer gets in only if another connection can be given up; otherwise it
        // is dropped without an answer.
        if (_connections.size() >= _options.maxConnections && !_evictOne()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Both timers are children of the socket and are deleted with it, so the connection record
        // holds plain pointers to them.
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->setInterval(_options.idleTimeout);
        connect(idle, &QTimer::timeout, this, [this, socket] {
            // The timer can still fire between _close and the deferred deletion, and a handler may
            // be working when it does; the lookup and the busy test cover both.
            const auto it = _connections.constFind(socket);
            if (it != _connections.constEnd() && !it->busy)
                _close(socket);
        });
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] { _requestDeadline(socket); });
        idle->start();
        Connection connection;
        connection.idle = idle;
        connection.deadline = deadline;
        connection.lastActive = _clock.elapsed();
        _connections.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            _forget(socket);
            socket->deleteLater();
        });
    }
}

// Busy connections are never chosen, so false means that all of them have a request in progress.
bool Server::_evictOne()
{
    // An idle keep-alive connection costs its client one reconnect; then the request that has
    // taken longest, which is the likeliest to be a slow client's.
    QTcpSocket *idlest = nullptr;
    qint64 idleSince = 0;
    QTcpSocket *slowest = nullptr;
    qint64 startedAt = 0;
    for (auto it = _connections.cbegin(); it != _connections.cend(); ++it) {
        if (it->busy)
            continue;
        // A negative start time means that no request has begun, which makes the connection idle.
        if (it->requestStarted < 0) {
            if (!idlest || it->lastActive < idleSince) {
                idlest = it.key();
                idleSince = it->lastActive;
            }
        } else if (!slowest || it->requestStarted < startedAt) {
            slowest = it.key();
            startedAt = it->requestStarted;
        }
    }
    QTcpSocket *victim = idlest ? idlest : slowest;
    if (!victim)
        return false;
    _close(victim);
    return true;
}

// _buffered is the sum of all connection buffers, so the size must be taken off before the entry
// goes. A second call for the same socket does nothing.
void Server::_forget(QTcpSocket *socket)
{
    const auto it = _connections.constFind(socket);
    if (it == _connections.constEnd())
        return;
    _buffered -= it->buffer.size();
    _connections.erase(it);
}

void Server::_close(QTcpSocket *socket)
{
    _forget(socket);
    // Cut before abort(), which would otherwise emit disconnected and run the handler set up in
    // _accept.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

// Answers with an error and ends the connection. Unlike _close it leaves the signals connected,
// because the disconnected handler is what deletes the socket after the answer has been written
// out.
void Server::_refuse(QTcpSocket *socket, int status, const QString &message)
{
    // Forgotten first: nothing more is read on it; it is deleted once it has disconnected.
    _forget(socket);
    socket->write(HttpResponse::envelope(status, false, message).serialise(false));
    socket->disconnectFromHost();
}

// The request may have finished, or the connection gone, just before the timer fired; then there
// is nothing to answer. A client still sending an oversized body is told about the size, not the
// time.
void Server::_requestDeadline(QTcpSocket *socket)
{
    const auto it = _connections.constFind(socket);
    if (it == _connections.constEnd() || it->busy || it->requestStarted < 0)
        return;
    if (it->discarding > 0)
        _refuse(socket, 413, kBodyTooLarge);
    else
        _refuse(socket, 408, QStringLiteral("Request timeout."));
}

// Called for new bytes and also after a reply, when the buffer may already hold the next request.
// One pass of the loop takes at most one request, so several sent back to back are answered in
// order.
void Server::_read(QTcpSocket *socket)
{
    auto it = _connections.find(socket);
    if (it == _connections.end())
        return;
    const QByteArray arrived = socket->readAll();
    it->buffer += arrived;
    _buffered += arrived.size();
    it->lastActive = _clock.elapsed();
    // The limit covers the buffers of all connections together; the one whose bytes went over it
    // is refused.
    if (_buffered > _options.maxBufferedBytes) {
        _refuse(socket, 503, QStringLiteral("The server is busy. Please try again."));
        return;
    }
    while (!it->busy) {
        if (it->discarding > 0) {
            // A body too large to take is read to its end and dropped before the answer: a
            // connection closed while its client still sends is reset, and the client never reads
            // why.
            const qsizetype dropped = std::min<qsizetype>(it->buffer.size(), it->discarding);
            it->buffer.remove(0, dropped);
            _buffered -= dropped;
            it->discarding -= dropped;
            if (it->discarding > 0)
                return;
            _refuse(socket, 413, kBodyTooLarge);
            return;
        }
        // Nothing is left over, so the connection goes back to waiting: the request deadline stops
        // and the idle time starts again.
        if (it->buffer.isEmpty()) {
            it->requestStarted = -1;
            it->bodyPhase = false;
            it->deadline->stop();
            it->idle->start();
            return;
        }
        if (it->requestStarted < 0) {
            // A request has begun: the deadlines count from here, whatever arrives later.
            it->requestStarted = _clock.elapsed();
            it->idle->stop();
            it->deadline->start(_options.headerTimeout);
        }
        const qsizetype headerEnd = it->buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (it->buffer.size() > maxHeaderBytes)
                _refuse(socket, 431, QStringLiteral("Request headers too large."));
            return;
        }
        // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes
        // off.
        const QList<QByteArray> lines = it->buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        // Method, target and version, with single spaces between them: a doubled space adds an
        // empty part and is refused too.
        if (requestLine.size() != 3) {
            _refuse(socket, 400, QStringLiteral("Bad request."));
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
        // Only a Content-Length tells this reader where a body ends; a chunked one would be taken
        // for the start of the next request.
        if (request.headers.contains("transfer-encoding")) {
            _refuse(socket, 411, QStringLiteral("Length required."));
            return;
        }
        bool lengthOk = true;
        const qsizetype length = request.headers.contains("content-length")
            ? request.header("content-length").toLongLong(&lengthOk)
            : 0;
        if (!lengthOk || length < 0) {
            _refuse(socket, 413, kBodyTooLarge);
            return;
        }
        if (length > _options.maxBodyBytes) {
            it->buffer.remove(0, headerEnd + 4);
            _buffered -= headerEnd + 4;
            // The headers are already removed, so the count is of body bytes alone. The next pass
            // takes those that have arrived: with a length of 5000 and 1200 in the buffer, 3800
            // remain to be dropped.
            it->discarding = length;
            it->bodyPhase = true;
            const qint64 spent = _clock.elapsed() - it->requestStarted;
            it->deadline->start(int(std::max<qint64>(0, _options.requestTimeout.count() - spent)));
            continue;
        }
        // The 4 is the blank line that ends the headers. With headerEnd 100 and a length of 20,
        // the request is complete at 124 bytes.
        if (it->buffer.size() < headerEnd + 4 + length) {
            if (!it->bodyPhase) {
                // Headers are in; the body has what is left of the whole request's time.
                it->bodyPhase = true;
                // Time already used is taken off, so a slow header doesn't lengthen the whole.
                // With 30 s allowed and 4 s spent, 26 s are left; if more than the allowance is
                // gone, the timer fires at once.
                const qint64 spent = _clock.elapsed() - it->requestStarted;
                it->deadline->start(
                    int(std::max<qint64>(0, _options.requestTimeout.count() - spent)));
            }
            return;
        }
        request.body = it->buffer.mid(headerEnd + 4, length);
        // Only this request is cut away; bytes beyond it belong to the next one and stay.
        it->buffer.remove(0, headerEnd + 4 + length);
        _buffered -= headerEnd + 4 + length;
        it->requestStarted = -1;
        it->bodyPhase = false;
        it->deadline->stop();

        const QUrl target(QString::fromUtf8(requestLine.at(1)));
        QString path = target.path();
        // The slash is part of the test so that a base path of "/api" doesn't match "/apiary/x";
        // "/api/me" becomes "/me".
        if (path.startsWith(_options.basePath + QLatin1Char('/')))
            path = path.mid(_options.basePath.size());
        else
            path = QStringLiteral("//outside") + path; // matches no route
        request.path = path;
        request.query = QUrlQuery(target);
        const bool keepAlive = request.header("connection").toLower() != "close";
        _handle(socket, request, keepAlive);
        // Handling may have removed this connection or changed the table, so the old iterator
        // can't be used any more.
        it = _connections.find(socket);
        if (it == _connections.end())
            return;
    }
}

void Server::_handle(QTcpSocket *socket, const HttpRequest &request, bool keepAlive)
{
    // Recorded before the overrides, so requestCount includes requests that were faulted or left
    // stalled. Beyond the limit the oldest records go first.
    if (_options.recordRequests) {
        _requests.append({ request.method, request.path });
        if (_requests.size() > _options.recordLimit)
            _requests.remove(0, _requests.size() - _options.recordLimit);
    }
    emit requestReceived(request);

    // The earliest queued override that fits is used, and every way through the body below
    // returns, so one request uses up only one.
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
            // Marked busy so that the idle timer, the eviction and further requests leave the
            // connection alone until releaseStalled.
            if (const auto it = _connections.find(socket); it != _connections.end())
                it->busy = true;
            _stalled.append({ socket, request, keepAlive });
            return;
        case Fault::closeConnection:
            _close(socket);
            return;
        }
    }
    _dispatch(socket, request, keepAlive);
}

// Asynchronous handlers are looked up first. If the path or method has none, _route decides, with
// its own 404 and 405.
void Server::_dispatch(QTcpSocket *socket, const HttpRequest &request, bool keepAlive)
{
    const auto byPath = _asyncRoutes.constFind(request.path.toUtf8());
    const AsyncHandler *handler = nullptr;
    if (byPath != _asyncRoutes.constEnd()) {
        const auto found = byPath->constFind(QString::fromLatin1(request.method));
        if (found != byPath->constEnd())
            handler = &found.value();
    }
    if (!handler) {
        _send(socket, _route(request), keepAlive, request);
        return;
    }
    // Set before the handler runs, because it may reply at once or much later, and the next
    // request must not overtake this one.
    if (const auto it = _connections.find(socket); it != _connections.end())
        it->busy = true;
    QPointer<QTcpSocket> guarded(socket);
    QPointer<Server> self(this);
    // _send only uses the method and path for its log line, so the later reply carries those and
    // not the headers and body.
    const HttpRequest method { request.method, request.path, {}, {}, {} };
    auto replied = std::make_shared<bool>(false);
    // The reply may come after the client has left or the server is gone, hence the guarded
    // pointers. The shared flag is common to all copies of the reply, so only the first answer is
    // sent.
    const Reply reply = [self, guarded, keepAlive, method, replied](HttpResponse response) {
        if (*replied || !self || !guarded)
            return;
        *replied = true;
        const auto it = self->_connections.find(guarded.data());
        if (it == self->_connections.end())
            return;
        // Cleared before sending, because _send sets it again for a streamed, trickled or stalled
        // body.
        it->busy = false;
        self->_send(guarded, response, keepAlive, method);
        // Requests that arrived while the handler worked are in the buffer and need this call to
        // be taken up.
        if (guarded && self->_connections.contains(guarded.data()))
            self->_read(guarded);
    };
    try {
        (*handler)(request, reply);
    } catch (const std::exception &e) {
        qWarning("[devserver] %s %s failed: %s", request.method.constData(),
            qPrintable(request.path), e.what());
        // Uses the same reply, so a handler that had answered before it threw doesn't send a
        // second response.
        reply(HttpResponse::envelope(500, false, QStringLiteral("Server error.")));
    }
}

// A known path with the wrong method gives 405, an unknown path 404. An exception is logged in
// full but reaches the client only as a plain 500.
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
    // Tested before trickleEvery, which for a streamed body only sets the pace.
    if (response.streamBytes) {
        _stream(socket, response);
        return;
    }
    if (response.trickleEvery) {
        const QByteArray whole = response.serialise(keepAlive);
        // What precedes the body is the header block. It is sent at once, and the timer then sends
        // one body byte per tick: with 200 header bytes and a body of 5, the offsets 200 to 204.
        const qsizetype headers = whole.size() - response.body.size();
        socket->write(whole.left(headers));
        if (const auto it = _connections.find(socket); it != _connections.end())
            it->busy = true;
        auto *trickle = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(headers);
        connect(trickle, &QTimer::timeout, socket, [socket, trickle, whole, sent] {
            if (*sent >= whole.size()) {
                trickle->stop();
                return;
            }
            socket->write(whole.mid((*sent)++, 1));
        });
        trickle->start(*response.trickleEvery);
        return;
    }
    if (response.stallAfterBytes) {
        const QByteArray whole = response.serialise(keepAlive);
        // The clamp keeps the cut inside the body, so the headers are sent whole. With 200 header
        // bytes and a body of 100, a value of 40 sends 240 bytes and one of 500 sends all 300.
        const qsizetype sent = whole.size() - response.body.size()
            + std::clamp<qsizetype>(*response.stallAfterBytes, 0, response.body.size());
        socket->write(whole.left(sent));
        const auto it = _connections.find(socket);
        if (it != _connections.end())
            it->busy = true; // nothing more is read or sent on it
        return;
    }
    socket->write(response.serialise(keepAlive));
    // Without a length the client can recognise the end of the body only by the connection
    // closing, so it closes even when keep-alive was asked for.
    if (!keepAlive || !response.sendContentLength) {
        _forget(socket);
        socket->disconnectFromHost();
    } else if (const auto it = _connections.find(socket); it != _connections.end()) {
        it->lastActive = _clock.elapsed();
        it->idle->start();
    }
}

// Sends a body of streamBytes bytes without ever building it: the response's own body comes first
// and filler makes up the rest. The connection always closes at the end.
void Server::_stream(QTcpSocket *socket, const HttpResponse &response)
{
    HttpResponse head = response;
    head.body.clear();
    // Turned off because serialise() sees an emptied body here; the header added below gives the
    // full size that will follow.
    head.sendContentLength = false;
    if (response.sendContentLength)
        head.headers.append({ "Content-Length", QByteArray::number(*response.streamBytes) });
    socket->write(head.serialise(false));
    if (const auto it = _connections.find(socket); it != _connections.end())
        it->busy = true;

    static constexpr qint64 fastPiece = 64 * 1024;
    static constexpr qint64 slowPiece = 64;
    const qint64 total = *response.streamBytes;
    const QByteArray start = response.body;
    const QByteArray filler(fastPiece, 'a');
    auto sent = std::make_shared<qint64>(0);
    const bool slow = response.trickleEvery.has_value();
    // Writes the next piece; false once everything is out and the connection is closing.
    const auto writeNext = [socket, total, start, filler, sent, slow]() -> bool {
        if (*sent >= total) {
            socket->disconnectFromHost();
            return false;
        }
        // The last piece is cut to what is left. A total of 150000 goes out as 65536, 65536 and
        // 18928 bytes.
        const qint64 size = std::min<qint64>(total - *sent, slow ? slowPiece : fastPiece);
        QByteArray piece;
        if (*sent < start.size())
            piece = start.mid(*sent, size);
        // Fills the part of the piece that the response's own body doesn't cover; with a body of
        // 10 bytes the first fast piece has 65526 bytes of filler.
        piece += filler.left(size - piece.size());
        const qint64 written = socket->write(piece);
        if (written <= 0)
            return false; // the client went away
        *sent += written;
        return true;
    };
    if (slow) {
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [timer, writeNext] {
            if (!writeNext())
                timer->stop();
        });
        timer->start(*response.trickleEvery);
        return;
    }
    // A few pieces in the socket's buffer at a time: the body never piles up in memory.
    const auto fill = [socket, writeNext] {
        // Tops the socket up to about 256 KB. bytesWritten calls this again as data drains, so the
        // client's own speed sets the pace.
        while (socket->bytesToWrite() < 4 * fastPiece) {
            if (!writeNext())
                return;
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, fill);
    // The first call has to be made by hand, so that sending begins without waiting for the
    // headers to be reported as written.
    fill();
}

} // namespace DevServer
