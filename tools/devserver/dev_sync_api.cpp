/*
 * Answers the two sync routes by checking the account first, then any scripted failure, then the
 * request's own fields, and only after that calling the store. The levers that tests set live in
 * members that later requests consume, so the order of those checks decides which request uses a
 * lever up. Refusals and results alike leave as an envelope, and the store's cursors are passed on
 * unchanged for the client to send back on its next pull.
 */
#include "devserver/dev_sync_api.h"

#include "devserver/dev_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimer>

namespace DevServer {

namespace {

HttpResponse unauthenticated()
{
    return HttpResponse::envelope(401, false, QStringLiteral("Unauthenticated."));
}

HttpResponse invalid(const QString &message)
{
    return HttpResponse::envelope(422, false, message);
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

// The constructor hands the path to the store without opening it, so open() has to run before the
// first sync request reaches a handler. Being a child of the server ties this object's life to the
// one whose routes capture it.
SyncApi::SyncApi(Server &server, QString databasePath)
    : QObject(&server)
    , _server(server)
    , _store(std::move(databasePath))
{
    server.addRoute("POST", QStringLiteral("/sync/push"),
        [this](const HttpRequest &request) { return _push(request); });
    server.addRoute("GET", QStringLiteral("/sync/pull"),
        [this](const HttpRequest &request) { return _pull(request); });
    // requestReceived comes before the request is routed, so a stall set here holds this very
    // request until the timer lets it go.
    connect(&server, &Server::requestReceived, this, [this](const HttpRequest &request) {
        if (_delayMs <= 0 || !request.path.startsWith(QLatin1String("/sync/")))
            return;
        _server.injectFault(Fault::stall, request.path);
        QTimer::singleShot(_delayMs, &_server, [this] { _server.releaseStalled(); });
    });
}

void SyncApi::refuseNextPush(int status, const QString &message)
{
    _pushRefusal = HttpResponse::envelope(status, false, message);
}

// An n below 1 counts as the next pull, and a second call with the same n replaces the earlier
// reply.
void SyncApi::failPullPage(int n, int status, const QString &message)
{
    _pullFailures.insert(qMax(1, n), HttpResponse::envelope(status, false, message));
}

void SyncApi::setReplyDelay(int milliseconds)
{
    _delayMs = qMax(0, milliseconds);
}

// A token that still maps to an id is not enough: the account behind it must also be found,
// otherwise both handlers answer 401.
std::optional<qint64> SyncApi::_account(const HttpRequest &request) const
{
    const std::optional<qint64> id = _server.accounts().accountForToken(request.bearerToken());
    if (!id || !_server.accounts().findById(*id))
        return std::nullopt;
    return id;
}

HttpResponse SyncApi::_push(const HttpRequest &request)
{
    const std::optional<qint64> account = _account(request);
    if (!account)
        return unauthenticated();
    // The refusal is used up here, after the account check, so a push answered 401 leaves it
    // waiting. It comes before the body is read, so even a malformed push consumes it.
    if (_pushRefusal)
        return *std::exchange(_pushRefusal, std::nullopt);
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return invalid(QStringLiteral("The request body must be a JSON object."));
    const QJsonValue changes = body->value(QLatin1String("changes"));
    // A missing field is refused too, since it reads as undefined. An empty object passes and
    // yields zero records with the current cursor.
    if (!changes.isObject())
        return invalid(QStringLiteral("The changes field must be an object."));

    SyncStore::PushOutcome outcome;
    try {
        // InvalidPush is thrown before the store begins its transaction, so this 422 means that
        // nothing of the push was kept.
        outcome = _store.push(*account, changes.toObject());
    } catch (const SyncStore::InvalidPush &error) {
        return invalid(QString::fromUtf8(error.what()));
    }
    QJsonObject summary;
    int total = 0;
    // Counts what was sent rather than what changed: deletions are included, even those of records
    // the store does not hold.
    for (const auto &[table, count] : outcome.received) {
        summary.insert(table, count);
        total += count;
    }
    const QJsonObject data {
        { QStringLiteral("server_timestamp"), nowSeconds() },
        { QStringLiteral("sync"),
            QJsonObject { { QStringLiteral("server_cursor"), outcome.serverCursor } } },
        { QStringLiteral("pushed_summary"), summary },
    };
    return HttpResponse::envelope(
        200, true, QStringLiteral("%1 records received.").arg(total), data);
}

HttpResponse SyncApi::_pull(const HttpRequest &request)
{
    const std::optional<qint64> account = _account(request);
    if (!account)
        return unauthenticated();

    // Count down the scripted page failures: the one that reaches 1 answers this request.
    QMap<int, HttpResponse> remaining;
    // With failures set for pulls 1 and 3, this pull takes the first and the other moves to key 2.
    // Pulls answered 401 do not count, but those with bad parameters do, because the parameters
    // are checked later.
    std::optional<HttpResponse> failure;
    for (auto it = _pullFailures.cbegin(); it != _pullFailures.cend(); ++it) {
        if (it.key() == 1)
            failure = it.value();
        else
            remaining.insert(it.key() - 1, it.value());
    }
    _pullFailures = remaining;
    if (failure)
        return *failure;

    // Absent parameters mean a pull from the start with 500 entries. Text that is not a number
    // clears its flag and is refused instead of being read as 0.
    bool fromOk = true;
    const QString fromText = request.query.queryItemValue(QStringLiteral("from_cursor"));
    const qint64 from = fromText.isEmpty() ? 0 : fromText.toLongLong(&fromOk);
    bool limitOk = true;
    const QString limitText = request.query.queryItemValue(QStringLiteral("limit"));
    const qint64 limit = limitText.isEmpty() ? 500 : limitText.toLongLong(&limitOk);
    if (!fromOk || from < 0 || !limitOk || limit < 1 || limit > kMaxPageSize)
        return invalid(
            QStringLiteral("from_cursor must be a cursor and limit 1 to %1.").arg(kMaxPageSize));

    // The range check above keeps the limit within 1 to kMaxPageSize, so narrowing it to int loses
    // nothing.
    const SyncStore::PullPage page = _store.pull(*account, from, int(limit));
    const QJsonObject data {
        { QStringLiteral("server_timestamp"), nowSeconds() },
        { QStringLiteral("sync"),
            QJsonObject {
                { QStringLiteral("from_cursor"), from },
                { QStringLiteral("to_cursor"), page.toCursor },
                { QStringLiteral("server_cursor"), page.serverCursor },
                { QStringLiteral("has_more"), page.hasMore },
            } },
        { QStringLiteral("cloud_updates"), page.updates },
    };
    // The count is of log entries read, which can exceed the records in cloud_updates: three edits
    // of one record in a page give "3 changes." and one record.
    return HttpResponse::envelope(
        200, true, QStringLiteral("%1 changes.").arg(page.entryCount), data);
}

} // namespace DevServer
