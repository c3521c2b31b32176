/*
 * Hashes and checks passwords with libsodium, either directly or on a thread pool.
 * PasswordWorker's hash and verify hand a job to _run; on the pool it passes the gate, computes,
 * and queues its result to the worker's own thread, where the callback runs. The counters are
 * plain ints without a lock, so hash and verify must be called on that thread too.
 */
#include "devserver/dev_password_worker.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sodium.h>
#include <stdexcept>
#include <vector>

namespace DevServer {

QString hashPassword(const QString &password, bool fast)
{
    const QByteArray plain = password.toUtf8();
    const unsigned long long ops
        = fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    std::vector<char> out(crypto_pwhash_STRBYTES);
    if (crypto_pwhash_str(out.data(), plain.constData(), quint64(plain.size()), ops, mem) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    // The text is zero-terminated and carries its own salt and cost, so passwordMatches needs no
    // fast flag, and hashing one password twice gives two different texts.
    return QString::fromLatin1(out.data());
}

bool passwordMatches(const QByteArray &hash, const QString &password)
{
    const QByteArray plain = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(), quint64(plain.size()))
        == 0;
}

struct PasswordWorker::Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool holding = false;
    int waiting = 0;

    void pass()
    {
        std::unique_lock lock(mutex);
        if (!holding)
            return;
        ++waiting;
        // Waiting lets go of the mutex, so held(), hold() and release() can still take it.
        opened.wait(lock, [this] { return !holding; });
        --waiting;
    }
};

PasswordWorker::PasswordWorker(bool fastHashing, int threads, QObject *parent)
    : QObject(parent)
    , _fast(fastHashing)
    , _gate(std::make_shared<Gate>())
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    // Sixteen cores give 4 threads, two cores give 2.
    if (threads <= 0)
        threads = std::clamp(QThread::idealThreadCount(), 1, 4);
    _pool.setMaxThreadCount(threads);
}

PasswordWorker::~PasswordWorker()
{
    _pool.clear(); // queued work is dropped
    // Without this, jobs waiting at the gate would keep waitForDone blocked forever.
    release();
    _pool.waitForDone();
}

void PasswordWorker::_run(std::function<void()> work)
{
    ++_pending;
    _pool.start(std::move(work));
}

void PasswordWorker::hash(QString password, std::function<void(std::optional<QString>)> done)
{
    QPointer<PasswordWorker> self(this);
    const bool fast = _fast;
    const std::shared_ptr<Gate> gate = _gate;
    PasswordWorker *target = this; // alive until the pool is done (see the destructor)
    _run([target, self, fast, gate, password, done = std::move(done)] {
        gate->pass();
        std::optional<QString> result;
        // An exception that left a pool thread would end the program, so a failure becomes an
        // absent result.
        try {
            result = hashPassword(password, fast);
        } catch (const std::exception &) {
            result.reset();
        }
        QMetaObject::invokeMethod(target, [self, result, done] {
            if (!self)
                return;
            // Lowered before the callback, which then sees pending() without this job.
            --self->_pending;
            done(result);
        });
    });
}

void PasswordWorker::verify(QByteArray hash, QString password, std::function<void(bool)> done)
{
    ++_checks;
    QPointer<PasswordWorker> self(this);
    const std::shared_ptr<Gate> gate = _gate;
    PasswordWorker *target = this;
    _run([target, self, gate, hash, password, done = std::move(done)] {
        gate->pass();
        const bool matches = passwordMatches(hash, password);
        QMetaObject::invokeMethod(target, [self, matches, done] {
            if (!self)
                return;
            --self->_pending;
            done(matches);
        });
    });
}

void PasswordWorker::hold()
{
    std::lock_guard lock(_gate->mutex);
    _gate->holding = true;
}

void PasswordWorker::release()
{
    {
        // Changing the flag under the lock keeps a waiter from missing the wake-up between its
        // test and its sleep.
        std::lock_guard lock(_gate->mutex);
        _gate->holding = false;
    }
    _gate->opened.notify_all();
}

int PasswordWorker::held() const
{
    // One thread with three held jobs gives held() 1 and pending() 3, as two have not reached the
    // gate.
    std::lock_guard lock(_gate->mutex);
    return _gate->waiting;
}

} // namespace DevServer
