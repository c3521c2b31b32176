#pragma once

#include "devserver/dev_account_store.h"
#include "devserver/dev_http.h"
#include "devserver/dev_password_worker.h"
#include "devserver/dev_sync_api.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace DevServer {

// Ways a test can make the next matching request go wrong.
enum class Fault {
    unauthorized, // 401 with the envelope, whatever the request
    htmlOk, // status 200 with an HTML page
    stall, // no answer until releaseStalled() or stop()
    closeConnection, // the connection is closed without an answer
};

// What the server keeps of a request when recording is on: never a body or a token, which hold
// passwords and sessions. A test that needs them listens to requestReceived.
struct RecordedRequest
{
    QByteArray method;
    QString path; // below the base path
};

struct ServerOptions
{
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0; // 0: chosen by the operating system
    QString basePath = QStringLiteral("/api/v1");
    AccountStore::Options accounts;
    bool verbose = false; // one line per request on the console (never bodies or tokens)
    // Tests turn this on to count requests; only the newest recordLimit are kept.
    bool recordRequests = false;
    int recordLimit = 1000;
    // A connection that sends nothing for this long is closed, unless a stalled request of a
    // test holds it.
    std::chrono::milliseconds idleTimeout { 30000 };
    // From a request's first byte: its headers must be in within headerTimeout and the whole
    // request within requestTimeout, however steadily it trickles; otherwise 408 and closed.
    std::chrono::milliseconds headerTimeout { 10000 };
    std::chrono::milliseconds requestTimeout { 30000 };
    // At the limit a new connection takes the place of the one idle longest (else of the
    // oldest unfinished request); it is refused only when every connection is busy answering.
    int maxConnections = 512;
    // What all unfinished requests together may hold; the one that would pass it gets 503.
    qsizetype maxBufferedBytes = 64 * 1024 * 1024;
    // A longer body is read to its end, dropped and answered 413.
    qsizetype maxBodyBytes = 8 * 1024 * 1024;
};

// A small HTTP/1.1 server on loopback that serves the account API (and whatever routes later
// features add) below a base path, e.g. http://127.0.0.1:PORT/api/v1/auth/login.
class Server : public QObject
{
    Q_OBJECT

public:
    using Options = ServerOptions;
    using Handler = std::function<HttpResponse(const HttpRequest &)>;
    // Answers later (e.g. after a password hash on a worker thread) by calling the reply once;
    // the connection reads nothing more meanwhile.
    using Reply = std::function<void(HttpResponse)>;
    using AsyncHandler = std::function<void(const HttpRequest &, Reply)>;

    explicit Server(Options options = {}, QObject *parent = nullptr);
    ~Server() override;

    bool start(QString *error = nullptr);
    // Closes the port and every open connection.
    void stop();
    bool isListening() const;
    quint16 port() const;
    QString origin() const; // http://127.0.0.1:PORT
    QString baseUrl() const; // origin followed by the base path

    void addRoute(const QByteArray &method, const QString &path, Handler handler);
    void addAsyncRoute(const QByteArray &method, const QString &path, AsyncHandler handler);

    // Hashes and checks passwords off the event thread.
    PasswordWorker &passwords() { return *_passwords; }
    int connectionCount() const { return int(_connections.size()); }
    qsizetype bufferedBytes() const { return _buffered; }

    // One-shot: applies to the next request whose path (below the base path) is `path`, or to
    // the next request of any path when `path` is empty.
    void injectFault(Fault fault, const QString &path = {});
    void respondNext(const QString &path, HttpResponse response);
    // Answers the stalled requests normally now.
    void releaseStalled();
    int stalledCount() const;

    QList<RecordedRequest> requests() const { return _requests; }
    int requestCount(const QString &path) const;
    void clearRequests() { _requests.clear(); }

    AccountStore &accounts() { return *_accounts; }
    // The sync routes, their records and their test levers; kept in the accounts' file.
    SyncApi &sync() { return *_sync; }

signals:
    // Every request as it arrives, body and headers included; the server keeps none of it.
    void requestReceived(const DevServer::HttpRequest &request);

private:
    struct Connection
    {
        QByteArray buffer;
        bool busy = false; // a stalled or deferred request waits on this connection
        QTimer *idle = nullptr; // children of the socket
        QTimer *deadline = nullptr;
        qint64 requestStarted = -1; // ms on _clock when the unfinished request began
        bool bodyPhase = false; // its headers are in
        qint64 discarding = 0; // bytes still to come of a body too large to take
        qint64 lastActive = 0;
    };
    struct Override
    {
        QString path;
        std::optional<Fault> fault;
        HttpResponse response;
    };
    struct Stalled
    {
        QPointer<QTcpSocket> socket;
        HttpRequest request;
        bool keepAlive = true;
    };

    void _accept();
    // Makes room for one more connection; false when every connection is busy answering.
    bool _evictOne();
    void _close(QTcpSocket *socket);
    void _forget(QTcpSocket *socket);
    void _refuse(QTcpSocket *socket, int status, const QString &message);
    void _requestDeadline(QTcpSocket *socket);
    void _dispatch(QTcpSocket *socket, const HttpRequest &request, bool keepAlive);
    void _read(QTcpSocket *socket);
    void _handle(QTcpSocket *socket, const HttpRequest &request, bool keepAlive);
    HttpResponse _route(const HttpRequest &request) const;
    void _send(QTcpSocket *socket, const HttpResponse &response, bool keepAlive,
        const HttpRequest &request);
    void _stream(QTcpSocket *socket, const HttpResponse &response);

    Options _options;
    std::unique_ptr<AccountStore> _accounts;
    SyncApi *_sync = nullptr;
    QTcpServer *_server = nullptr;
    QHash<QTcpSocket *, Connection> _connections;
    QHash<QByteArray, QHash<QString, Handler>> _routes; // path -> method -> handler
    QHash<QByteArray, QHash<QString, AsyncHandler>> _asyncRoutes;
    std::unique_ptr<PasswordWorker> _passwords;
    QElapsedTimer _clock;
    qsizetype _buffered = 0;
    QList<Override> _overrides;
    QList<Stalled> _stalled;
    QList<RecordedRequest> _requests;
};

// Registers register, login, me, refresh, logout and the password reset below "/auth".
void installAccountApi(Server &server);

} // namespace DevServer
