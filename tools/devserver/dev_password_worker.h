#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>

namespace DevServer {

// libsodium password hashes: at the interactive cost one takes tens of milliseconds and 64 MiB.
// Throws std::runtime_error when hashing runs out of memory.
QString hashPassword(const QString &password, bool fast);
bool passwordMatches(const QByteArray &hash, const QString &password);

// Hashes and checks passwords on worker threads, so the server's event thread keeps answering
// while they run. Results come back on the thread that owns the worker, and never after it is
// gone; work still queued then is dropped.
class PasswordWorker : public QObject
{
    Q_OBJECT

public:
    // threads 0: up to four, by the machine's cores (each running hash holds 64 MiB).
    explicit PasswordWorker(bool fastHashing, int threads = 0, QObject *parent = nullptr);
    ~PasswordWorker() override;

    // The hash, or absent when hashing failed.
    void hash(QString password, std::function<void(std::optional<QString>)> done);
    void verify(QByteArray hash, QString password, std::function<void(bool)> done);

    // How many checks were asked for so far.
    int checks() const { return _checks; }
    // Work asked for whose result has not come back yet.
    int pending() const { return _pending; }

    // For tests: while held, work that reaches a worker thread waits there until release().
    void hold();
    void release();
    // Work waiting on a worker thread because of hold().
    int held() const;

private:
    struct Gate;

    void _run(std::function<void()> work);

    bool _fast;
    std::shared_ptr<Gate> _gate;
    QThreadPool _pool;
    int _checks = 0;
    int _pending = 0;
};

} // namespace DevServer
