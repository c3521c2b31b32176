#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;
class QWidget;

// One running copy per account of the system: the first start holds a lock file beside the data
// and listens on a local socket; a later start asks that copy to bring its window to the front
// and ends. A lock left by a copy that crashed is taken over (its process is gone).
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // The lock lives in `folder`; empty: the data folder of this account.
    explicit SingleInstance(QString folder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; needs no event loop. False when another running copy holds it. Where no
    // lock can be made at all (no folder, no rights), the start goes on as the only copy.
    bool claim();
    // After claim() gave false, with the application object made: asks the running copy for its
    // window. The process's exit code: 0 once it was asked, 1 when it could not be reached.
    int activateRunningCopy();
    // After claim() gave true, with the application object made: answers later starts.
    void listen();
    // The window brought to the front when a later start asks for it.
    void setWindow(QWidget *window) { _window = window; }

    static QString lockFileName(); // "tolvex-ivrel.lock"

private:
    QString _serverName() const;
    void _onConnection();
    void _raiseWindow();

    QString _folder;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer *_server = nullptr;
    QPointer<QWidget> _window;
};
