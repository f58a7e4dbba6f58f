#include "core/SingleInstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace mv {

SingleInstance::SingleInstance(const QString &programTitle, const QString &programDirectory, QObject *parent)
    : QObject(parent),
      m_name(QStringLiteral("%1-%2-%3")
                 .arg(programTitle)
                 .arg(::getuid())
                 .arg(QString::fromLatin1(
                     QCryptographicHash::hash(programDirectory.toUtf8(), QCryptographicHash::Sha1).toHex().left(12))))
{}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::activateRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write("restore\n");
    socket.flush();
    socket.waitForBytesWritten(1000);
    // Wait for the first copy to take the request before this one ends.
    socket.waitForReadyRead(2000);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left behind by a copy that crashed: nobody answered on it, so take it over.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (socket->readAll().startsWith("restore")) {
                    Q_EMIT activationRequested();
                    socket->write("ok\n");
                    socket->flush();
                }
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace mv
