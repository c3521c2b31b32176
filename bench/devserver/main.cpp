// Dev server crowd benchmark: how a normal client fares while many others occupy the server.

#include "devserver/dev_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// A complete request without a body or credentials. timedRequest() looks only at the start of the
// status line, so a reply that refuses the caller counts as an answer too.
const QByteArray kMe = "GET /api/v1/auth/me HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

// Waits while still delivering events. The sockets here connect, send and report their signals
// from the event loop, so a plain sleep would freeze the clients of this thread.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One request on a fresh connection; its time in ms, or -1 when no reply came within 5 s.
qint64 timedRequest(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    QElapsedTimer timer;
    timer.start();
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Written before the connection is up: QTcpSocket buffers the bytes and sends them once
    // connected, so the time measured includes connecting.
    socket.write(request);
    QByteArray reply;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        reply += socket.readAll();
        // The blank line that ends the headers is enough; the time to receive a body is not waited
        // for.
        if (reply.contains("\r\n\r\n"))
            loop.quit();
    });
    // If the server closes without replying, the wait ends here at once instead of at the 5 s
    // limit, and the empty reply gives -1.
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return reply.startsWith("HTTP/1.1 ") ? timer.elapsed() : -1;
}

// Keeps failures apart from the times, so that a -1 from timedRequest() does not pull the median
// down.
struct Latencies
{
    std::vector<qint64> answered;
    int failed = 0;

    void add(qint64 ms)
    {
        if (ms < 0)
            ++failed;
        else
            answered.push_back(ms);
    }
    void print(const char *what)
    {
        // Sorts in place, which the index arithmetic of the quantiles below relies on.
        std::sort(answered.begin(), answered.end());
        // Takes the value at q * (size - 1), rounded down. With 20 answers, p95 is index 18 (from
        // 18.05), the second slowest, and 1.0 gives index 19, the slowest. With no answers it
        // gives -1, as an empty vector has no element to read.
        const auto at = [this](double q) {
            return answered.empty() ? -1 : answered[size_t(q * double(answered.size() - 1))];
        };
        std::printf(
            "  %-44s answered %4zu  failed %3d  median %4lld ms  p95 %4lld ms  max %4lld ms\n",
            what, answered.size(), failed, static_cast<long long>(at(0.5)),
            static_cast<long long>(at(0.95)), static_cast<long long>(at(1.0)));
    }
};

long peakRssMegabytes()
{
#ifdef Q_OS_UNIX
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB, so dividing by 1024 gives MiB.
    return usage.ru_maxrss / 1024;
#else
    return -1;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption idleOption("idle", "Idle connections.", "N", "2000");
    const QCommandLineOption slowOption("slow", "Clients sending a byte every 5 s.", "N", "64");
    const QCommandLineOption secondsOption("seconds", "Length of the crowd run.", "N", "15");
    const QCommandLineOption bodiesOption("bodies", "Unfinished 8 MiB bodies.", "N", "60");
    parser.addOptions({ idleOption, slowOption, secondsOption, bodiesOption });
    parser.process(app);
    const int idle = parser.value(idleOption).toInt();
    const int slow = parser.value(slowOption).toInt();
    const int seconds = parser.value(secondsOption).toInt();
    const int bodies = parser.value(bodiesOption).toInt();

#ifdef Q_OS_UNIX
    // Raises the soft limit on open files to the hard limit. Client and server share this process,
    // so a connection takes a descriptor at both ends: 2000 idle clients alone need about 4000.
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
#endif

    DevServer::ServerOptions options;
    DevServer::Server server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return 1;
    }
    // Read after start() has succeeded, since the clients below connect to the port the server is
    // listening on.
    const quint16 port = server.port();
    std::printf("dev server crowd (limit %d connections, header deadline %lld s, request "
                "deadline %lld s, body budget %lld MiB)\n",
        options.maxConnections, static_cast<long long>(options.headerTimeout.count() / 1000),
        static_cast<long long>(options.requestTimeout.count() / 1000),
        static_cast<long long>(options.maxBufferedBytes / (1024 * 1024)));

    Latencies quiet;
    // Twenty requests on an otherwise unused server give the baseline for the crowded figures.
    for (int i = 0; i < 20; ++i)
        quiet.add(timedRequest(port, kMe));
    quiet.print("alone");

    // The crowd: idle connections that never speak, slow ones that drip a request and come back
    // when they are cut off.
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int i = 0; i < idle; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        crowd.push_back(std::move(socket));
        // Runs the event loop after every 200th socket (i = 199, 399 and so on), so that
        // connections are worked off in batches rather than piling up until the end.
        if (i % 200 == 199)
            spin(1);
    }
    // A negative option value is taken as zero, since converted to size_t it would ask for an
    // enormous vector. The slots stay null until reconnect() fills them.
    std::vector<std::unique_ptr<QTcpSocket>> drippers(size_t(std::max(slow, 0)));
    int cutOff = 0;
    // Assigning the new socket destroys the old one along with its handler. The slot is taken by
    // reference, so the replacement lands in the drippers vector itself.
    const auto reconnect = [&](std::unique_ptr<QTcpSocket> &socket) {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        socket->write("G");
        QObject::connect(
            socket.get(), &QTcpSocket::disconnected, socket.get(), [&cutOff] { ++cutOff; });
    };
    for (auto &socket : drippers)
        reconnect(socket);
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        for (auto &socket : drippers) {
            // Connections that were cut off are noticed here, on the next tick, and not at the
            // moment they close. One that is still connecting is replaced as well.
            if (socket->state() != QAbstractSocket::ConnectedState)
                reconnect(socket);
            else
                socket->write("E");
        }
    });
    // The first tick comes 5 s after the start; until then a dripper has sent only the "G" from
    // reconnect().
    drip.start(5000);
    spin(500);

    Latencies crowded;
    QElapsedTimer run;
    run.start();
    int most = 0;
    while (run.elapsed() < seconds * 1000) {
        crowded.add(timedRequest(port, kMe));
        // Sampled once per round, after the request, so this is the highest count seen at those
        // moments.
        most = std::max(most, server.connectionCount());
        spin(200);
    }
    int stillOpen = 0;
    // The comparison adds 1 for a connected socket and 0 otherwise.
    for (const auto &socket : crowd)
        stillOpen += socket->state() == QAbstractSocket::ConnectedState;
    drip.stop();
    crowded.print(
        qPrintable(QStringLiteral("with %1 idle and %2 slow clients").arg(idle).arg(slow)));
    std::printf("  server connections at most %d; idle clients still connected %d of %d; slow "
                "clients cut off %d times\n",
        most, stillOpen, idle, cutOff);
    // Destroying the sockets closes them, and the spin afterwards gives the server time to notice,
    // so that the crowd does not weigh on the next measurement.
    crowd.clear();
    drippers.clear();
    spin(300);

    // Unfinished bodies: each declares 8 MiB and sends all but the last byte.
    qsizetype peakBuffered = 0;
    // Declared outside the block so that it outlives the sockets whose handlers write to it.
    int refused = 0;
    {
        const QByteArray head = "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: "
            + QByteArray::number(8 * 1024 * 1024) + "\r\n\r\n";
        const QByteArray chunk(256 * 1024, 'x');
        std::vector<std::unique_ptr<QTcpSocket>> senders;
        for (int i = 0; i < bodies; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, port);
            socket->write(head);
            QObject::connect(
                socket.get(), &QTcpSocket::disconnected, socket.get(), [&refused] { ++refused; });
            senders.push_back(std::move(socket));
        }
        // 32 rounds of 256 KiB make exactly 8 MiB. The last round is one byte short, so 8,388,607
        // of the 8,388,608 declared bytes are sent and the server keeps waiting for the body to
        // end.
        for (int round = 0; round < 32; ++round) {
            for (auto &socket : senders) {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(round == 31 ? chunk.left(chunk.size() - 1) : chunk);
            }
            spin(20);
            // Read between rounds and once more after the last writes have had 300 ms to arrive,
            // so the peak is the highest of these samples.
            peakBuffered = std::max(peakBuffered, server.bufferedBytes());
        }
        spin(300);
        peakBuffered = std::max(peakBuffered, server.bufferedBytes());
        Latencies during;
        for (int i = 0; i < 10; ++i)
            during.add(timedRequest(port, kMe));
        during.print(qPrintable(QStringLiteral("with %1 unfinished 8 MiB bodies").arg(bodies)));
    }
    std::printf("  unfinished bodies held at most %.1f MiB by the server; %d of %d refused (503)\n",
        double(peakBuffered) / (1024.0 * 1024.0), refused, bodies);
    spin(300);

    // Password hashes at the interactive cost: 50 sign-ins at once, and the answers meanwhile.
    {
        // The account must exist before the sign-ins start; the login body below repeats its
        // address and password.
        DevServer::Account account;
        account.name = QStringLiteral("Bench Owner");
        account.email = QStringLiteral("bench@example.com");
        server.accounts().create(account, QStringLiteral("bench-pass-1"));
        const QByteArray body = R"({"login":"bench@example.com","password":"bench-pass-1"})";
        const QByteArray login = "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nConnection: "
                                 "close\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        std::vector<std::unique_ptr<QTcpSocket>> signIns;
        int signedIn = 0;
        QElapsedTimer all;
        all.start();
        qint64 lastSignIn = 0;
        for (int i = 0; i < 50; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, port);
            socket->write(login);
            QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(), [&] {
                ++signedIn;
                // Overwritten by each reply, so at the end it holds the time of the latest one.
                lastSignIn = all.elapsed();
            });
            signIns.push_back(std::move(socket));
        }
        Latencies meanwhile;
        // Ordinary requests go on one at a time while the sign-ins are pending. The 60 s limit
        // ends the loop if some sign-in gets no reply.
        while (signedIn < 50 && all.elapsed() < 60000) {
            meanwhile.add(timedRequest(port, kMe));
            spin(20);
        }
        meanwhile.print("while 50 sign-ins hash their passwords");
        // The worker count is worked out here as the ideal thread count held between 1 and 4, so a
        // machine with 16 threads prints 4.
        std::printf("  50 sign-ins answered in %lld ms (%d worker threads)\n",
            static_cast<long long>(lastSignIn), std::clamp(QThread::idealThreadCount(), 1, 4));
    }
    std::printf(
        "peak resident memory of the whole benchmark process: %ld MiB\n", peakRssMegabytes());
    return 0;
}
