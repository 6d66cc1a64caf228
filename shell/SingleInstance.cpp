#include "shell/SingleInstance.h"

#include "core/AppFolder.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace corvane {
namespace {

const QByteArray RaiseRequest = "raise\n";
const QByteArray RaiseAnswer = "ok\n";

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent)
    , m_key(key.isEmpty() ? defaultKey() : key)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultKey()
{
    // The user id keeps two users of one computer apart; the folder's hash keeps apart copies
    // that work on different application folders (and so different database files).
    const QByteArray folder = AppFolder::path().toUtf8();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(12));
    return QStringLiteral("corvane-%1-%2").arg(getuid()).arg(hash);
}

bool SingleInstance::start(int waitMs)
{
    if (askRunningCopy(waitMs))
        return false;
    if (listen())
        return true;
    // Another copy started at the same moment and won the name: hand over to it.
    return !askRunningCopy(waitMs);
}

bool SingleInstance::askRunningCopy(int waitMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(waitMs))
        return false;
    socket.write(RaiseRequest);
    if (!socket.waitForBytesWritten(waitMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(waitMs))
            return false;
    }
    return socket.readLine() == RaiseAnswer;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    if (m_server->listen(m_key))
        return true;
    // Nobody answered on the name, so a socket file left by a crashed copy holds it.
    QLocalServer::removeServer(m_key);
    return m_server->listen(m_key);
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() != RaiseRequest)
                    continue;
                emit raiseRequested();
                socket->write(RaiseAnswer);
                socket->flush();
            }
        });
    }
}

} // namespace corvane
