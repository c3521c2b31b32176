#include "app/single_instance.h"

#include "core/database/connection/database_path_resolver.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
// A copy that has just taken the lock starts listening a moment later.
constexpr int kReachMs = 5000;

QString dataFolder()
{
    try {
        const DatabasePathResolver::Folders folders = DatabasePathResolver::platformFolders();
        QString folder = folders.applicationSupport ? folders.applicationSupport() : QString();
        if (folder.isEmpty() && folders.fallback)
            folder = folders.fallback();
        return folder;
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent)
    , _folder(std::move(folder))
{ }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFileName()
{
    return QStringLiteral("tolvex-ivrel.lock");
}

bool SingleInstance::claim()
{
    if (_folder.isEmpty())
        _folder = dataFolder();
    if (_folder.isEmpty() || !QDir().mkpath(_folder)) {
        qWarning().noquote() << "[SingleInstance] No folder for the lock; starting anyway.";
        return true;
    }
    _lock = std::make_unique<QLockFile>(QDir(_folder).filePath(lockFileName()));
    // Never stale by age: only a lock whose process is gone is taken over.
    _lock->setStaleLockTime(0);
    if (_lock->tryLock(0)) {
        qDebug().noquote() << "[SingleInstance] Running as the only copy.";
        return true;
    }
    if (_lock->error() == QLockFile::LockFailedError)
        return false;
    qWarning().noquote() << "[SingleInstance] The lock file could not be made; starting anyway.";
    _lock.reset();
    return true;
}

QString SingleInstance::_serverName() const
{
    // Per folder, so accounts and test homes do not meet; no path, which may be too long for a
    // socket's address.
    const QByteArray digest = QCryptographicHash::hash(
        QDir(_folder).canonicalPath().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("tolvex-ivrel-") + QString::fromLatin1(digest.toHex().left(24));
}

int SingleInstance::activateRunningCopy()
{
#ifdef Q_OS_WIN
    // The running copy may take the foreground only if the process the user started allows it.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    const QDeadlineTimer deadline(kReachMs);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(_serverName());
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired()) {
            qWarning().noquote() << "[SingleInstance] Another copy holds the lock but does not "
                                    "answer: "
                    + socket.errorString();
            return 1;
        }
        QThread::msleep(50);
    }
    socket.write(kActivate);
    socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
    socket.disconnectFromServer();
    qDebug().noquote() << "[SingleInstance] Another copy is running; asked it to come to the "
                          "front.";
    return 0;
}

void SingleInstance::listen()
{
    if (!_lock || _server)
        return;
    _server = new QLocalServer(this);
    // Only this account may ask.
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = _serverName();
    // We hold the lock: a socket left by a copy that crashed is nobody's.
    QLocalServer::removeServer(name);
    if (!_server->listen(name)) {
        qWarning().noquote() << "[SingleInstance] Later starts cannot reach this copy: "
                + _server->errorString();
        return;
    }
    connect(_server, &QLocalServer::newConnection, this, &SingleInstance::_onConnection);
}

void SingleInstance::_onConnection()
{
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One fixed word and nothing else is understood.
            if (socket->bytesAvailable() > kActivate.size()) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == kActivate)
                _raiseWindow();
            socket->disconnectFromServer();
        });
    }
}

void SingleInstance::_raiseWindow()
{
    qDebug().noquote() << "[SingleInstance] A later start asked for the window.";
    if (!_window)
        return;
    if (_window->isMinimized())
        _window->showNormal();
    else
        _window->show();
    _window->raise();
    _window->activateWindow();
}
