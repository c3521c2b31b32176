/*
 * Drives the API client against a local development server and checks what a caller gets back: the
 * parsed envelope, the message for a failed call, the token renewal after a 401, and the bounds on
 * redirects, reply size and time. The client is a process-wide singleton, so init() resets its
 * settings and points it at a new server, and cleanup() detaches it again. A typical test queues
 * replies or faults on the server, makes a call through runSync(), then compares the reply with
 * the server's request counts, the captured requests and the records kept by the two callbacks.
 * Queuing has to come before the call, because a queued entry is used up by the next matching
 * request.
 */
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"
#include "core/network/token_store.h"
#include "core/utils/app_environment.h"
#include "support/dev_server_support.h"
#include "support/fake_platform.h"
#include "support/log_capture.h"
#include "support/process_memory.h"
#include "support/request_capture.h"
#include "support/run_sync.h"
#include "support/core_test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <algorithm>

using DevServer::Fault;
using DevServer::HttpResponse;

// Qt Test runs init() and cleanup() around every row of a data-driven test, so request counts and
// callback records start from zero for each row.
class TestApiClient : public QObject
{
    Q_OBJECT

private:
    // Holds the preferences in which TokenStore keeps its token. A new instance per test means
    // that no stored token carries over to the next one.
    std::unique_ptr<TestSupport::FakePlatform> _platform;
    std::unique_ptr<DevServer::Server> _server;
    // Built on *_server, so it is created after the server and released before it. Its last() is
    // how tests see the token and the body that were really sent.
    std::unique_ptr<TestSupport::RequestCapture> _sent;
    // This count and the list of tokens below are written only by the callbacks that init()
    // installs. Together they tell a refused refresh (count 1, list empty) from a successful one
    // (count 0, one token).
    int _unauthorizedCalls = 0;
    QStringList _refreshedTokens;

    ApiClient &client() { return ApiClient::instance(); }

    // Waits for a GET that the server answers with 401 unless a valid token comes with it. Tests
    // queue their replies and faults under the same "/auth/me" path to steer this one call.
    ApiResponse<QJsonObject> me() { return runSync(client().get<QJsonObject>("/auth/me")); }

    // Leaves the content type at the default of HttpResponse; a test that needs another one sets
    // it on the result before queuing it.
    static HttpResponse jsonReply(int status, const QByteArray &json)
    {
        HttpResponse response;
        response.status = status;
        response.body = json;
        return response;
    }

    // A port on which nothing listens.
    static quint16 closedPort()
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. The number has to be read before close(), since
        // a server that does not listen reports port 0.
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private slots:
    void init()
    {
        _platform = std::make_unique<TestSupport::FakePlatform>();
        _server = TestSupport::startDevServer();
        _sent = std::make_unique<TestSupport::RequestCapture>(*_server);
        // The environment values are shared by the whole process, and the test of the default
        // address fills them, so they are emptied here.
        AppEnvironment::clear();
        client().setBaseUrl(_server->baseUrl());
        client().clearToken();
        // Two tests shorten the time-out to a few hundred milliseconds. As the client outlives
        // them, the next test would inherit that without this line.
        client().setRequestTimeout(std::chrono::seconds(30));
        _unauthorizedCalls = 0;
        _refreshedTokens.clear();
        // Both callbacks capture this test object, while the client lives on after it; cleanup()
        // therefore has to take them away.
        client().onUnauthorized = [this] { ++_unauthorizedCalls; };
        client().onTokenRefreshed = [this](const QString &token) { _refreshedTokens << token; };
    }

    void cleanup()
    {
        // The callbacks go first, so nothing that happens while the server is taken down can still
        // change the records. The capture then goes before the server it was built on.
        client().onUnauthorized = nullptr;
        client().onTokenRefreshed = nullptr;
        _sent.reset();
        _server.reset();
        _platform.reset();
    }

    void baseUrlAndPathsAreNormalised_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QString() << "/auth/me";
        QTest::newRow("trailing slash on base") << "/"
                                                << "/auth/me";
        QTest::newRow("path without leading slash") << QString() << "auth/me";
        QTest::newRow("both") << "/"
                              << "auth/me";
    }

    void baseUrlAndPathsAreNormalised()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, path);
        // With the "both" row the base ends in a slash and the path has none at its start, so
        // joining needs exactly one slash put between them. The getter must return the base
        // without the trailing slash in every row.
        client().setBaseUrl(_server->baseUrl() + suffix);
        QCOMPARE(client().baseUrl(), _server->baseUrl());
        const auto reply = runSync(client().get<QJsonObject>(path));
        QCOMPARE(reply.statusCode, 401); // no token: the server refuses, but it was reached
        // The single count also shows that a 401 received without a token is not followed by a
        // repeat of the request.
        QCOMPARE(_server->requestCount("/auth/me"), 1);
    }

    void defaultBaseUrlComesFromTheEnvironmentFile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString builtIn = ApiEndpoints::builtInBaseUrl();
        QTest::newRow("not loaded") << QString() << builtIn;
        QTest::newRow("empty value") << "" << builtIn;
        QTest::newRow("only spaces") << "   " << builtIn;
        // The spaces around the address must be trimmed, which is also why a value of three spaces
        // counts as no value and gives the built-in address.
        QTest::newRow("given") << " http://127.0.0.1:9/api/v1 "
                               << "http://127.0.0.1:9/api/v1";
    }

    void defaultBaseUrlComesFromTheEnvironmentFile()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // Only the null value of the "not loaded" row leaves the environment cleared. The empty
        // string is not null, so it is set, and a blank API_BASE_URL is tested apart from a
        // missing one.
        if (!value.isNull())
            AppEnvironment::set({ { "OTHER", "1" }, { "API_BASE_URL", value } });
        QCOMPARE(ApiEndpoints::defaultBaseUrl(), expected);
        QVERIFY(ApiEndpoints::builtInBaseUrl().endsWith("/api/v1"));
        // init() has already set the test server's address, so the comparison below passes only if
        // initFromEnv() replaces it.
        client().initFromEnv();
        QCOMPARE(client().baseUrl(), expected);
    }

    void envelopeIsRead()
    {
        // The queued reply takes the place of the server's own answer, so this succeeds without a
        // token. It carries success together with errors, which shows that the members are read
        // independently: errors do not turn success into failure.
        _server->respondNext("/auth/me",
            jsonReply(200,
                R"({"success":true,"message":"ok","data":{"id":7},)"
                R"("meta":{"page":1},"errors":{"name":["bad"]}})"));
        const auto reply = me();
        QVERIFY(reply.success);
        QCOMPARE(reply.message, "ok");
        QCOMPARE(reply.data->value("id").toInt(), 7);
        QCOMPARE(reply.meta->value("page").toInt(), 1);
        QVERIFY(reply.errors->contains("name"));
        QCOMPARE(reply.statusCode, 200);
    }

    // The fallback depends on the status. A body that is no valid envelope gives the unreadable
    // message when the status is a success such as 200 or 201, and "HTTP 502: Bad Gateway" or the
    // like when it is an error. An empty body is judged by the status alone, so an empty 200 is a
    // success here.
    void unreadableRepliesFallBackToTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        const QByteArray json = "application/json";
        const QString unreadable = ApiClient::unreadableReplyMessage();
        QTest::newRow("empty 200") << 200 << json << QByteArray() << true << "HTTP 200: OK";
        QTest::newRow("empty 500")
            << 500 << json << QByteArray() << false << "HTTP 500: Internal Server Error";
        QTest::newRow("HTML 200") << 200 << QByteArray("text/html")
                                  << QByteArray("<!DOCTYPE html><html><body>Hi</body></html>")
                                  << false << unreadable;
        QTest::newRow("HTML 502") << 502 << QByteArray("text/html")
                                  << QByteArray("<html>Bad gateway</html>") << false
                                  << "HTTP 502: Bad Gateway";
        // The byte C3 opens a two-byte UTF-8 sequence, but 28 is "(" and cannot continue it. The
        // text must be refused as a whole, not patched with a replacement character, although the
        // JSON around it is well formed.
        QTest::newRow("invalid UTF-8 200")
            << 200 << json << QByteArray("{\"success\":true,\"message\":\"\xC3\x28\"}") << false
            << unreadable;
        QTest::newRow("a list") << 200 << json << QByteArray("[1,2]") << false << unreadable;
        QTest::newRow("success not a bool")
            << 201 << json << QByteArray(R"({"success":"yes"})") << false << unreadable;
        // One member of the wrong type discards the whole envelope: the number 5 as message means
        // that the status text is used, even though success was readable.
        QTest::newRow("message not text")
            << 422 << json << QByteArray(R"({"success":false,"message":5})") << false
            << "HTTP 422: Unprocessable Content";
        QTest::newRow("data not an object")
            << 200 << json << QByteArray(R"({"success":true,"data":"x"})") << false << unreadable;
        QTest::newRow("errors not an object")
            << 422 << json << QByteArray(R"({"success":false,"errors":["x"]})") << false
            << "HTTP 422: Unprocessable Content";
    }

    void unreadableRepliesFallBackToTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        HttpResponse response = jsonReply(status, body);
        response.contentType = contentType;
        _server->respondNext("/auth/me", response);
        const auto reply = me();
        QCOMPARE(reply.success, success);
        QCOMPARE(reply.message, message);
        QCOMPARE(reply.statusCode, status);
        // Nothing is kept from a body that was refused, not even the members that had the right
        // type.
        QVERIFY(!reply.data && !reply.meta && !reply.errors);
    }

    // The log names the start of the body for whoever looks into it, but never a credential.
    void unreadableReplyLogsTheStartOfItsBody()
    {
        // Two credentials are in play: the one the client holds and the one inside the body below.
        // The shared prefix "tok-secret" lets a single check cover both.
        client().setToken("tok-secret-1");
        TestSupport::LogCapture log;
        // The text breaks off after "oops", so it cannot be parsed and the token cannot be found
        // by its place in a JSON tree. The log has to hide it by working on the raw text.
        _server->respondNext("/auth/me",
            jsonReply(200, R"({"success":true,"data":{"token":"tok-secret-2"},"oops")"));
        QCOMPARE(me().message, ApiClient::unreadableReplyMessage());
        const QStringList lines = log.linesStartingWith("[ApiClient] Unreadable reply (HTTP 200");
        QCOMPARE(lines.size(), 1);
        // The expected start ends at the quote that opens the key "token", so the test leaves open
        // how the log shows the part from there on.
        const QString start = QStringLiteral("{\"success\":true,\"data\":{\"");
        QVERIFY2(lines.first().contains(start), qPrintable(lines.first()));
        QVERIFY(!lines.first().contains("tok-secret"));

        // Without this the line from the first reply would be counted again and the size check
        // below would find two.
        log.clear();
        _server->injectFault(Fault::htmlOk, "/auth/me");
        QCOMPARE(me().message, ApiClient::unreadableReplyMessage());
        const QStringList html = log.linesStartingWith("[ApiClient] Unreadable reply (HTTP 200");
        QCOMPARE(html.size(), 1);
        QVERIFY2(html.first().contains("<"), qPrintable(html.first()));
        QVERIFY(!html.first().contains("tok-secret"));
    }

    void envelopeWithoutSuccessIsAFailure()
    {
        // A missing success counts as false even with status 200, while data is still handed over.
        // A null message is accepted and becomes an empty text, unlike a number, which makes the
        // envelope unreadable.
        _server->respondNext("/auth/me", jsonReply(200, R"({"data":{"id":1},"message":null})"));
        const auto reply = me();
        QVERIFY(!reply.success);
        QCOMPARE(reply.message, QString());
        QVERIFY(reply.data);
    }

    void jsonIsReadAsUtf8WhateverTheCharset()
    {
        // The rupee sign is three bytes in UTF-8 (E2 82 B9). Following the charset named in the
        // header would turn it into three separate characters.
        HttpResponse response
            = jsonReply(200, QByteArray(R"({"success":true,"message":"₹ 500 paid"})"));
        response.contentType = "application/json; charset=iso-8859-1";
        _server->respondNext("/auth/me", response);
        QCOMPARE(me().message, QStringLiteral("₹ 500 paid"));
    }

    void requestsCarryTheTokenAndJsonBody()
    {
        client().setToken("tok-123");
        // A path with no route: a 404 triggers no token renewal, so this request stays the last.
        runSync(client().post<QJsonObject>("/echo", JsonBody { { "b", 1 }, { "a", "x" } }));
        const DevServer::HttpRequest request = _sent->last();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.bearerToken(), "tok-123");
        // The keys arrive as they were added, "b" before "a". A QJsonObject would have sorted
        // them, which is why JsonBody is used where order matters.
        QCOMPARE(request.body, R"({"b":1,"a":"x"})");
        // A post without a body argument sends zero bytes, not an empty JSON object.
        runSync(client().post<ApiNoData>("/auth/logout"));
        QCOMPARE(_sent->last().body, QByteArray());
    }

    // A nested object added to an ordered body keeps its own key order on the wire.
    void nestedOrderedObjectsKeepTheirKeyOrder()
    {
        JsonBody body { { "z", 1 }, { "a", "x" } };
        // "properties" stands before "bills", the reverse of sorted order, so going through a
        // QJsonObject at any level would show in the encoded text.
        body.appendMember(QStringLiteral("changes"),
            JsonBody::orderedObject({ { QStringLiteral("properties"), QJsonArray { 1 } },
                { QStringLiteral("bills"), QJsonArray {} } }));
        QCOMPARE(body.encode(), R"({"z":1,"a":"x","changes":{"properties":[1],"bills":[]}})");
        // Without order the same content, sorted.
        QCOMPARE(JsonBody::encodeValue(body.toJsonValue()),
            R"({"a":"x","changes":{"bills":[],"properties":[1]},"z":1})");
    }

    void persistedTokenIsLoadedWhenNoneIsHeld()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        // Saved to the store only: setToken() is not called, so the client holds no token until
        // me() makes it look there.
        TokenStore::save(account.token);
        const QString stored = _platform->preferences.values.value("auth_jwt_token").toString();
        QVERIFY(!stored.isEmpty());
        // The preference must not contain the token in readable form. This checks the raw stored
        // value, past TokenStore::load().
        QVERIFY(!stored.contains(account.token));
        const auto reply = me();
        QVERIFY(reply.success);
        // After the first request the client holds the loaded token itself.
        QCOMPARE(client().token(), std::optional<QString>(account.token));
    }

    void undecryptableStoredTokenCountsAsAbsent()
    {
        // Written straight into the preferences, past TokenStore::save(), so the value lacks the
        // protection that load() expects.
        _platform->preferences.values.insert(
            "auth_jwt_token", QStringLiteral("bm90LXByb3RlY3RlZA=="));
        // The request still goes out, just without a bearer token, and the server's 401 comes back
        // as for a user who is not signed in.
        QCOMPARE(me().statusCode, 401);
        QVERIFY(!client().hasToken());
        QCOMPARE(_sent->last().bearerToken(), QString());
    }

    void pathsThatNeverRefreshReturnThe401Unchanged_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("login") << "/auth/login";
        QTest::newRow("register") << "/auth/register";
        QTest::newRow("reset") << "/auth/forgot-password/reset";
        // The exempt paths are compared without regard to case; otherwise this spelling would
        // start a refresh.
        QTest::newRow("refresh, any case") << "/Auth/Refresh";
    }

    void pathsThatNeverRefreshReturnThe401Unchanged()
    {
        QFETCH(QString, path);
        // A token is held on purpose. Without one no refresh would run for any path, and the test
        // would prove nothing about the exempt ones.
        client().setToken("held-token");
        // No path is given, so the fault meets whatever path the row asks for.
        _server->injectFault(Fault::unauthorized);
        const auto reply = runSync(client().post<QJsonObject>(path, QJsonObject {}));
        QCOMPARE(reply.statusCode, 401);
        QCOMPARE(reply.message, "Unauthenticated.");
        QCOMPARE(_server->requestCount("/auth/refresh"), 0);
        QCOMPARE(_unauthorizedCalls, 0);
    }

    // With no token there is nothing to renew, so the 401 goes straight to the caller and
    // onUnauthorized stays silent; it reports a refresh that failed, not every 401.
    void a401WithoutTokenRunsNoRefresh()
    {
        QCOMPARE(me().statusCode, 401);
        QCOMPARE(_server->requestCount("/auth/refresh"), 0);
        QCOMPARE(_unauthorizedCalls, 0);
    }

    void expiredTokenIsRefreshedOnceAndTheRequestRepeated()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        client().setToken(account.token);
        // Only the server knows about the expiry; the client goes on sending the old token. The
        // steps are then: /auth/me gives 401, /auth/refresh gives a new token, /auth/me is sent
        // again with it. That makes one refresh and two calls to /auth/me.
        _server->accounts().expireAllTokens();
        const auto reply = me();
        QVERIFY(reply.success);
        QCOMPARE(reply.data->value("email").toString(), account.account.email);
        QCOMPARE(_server->requestCount("/auth/refresh"), 1);
        QCOMPARE(_server->requestCount("/auth/me"), 2);
        QCOMPARE(_refreshedTokens.size(), 1);
        QVERIFY(_refreshedTokens.first() != account.token);
        QCOMPARE(client().token(), std::optional<QString>(_refreshedTokens.first()));
        // The test saved nothing itself, so the refresh must also have written the new token to
        // the store, where a later start would find it.
        QCOMPARE(TokenStore::load(), std::optional<QString>(_refreshedTokens.first()));
        QCOMPARE(_sent->last().bearerToken(), _refreshedTokens.first());
        QVERIFY(!client().isRefreshing());
        QCOMPARE(_unauthorizedCalls, 0);
    }

    void concurrent401sShareOneRefresh()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        client().setToken(account.token);
        _server->accounts().expireAllTokens();
        // Holding the refresh open gives the second 401 time to arrive while it runs. If it were
        // answered at once, the second call could find it finished and the sharing would go
        // untested.
        _server->injectFault(Fault::stall, "/auth/refresh");

        // The client's replies as they end; a reply's own handlers (the client's) run first.
        auto *network = client().findChild<QNetworkAccessManager *>();
        QVERIFY(network);
        QStringList ended;
        QObject listening; // ends the connection with this test
        connect(network, &QNetworkAccessManager::finished, &listening,
            [&ended](QNetworkReply *reply) { ended << reply->url().path(); });
        // Neither call is awaited here, so both leave with the expired token before the refresh
        // has an answer.
        auto first = client().get<QJsonObject>("/auth/me");
        auto second = client().post<ApiNoData>("/auth/logout");
        QTRY_COMPARE(_server->stalledCount(), 1);
        // The second 401 has come back and joined the refresh that is running.
        QTRY_VERIFY(std::any_of(ended.cbegin(), ended.cend(),
            [](const QString &path) { return path.endsWith(QStringLiteral("/auth/logout")); }));
        // Checked before the release: from here one refresh has to serve both waiting calls.
        QVERIFY(client().isRefreshing());
        _server->releaseStalled();

        const auto firstReply = runSync(std::move(first));
        const auto secondReply = runSync(std::move(second));
        QVERIFY(firstReply.success);
        QVERIFY(secondReply.success);
        // Each call was sent twice, once with the old token and once with the new one, around a
        // single refresh. A second refresh would raise this count and add another entry to the
        // refreshed tokens.
        QCOMPARE(_server->requestCount("/auth/refresh"), 1);
        QCOMPARE(_server->requestCount("/auth/me"), 2);
        QCOMPARE(_server->requestCount("/auth/logout"), 2);
        QCOMPARE(_refreshedTokens.size(), 1);
        QCOMPARE(_sent->last().bearerToken(), _refreshedTokens.first());
    }

    void aRepeated401IsReturnedWithoutASecondRefresh()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        client().setToken(account.token);
        // Two faults are queued for one path: the first meets the original request, the second
        // meets the repeat after a refresh that works. The client must stop there, or a server
        // that keeps answering 401 would hold it in a loop.
        _server->injectFault(Fault::unauthorized, "/auth/me");
        _server->injectFault(Fault::unauthorized, "/auth/me");
        const auto reply = me();
        QCOMPARE(reply.statusCode, 401);
        QVERIFY(!reply.success);
        QCOMPARE(_server->requestCount("/auth/refresh"), 1);
        QCOMPARE(_server->requestCount("/auth/me"), 2);
        // The refresh itself succeeded, so the callback is not called although the caller ends up
        // with a 401.
        QCOMPARE(_unauthorizedCalls, 0);
    }

    // A token is accepted in three places. Null counts as absent and lets the search go on, but a
    // value of another type ends it: with 5 in data.token, the good top-level token is not used.
    // An empty text is no token, and an error status voids even a well-formed reply.
    void refreshReplyShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("data.token") << QByteArray(R"({"data":{"token":"new-1"}})") << 200 << true;
        QTest::newRow("data.authorization.token")
            << QByteArray(R"({"data":{"authorization":{"token":"new-1"}}})") << 200 << true;
        QTest::newRow("top-level token") << QByteArray(R"({"token":"new-1"})") << 200 << true;
        QTest::newRow("null data.token falls through")
            << QByteArray(R"({"data":{"token":null},"token":"new-1"})") << 200 << true;
        QTest::newRow("empty token") << QByteArray(R"({"data":{"token":""}})") << 200 << false;
        QTest::newRow("number ends the search")
            << QByteArray(R"({"data":{"token":5},"token":"new-1"})") << 200 << false;
        QTest::newRow("not JSON") << QByteArray("<html></html>") << 200 << false;
        QTest::newRow("status 500") << QByteArray(R"({"data":{"token":"new-1"}})") << 500 << false;
    }

    void refreshReplyShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, accepted);
        const auto account = TestSupport::createDevAccount(*_server);
        client().setToken(account.token);
        TokenStore::save(account.token);
        // Queued in the order of use: the first 401, the refresh reply, then a 401 for the repeat.
        // The repeat needs it because the server never issued "new-1". In refused rows there is no
        // repeat and the last fault stays unused, so the status is 401 in every row.
        _server->injectFault(Fault::unauthorized, "/auth/me");
        _server->respondNext("/auth/refresh", jsonReply(status, body));
        _server->injectFault(Fault::unauthorized, "/auth/me"); // the repeat, if any
        const auto reply = me();
        QCOMPARE(reply.statusCode, 401);
        // A refused refresh leaves the old token in the client and in the store. Accepted rows
        // give "new-1", two calls and no callback; refused rows give the old token, one call and
        // one callback.
        const QString expected = accepted ? QStringLiteral("new-1") : account.token;
        QCOMPARE(client().token(), std::optional<QString>(expected));
        QCOMPARE(TokenStore::load(), std::optional<QString>(expected));
        QCOMPARE(_server->requestCount("/auth/me"), accepted ? 2 : 1);
        QCOMPARE(_unauthorizedCalls, accepted ? 0 : 1);
        QCOMPARE(_refreshedTokens.size(), accepted ? 1 : 0);
    }

    void failedRefreshKeepsTheTokenForTheNextRequest()
    {
        const auto account = TestSupport::createDevAccount(*_server);
        client().setToken(account.token);
        TokenStore::save(account.token);
        _server->injectFault(Fault::unauthorized, "/auth/me");
        // The refresh is itself answered with 401. That must count as a failed refresh and not
        // start another one.
        _server->injectFault(Fault::unauthorized, "/auth/refresh");
        QCOMPARE(me().statusCode, 401);
        QCOMPARE(_unauthorizedCalls, 1);
        QCOMPARE(TokenStore::load(), std::optional<QString>(account.token));
        // Both faults are used up and the server still accepts the account's token, so the next
        // call works. Had the failed refresh dropped the token, this would be a 401.
        QVERIFY(me().success);
        QCOMPARE(_sent->last().bearerToken(), account.token);
    }

    void transportFailures_data()
    {
        // The number selects the case in the switch of the test below, so a new row needs a
        // matching case there.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("closed port") << 0 << ApiClient::cannotConnectMessage();
        QTest::newRow("server stopped") << 1 << ApiClient::cannotConnectMessage();
        QTest::newRow("connection closed without reply") << 2 << ApiClient::cannotConnectMessage();
        QTest::newRow("stall beyond the time-out") << 3 << ApiClient::stoppedAnsweringMessage();
        QTest::newRow("unparsable address") << 4 << ApiClient::invalidFormatMessage();
        QTest::newRow("unknown scheme") << 5 << ApiClient::invalidFormatMessage();
        QTest::newRow("plain http to another host") << 6 << ApiClient::insecureAddressMessage();
        QTest::newRow("the build's placeholder") << 7 << ApiClient::serverNotConfiguredMessage();
        QTest::newRow("a reserved name of a kind") << 8 << ApiClient::serverNotConfiguredMessage();
    }

    void transportFailures()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        client().setToken("secret-token");
        switch (kind) {
        case 0:
            client().setBaseUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(closedPort()));
            break;
        case 1:
            // The client keeps the address of the stopped server, so the connection fails at a
            // port that was in use until now.
            _server->stop();
            break;
        case 2:
            // Qt resends once on a dropped keep-alive connection; close every attempt.
            for (int i = 0; i < 3; ++i)
                _server->injectFault(Fault::closeConnection, "/auth/me");
            break;
        case 3:
            client().setRequestTimeout(std::chrono::milliseconds(200));
            _server->injectFault(Fault::stall, "/auth/me");
            break;
        case 4:
            // The bracket of the IPv6 address is never closed, so the address cannot be parsed as
            // a URL.
            client().setBaseUrl(QStringLiteral("http://[::1/api/v1"));
            break;
        case 5:
            client().setBaseUrl(QStringLiteral("ftp://127.0.0.1/api/v1"));
            break;
        case 6:
            client().setBaseUrl(QStringLiteral("http://api.example.com/api/v1"));
            break;
        case 7:
            // This and the next address use https, so the refusal comes from the host name and not
            // from the rule against plain http.
            client().setBaseUrl(QStringLiteral("https://api.tolvex-ivrel.example/api/v1"));
            break;
        case 8:
            // Mixed case and the final dot of a fully qualified name must not hide the reserved
            // ending ".invalid".
            client().setBaseUrl(QStringLiteral("https://Sync.Server.INVALID./api/v1"));
            break;
        }
        const auto reply = me();
        QVERIFY(!reply.success);
        // Status 0 tells callers that there is no HTTP reply to go by, in contrast to the fallback
        // messages, which keep the server's status.
        QCOMPARE(reply.statusCode, 0);
        QCOMPARE(reply.message, message);
        QVERIFY(!reply.message.contains("secret-token"));
        QVERIFY(!reply.data && !reply.meta && !reply.errors);
        QCOMPARE(_unauthorizedCalls, 0);
    }

    void loopbackNamesMayUsePlainHttp_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("127.0.0.1") << "127.0.0.1";
        QTest::newRow("localhost") << "localhost";
    }

    void loopbackNamesMayUsePlainHttp()
    {
        QFETCH(QString, host);
        // The port is that of the running server, so the 401 proves that the request was sent and
        // answered.
        client().setBaseUrl(QStringLiteral("http://%1:%2/api/v1").arg(host).arg(_server->port()));
        QCOMPARE(me().statusCode, 401);
    }

    // The host has to match as a whole. Testing only its start would let in the first and third
    // names, testing only its end the second.
    void plainHttpToOtherNamesIsRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("a name that starts with localhost") << "localhost.example.com";
        QTest::newRow("a name that ends with localhost") << "evil-localhost";
        QTest::newRow("loopback digits inside a name") << "127.0.0.1.example.com";
        QTest::newRow("another host") << "api.example.com";
    }

    void plainHttpToOtherNamesIsRefused()
    {
        QFETCH(QString, host);
        client().setToken("secret-token");
        client().setBaseUrl(QStringLiteral("http://%1:%2/api/v1").arg(host).arg(_server->port()));
        const auto reply = me();
        QVERIFY(!reply.success);
        QCOMPARE(reply.statusCode, 0);
        QCOMPARE(reply.message, ApiClient::insecureAddressMessage());
    }

    void validationErrorsKeepTheServersOrder()
    {
        _server->respondNext("/auth/register",
            jsonReply(422,
                R"({"success":false,"errors":{"phone":["The phone has already been taken."],)"
                R"("password":["Too short."],"email":"Not an address."}})"));
        const auto reply = runSync(client().post<QJsonObject>("/auth/register"));
        // QJsonObject sorts its keys and would give email, password, phone. errorOrder keeps the
        // order of the reply's text, so that firstError() picks phone.
        QCOMPARE(reply.errorOrder, (QStringList { "phone", "password", "email" }));
        // The value is returned as the server wrote it, here still a list. A plain text, as for
        // email, is accepted as well.
        QCOMPARE(
            reply.firstError(), QJsonValue(QJsonArray { "The phone has already been taken." }));

        _server->respondNext("/auth/register", jsonReply(422, R"({"success":false})"));
        QCOMPARE(runSync(client().post<QJsonObject>("/auth/register")).firstError(), std::nullopt);
    }

    void redirectsStayOnTheSameOrigin()
    {
        // A second server on the same machine differs in its port, and that alone makes it another
        // origin.
        auto other = TestSupport::startDevServer();
        const auto account = TestSupport::createDevAccount(*_server);
        client().setToken(account.token);

        HttpResponse sameOrigin = jsonReply(307, "{}");
        // The target is on the same server and accepts the held token, so success here shows that
        // the token went along with the redirect.
        sameOrigin.headers.append({ "Location", (_server->baseUrl() + "/auth/me").toUtf8() });
        // Twice: the network layer may send a request again on a fresh connection when the
        // kept-alive one it chose was closed under it, and the second send must see the same.
        _server->respondNext("/old/me", sameOrigin);
        _server->respondNext("/old/me", sameOrigin);
        QVERIFY(runSync(client().get<QJsonObject>("/old/me")).success);

        HttpResponse elsewhere = jsonReply(307, "{}");
        elsewhere.headers.append({ "Location", (other->baseUrl() + "/auth/me").toUtf8() });
        _server->respondNext("/auth/me", elsewhere);
        const auto reply = me();
        QVERIFY(!reply.success);
        QCOMPARE(reply.statusCode, 0);
        QCOMPARE(reply.message, ApiClient::redirectRefusedMessage());
        // Refusing after the fact would not be enough: the other server must receive no request at
        // all, since it would carry the bearer token.
        QCOMPARE(other->requests().size(), 0);
    }

    // Every sync call answers with an envelope: an empty success is no success.
    void anEmptySuccessToASyncCallIsUnreadable_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("204") << 204;
    }

    void anEmptySuccessToASyncCallIsUnreadable()
    {
        QFETCH(int, status);
        client().setToken("secret-token");
        _server->respondNext("/sync/pull", jsonReply(status, QByteArray()));
        // ApiCallOptions::sync() makes the difference: an ordinary call takes an empty 200 as
        // success. The status is kept in the reply, so 204 still shows as 204.
        const auto reply
            = runSync(client().get<QJsonValue>("/sync/pull?from_cursor=0", ApiCallOptions::sync()));
        QVERIFY(!reply.success);
        QCOMPARE(reply.message, ApiClient::unreadableReplyMessage());
        QCOMPARE(reply.statusCode, status);
    }

    // A server may send a reply of any size: past the call's bound it is neither read nor kept,
    // and the memory of this process stays flat while it streams.
    void repliesPastTheirBoundAreNotRead_data()
    {
        QTest::addColumn<bool>("syncCall");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QString>("message");
        // Both sizes lie past the bound of their kind of call. An announced length lets the client
        // refuse early; without one it has to count the bytes as they arrive, so both ways are
        // tested.
        const qint64 gigabyte = 1024LL * 1024 * 1024;
        const QString account = ApiClient::replyTooLargeMessage(ApiCallOptions::kAccountReplyLimit);
        const QString sync = ApiClient::replyTooLargeMessage(ApiCallOptions::kSyncReplyLimit);
        QTest::newRow("account call, 2 MB announced")
            << false << qint64(2 * 1024 * 1024) << true << account;
        QTest::newRow("account call, 2 MB without a length")
            << false << qint64(2 * 1024 * 1024) << false << account;
        QTest::newRow("sync call, 1 GB announced") << true << gigabyte << true << sync;
        QTest::newRow("sync call, 1 GB streamed fast without a length")
            << true << gigabyte << false << sync;
    }

    void repliesPastTheirBoundAreNotRead()
    {
        QFETCH(bool, syncCall);
        QFETCH(qint64, bytes);
        QFETCH(bool, announced);
        QFETCH(QString, message);
        // Pins the wording and the 32 MB figure, which the rows cannot do because they build their
        // message with the same function.
        QCOMPARE(ApiClient::replyTooLargeMessage(ApiCallOptions::kSyncReplyLimit),
            QStringLiteral("The server's reply was larger than 32 MB and was not read."));
        client().setToken("secret-token");
        // The body stops inside an open text value, and the streamed bytes go on from there. The
        // client cannot find an end to the JSON before the bound is reached.
        HttpResponse endless = jsonReply(200, "{\"success\":true,\"data\":{\"name\":\"");
        endless.streamBytes = bytes;
        endless.sendContentLength = announced;
        const QString path = syncCall ? "/sync/pull" : "/auth/me";
        _server->respondNext(path, endless);

        // VmRSS is the memory in use now, VmHWM the highest it has been. The peak is reset before
        // the call, or an earlier test's maximum would be measured instead.
        const std::optional<qint64> before = TestSupport::processMemoryKiB("VmRSS");
        const bool peakReset = TestSupport::resetPeakMemory();
        const auto reply = syncCall
            ? runSync(client().get<QJsonObject>(path, ApiCallOptions::sync()), 60000)
            : runSync(client().get<QJsonObject>(path), 60000);
        QVERIFY(!reply.success);
        QCOMPARE(reply.statusCode, 0);
        QCOMPARE(reply.message, message);
        // The checks on the reply come before this, so they also run on systems that give no
        // memory figures.
        if (!before || !peakReset)
            QSKIP("This system does not tell a process's memory.");
        // The bound itself, a copy of it while it grows, and the network's buffers: far below
        // the gigabyte that was offered.
        const qint64 grownKiB = *TestSupport::processMemoryKiB("VmHWM") - *before;
        // The limit is 163,840 KiB (160 MB), while keeping the offered gigabyte would add
        // 1,048,576 KiB.
        QVERIFY2(grownKiB < 160 * 1024, qPrintable(QString::number(grownKiB) + " KiB"));
    }

    // Bytes that keep coming, too slowly to make a reply within the time-out: the server is
    // there, it just does not finish.
    void aBodyTricklingPastTheTimeOutSaysSo()
    {
        client().setToken("secret-token");
        // The limit has to cover the reply as a whole. Pieces arrive every 5 ms, so a timer that
        // restarts with each one would never reach 300 ms.
        client().setRequestTimeout(std::chrono::milliseconds(300));
        HttpResponse slow = jsonReply(200, "{\"success\":true,\"data\":{\"name\":\"");
        // Within the bound, so only the time can stop it: at 64 bytes a piece it takes minutes.
        slow.streamBytes = 1024LL * 1024;
        // 1 MiB in pieces of 64 bytes is 16,384 pieces, at least 80 seconds at this pace, so the
        // time-out comes long before the end.
        slow.trickleEvery = std::chrono::milliseconds(5);
        _server->respondNext("/sync/pull", slow);
        const auto reply = runSync(client().get<QJsonValue>("/sync/pull", ApiCallOptions::sync()));
        QVERIFY(!reply.success);
        // The server answers with status 200, but a reply that was not completed is reported with
        // 0, like the other transport failures.
        QCOMPARE(reply.statusCode, 0);
        QCOMPARE(reply.message, ApiClient::stoppedAnsweringMessage());
    }
};

TOLVEX_CORE_TEST_MAIN(TestApiClient)
#include "tst_api_client.moc"
