#pragma once

#include "devserver/dev_http.h"
#include "devserver/dev_sync_store.h"

#include <QMap>
#include <QObject>
#include <QString>

namespace DevServer {

class Server;

// POST /sync/push and GET /sync/pull in the envelope the application reads, over SyncStore, for
// the account of the bearer token. Besides the server's own faults (401, stall, HTML, any reply)
// tests can refuse a push and fail the N-th pull page; local trials can slow every reply.
class SyncApi : public QObject
{
    Q_OBJECT

public:
    SyncApi(Server &server, QString databasePath);

    SyncStore &store() { return _store; }
    void open() { _store.open(); }

    // The next push is answered with this refusal and stores nothing.
    void refuseNextPush(int status = 422, const QString &message = QStringLiteral("Push refused."));
    // The n-th pull request from now (1 = the next) fails with this reply and merges nothing.
    void failPullPage(
        int n, int status = 500, const QString &message = QStringLiteral("Server error."));
    // Every later sync request is answered only after this many milliseconds (0: at once).
    void setReplyDelay(int milliseconds);

    static constexpr qint64 kMaxPageSize = 1000;

private:
    HttpResponse _push(const HttpRequest &request);
    HttpResponse _pull(const HttpRequest &request);
    std::optional<qint64> _account(const HttpRequest &request) const;

    Server &_server;
    SyncStore _store;
    std::optional<HttpResponse> _pushRefusal;
    QMap<int, HttpResponse> _pullFailures; // pulls still to come -> reply
    int _delayMs = 0;
};

} // namespace DevServer
