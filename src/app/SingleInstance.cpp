/*
 * Keeps one running copy per user. acquire() tries the lock file with a short wait. If it gets the
 * lock, it listens on a local socket that only the user can reach. If not, it connects to the
 * running copy's socket and sends the activation line. On the listening side, each read that
 * starts with that line emits activationRequested.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace vexa::app {

namespace {
const QByteArray ActivateMessage = QByteArrayLiteral("activate\n");
}

SingleInstance::SingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent),
      folder_(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder),
      name_(name)
{
    // Creates the folder first, so that the lock file and the socket can both be made in it.
    QDir().mkpath(folder_);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const
{
    return folder_ + QLatin1Char('/') + name_ + QStringLiteral(".socket");
}

bool SingleInstance::acquire()
{
    lock_ = std::make_unique<QLockFile>(folder_ + QLatin1Char('/') + name_ + QStringLiteral(".lock"));
    // A lock left by a process that no longer exists is taken over.
    if (!lock_->tryLock(200)) {
        lock_.reset();
        notifyRunning();
        return false;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Removes a socket file left by an earlier run, because a leftover file would make listen
    // fail.
    QLocalServer::removeServer(socketPath());
    server_->listen(socketPath());
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // trimmed() drops the newline, so a read that starts with the bare word is
                // accepted with or without its line end.
                if (socket->readAll().startsWith(ActivateMessage.trimmed()))
                    emit activationRequested();
            });
        }
    });
    return true;
}

bool SingleInstance::notifyRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(ActivateMessage);
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return sent;
}

} // namespace vexa::app
