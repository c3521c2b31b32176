#include "support/dev_server_support.h"
#include "support/file_modes.h"
#include "support/isolated_home.h"
#include "support/request_capture.h"
#include "support/core_test_main.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <vector>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace std::chrono_literals;

namespace {

QByteArray loginRequest(const QString &login, const QString &password, bool keepAlive = false)
{
    const QByteArray body = QByteArrayLiteral(R"({"login":")") + login.toUtf8()
        + QByteArrayLiteral(R"(","password":")") + password.toUtf8() + QByteArrayLiteral("\"}");
    return QByteArrayLiteral("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: "
                             "application/json\r\nAuthorization: Bearer tok-secret\r\n")
        + (keepAlive ? QByteArray() : QByteArrayLiteral("Connection: close\r\n"))
        + QByteArrayLiteral("Content-Length: ") + QByteArray::number(body.size())
        + QByteArrayLiteral("\r\n\r\n") + body;
}

QByteArray getRequest(const QByteArray &path)
{
    return "GET /api/v1" + path + " HTTP/1.1\r\nHost: x\r\n\r\n";
}

// A client connection driven by the event loop, which the server shares.
class Client
{
public:
    explicit Client(quint16 port) { _socket.connectToHost(QHostAddress::LocalHost, port); }

    bool connected()
    {
        return QTest::qWaitFor([this] { return isOpen(); }, 5000);
    }
    bool isOpen() const { return _socket.state() == QAbstractSocket::ConnectedState; }
    bool closedByServer()
    {
        return QTest::qWaitFor(
            [this] { return _socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
    }
    void send(const QByteArray &bytes) { _socket.write(bytes); }
    // Whether the server has begun to answer or has closed. A client that went on sending after
    // that would make the server's side reset the connection, which can drop the answer unread.
    bool answered()
    {
        _received += _socket.readAll();
        return !_received.isEmpty() || !isOpen();
    }
    // The status of the next whole reply, 0 when none came.
    int status()
    {
        qsizetype end = -1;
        qsizetype length = 0;
        const bool whole = QTest::qWaitFor(
            [&] {
                _received += _socket.readAll();
                end = _received.indexOf("\r\n\r\n");
                if (end < 0)
                    return false;
                const QRegularExpression header(QStringLiteral("Content-Length: (\\d+)"),
                    QRegularExpression::CaseInsensitiveOption);
                const auto match = header.match(QString::fromLatin1(_received.left(end)));
                length = match.hasMatch() ? match.captured(1).toLongLong() : 0;
                return _received.size() >= end + 4 + length;
            },
            5000);
        if (!whole)
            return 0;
        const int status = _received.left(end).split(' ').value(1).toInt();
        _received.remove(0, end + 4 + length);
        return status;
    }

private:
    QTcpSocket _socket;
    QByteArray _received;
};

std::unique_ptr<DevServer::Server> startServer(DevServer::ServerOptions options)
{
    options.accounts.fastHashing = true;
    auto server = std::make_unique<DevServer::Server>(options);
    if (!server->start())
        return nullptr;
    return server;
}

} // namespace

// The development server as a peer on this machine: what it keeps and what it lets in.
class TestDevServer : public QObject
{
    Q_OBJECT

private slots:
    void keepsNothingUnlessATestRecords()
    {
        auto server = startServer({});
        QVERIFY(server);
        TestSupport::RequestCapture capture(*server);
        Client client(server->port());
        client.send(loginRequest("someone@example.com", "pass-word-1"));
        QCOMPARE(client.status(), 401);
        QCOMPARE(server->requests().size(), 0);
        QCOMPARE(server->requestCount("/auth/login"), 0);
        // A test that needs what was sent takes it as it arrives.
        QCOMPARE(capture.requests.size(), 1);
        QVERIFY(capture.last().body.contains("pass-word-1"));
        QCOMPARE(capture.last().bearerToken(), "tok-secret");
    }

    void recordingKeepsTheNewestRequestsOnly()
    {
        DevServer::ServerOptions options;
        options.recordRequests = true;
        options.recordLimit = 3;
        auto server = startServer(options);
        QVERIFY(server);
        Client client(server->port());
        for (int i = 1; i <= 5; ++i) {
            client.send(getRequest("/r" + QByteArray::number(i)));
            QCOMPARE(client.status(), 404);
        }
        const QList<DevServer::RecordedRequest> kept = server->requests();
        QStringList paths;
        for (const DevServer::RecordedRequest &request : kept)
            paths << QString::fromLatin1(request.method) + u' ' + request.path;
        QCOMPARE(paths, (QStringList { "GET /r3", "GET /r4", "GET /r5" }));
    }

    void idleConnectionsAreClosed()
    {
        DevServer::ServerOptions options;
        options.idleTimeout = 100ms;
        options.headerTimeout = 100ms;
        auto server = startServer(options);
        QVERIFY(server);
        // Says nothing at all; then half a request and no more.
        Client silent(server->port());
        QVERIFY(silent.connected());
        QVERIFY(silent.closedByServer());
        Client partial(server->port());
        partial.send("GET /api/v1/auth/me HTTP/1.1\r\nHost:");
        QVERIFY(partial.closedByServer());

        // A request a test stalls holds its connection past the idle time.
        server->injectFault(DevServer::Fault::stall, "/auth/me");
        Client stalled(server->port());
        stalled.send(getRequest("/auth/me"));
        QTRY_COMPARE(server->stalledCount(), 1);
        Client later(server->port());
        QVERIFY(later.connected());
        QVERIFY(later.closedByServer()); // its idle time began after the stalled request's
        QVERIFY(stalled.isOpen());
        server->releaseStalled();
        QCOMPARE(stalled.status(), 401);
    }

    void atTheLimitTheLongestIdleConnectionMakesRoom()
    {
        DevServer::ServerOptions options;
        options.maxConnections = 2;
        auto server = startServer(options);
        QVERIFY(server);
        Client first(server->port());
        first.send(getRequest("/auth/me"));
        QCOMPARE(first.status(), 401);
        Client second(server->port());
        second.send(getRequest("/auth/me"));
        QCOMPARE(second.status(), 401);

        // Both are idle: the newcomer takes the place of the one idle longest.
        Client third(server->port());
        third.send(getRequest("/auth/me"));
        QCOMPARE(third.status(), 401);
        QVERIFY(first.closedByServer());
        second.send(getRequest("/auth/me"));
        QCOMPARE(second.status(), 401);
        QCOMPARE(server->connectionCount(), 2);

        // Connections busy answering are never cut; with no other, the newcomer is refused.
        server->injectFault(DevServer::Fault::stall, "/auth/me");
        server->injectFault(DevServer::Fault::stall, "/auth/me");
        second.send(getRequest("/auth/me"));
        third.send(getRequest("/auth/me"));
        QTRY_COMPARE(server->stalledCount(), 2);
        Client fourth(server->port());
        QVERIFY(fourth.closedByServer());
        server->releaseStalled();
        QCOMPARE(second.status(), 401);
        QCOMPARE(third.status(), 401);
    }

    // From its first byte a request has a deadline for its headers and one for the whole of it,
    // however steadily it trickles; the connection's idle time does not restart on each byte.
    void slowRequestsMeetTheirDeadlines_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("trickled");
        const QByteArray body = "{\"login\":\"a@example.com\",\"password\":\"pw-123456\"}";
        QTest::newRow("headers trickle")
            << QByteArray("G") << QByteArray("ET /api/v1/auth/me HTTP/1.1\r\nHost: x\r\n\r\n");
        QTest::newRow("body trickles")
            << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: "
                   + QByteArray::number(body.size()) + "\r\n\r\n")
            << body;
    }
    void slowRequestsMeetTheirDeadlines()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, trickled);
        DevServer::ServerOptions options;
        options.idleTimeout = 10s;
        options.headerTimeout = 200ms;
        options.requestTimeout = 400ms;
        auto server = startServer(options);
        QVERIFY(server);
        Client slow(server->port());
        QVERIFY(slow.connected());
        slow.send(head);
        QTimer drip;
        qsizetype sent = 0;
        QObject::connect(&drip, &QTimer::timeout, [&] {
            if (sent < trickled.size() && !slow.answered())
                slow.send(trickled.mid(sent++, 1));
        });
        drip.start(40ms);
        QCOMPARE(slow.status(), 408);
        QVERIFY(slow.closedByServer());
        QVERIFY(sent < trickled.size()); // cut off before it was whole

        // A prompt client meanwhile and afterwards is answered as usual.
        Client prompt(server->port());
        prompt.send(getRequest("/auth/me"));
        QCOMPARE(prompt.status(), 401);
    }

    void unfinishedBodiesShareABoundedBudget()
    {
        DevServer::ServerOptions options;
        options.maxBufferedBytes = 1024 * 1024;
        auto server = startServer(options);
        QVERIFY(server);
        const QByteArray head = "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                "8000000\r\n\r\n";
        const QByteArray part(400 * 1024, 'x');
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < 3; ++i) {
            clients.push_back(std::make_unique<Client>(server->port()));
            QVERIFY(clients.back()->connected());
        }
        for (const auto &client : clients)
            client->send(head + part);
        // Two fit; the one that would pass the budget is refused and closed.
        const auto closed = [&clients] {
            return std::count_if(clients.cbegin(), clients.cend(),
                [](const std::unique_ptr<Client> &client) { return !client->isOpen(); });
        };
        QTRY_COMPARE(closed(), 1);
        QTRY_VERIFY(server->bufferedBytes() >= 2 * part.size());
        QVERIFY(server->bufferedBytes() <= options.maxBufferedBytes);
        for (const auto &client : clients) {
            if (!client->isOpen())
                QCOMPARE(client->status(), 503);
        }
        Client prompt(server->port());
        prompt.send(getRequest("/auth/me"));
        QCOMPARE(prompt.status(), 401);
    }

    // A body over the limit is read to its end and dropped before the 413, so a client that
    // sends it whole reads the answer instead of a reset connection; one that stops short is
    // answered 413 at the request's deadline. Nothing of it is held meanwhile.
    void aBodyTooLargeIsReadToItsEndThenRefused_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::newRow("sent whole") << true;
        QTest::newRow("stops short") << false;
    }
    void aBodyTooLargeIsReadToItsEndThenRefused()
    {
        QFETCH(bool, whole);
        DevServer::ServerOptions options;
        options.maxBodyBytes = 64 * 1024;
        options.requestTimeout = 500ms;
        auto server = startServer(options);
        QVERIFY(server);
        const qsizetype length = 3 * 1024 * 1024;
        Client large(server->port());
        QVERIFY(large.connected());
        large.send("POST /api/v1/sync/push HTTP/1.1\r\nHost: x\r\nContent-Length: "
            + QByteArray::number(length) + "\r\n\r\n");
        const QByteArray part(256 * 1024, 'x');
        for (qsizetype sent = 0; sent < (whole ? length : length / 2); sent += part.size()) {
            large.send(part);
            QTest::qWait(1);
            QVERIFY(server->bufferedBytes() <= 2 * part.size());
        }
        QCOMPARE(large.status(), 413);
        QVERIFY(large.closedByServer());
        QCOMPARE(server->bufferedBytes(), 0);

        Client prompt(server->port());
        prompt.send(getRequest("/auth/me"));
        QCOMPARE(prompt.status(), 401);
    }

    void passwordHashesRunOffTheEventThread()
    {
        auto server = TestSupport::startDevServer();
        const auto account = TestSupport::createDevAccount(*server);
        server->passwords().hold();
        Client signingIn(server->port());
        signingIn.send(loginRequest(account.account.email, account.password));
        QTRY_COMPARE(server->passwords().held(), 1);
        // The hash is still running; other requests are answered meanwhile.
        Client other(server->port());
        other.send(getRequest("/auth/me"));
        QCOMPARE(other.status(), 401);
        server->passwords().release();
        QCOMPARE(signingIn.status(), 200);
    }

    void everyRefusedLoginChecksOnePasswordHash_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown e-mail") << "nobody@example.com"
                                        << "correct-horse-1" << 401;
        QTest::newRow("unknown phone") << "9000000000"
                                       << "correct-horse-1" << 401;
        QTest::newRow("known, wrong password") << "owner@example.com"
                                               << "wrong-horse-1" << 401;
        QTest::newRow("known, right password") << "owner@example.com"
                                               << "correct-horse-1" << 200;
    }

    void everyRefusedLoginChecksOnePasswordHash()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, status);
        auto server = TestSupport::startDevServer();
        TestSupport::createDevAccount(*server);
        // Unknown accounts are checked against a dummy hash, so the time of a refusal does not
        // tell which accounts exist.
        const int before = server->accounts().passwordChecks();
        Client client(server->port());
        client.send(loginRequest(login, password));
        QCOMPARE(client.status(), status);
        QCOMPARE(server->accounts().passwordChecks(), before + 1);
    }

    void accountsFileIsOwnerOnly()
    {
#ifdef Q_OS_WIN
        QSKIP("the mode bits are not the access rules on Windows");
#else
        ::umask(022);
#endif
        TestSupport::IsolatedHome home;
        for (const bool existing : { false, true }) {
            const QString path = home.filePath(existing ? "old.db" : "new.db");
            if (existing) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.close();
                QCOMPARE(TestSupport::modeOf(path), "644");
            }
            DevServer::AccountStore::Options options;
            options.databasePath = path;
            options.fastHashing = true;
            DevServer::AccountStore store(options);
            store.open();
            DevServer::Account account;
            account.name = "Asha";
            account.email = "asha@example.com";
            QVERIFY(store.create(account, "correct-horse-1"));
            QCOMPARE(TestSupport::modeOf(path), "600");
        }
    }
};

TOLVEX_CORE_TEST_MAIN(TestDevServer)
#include "tst_dev_server.moc"
