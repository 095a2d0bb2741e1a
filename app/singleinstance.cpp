#include "app/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

namespace zorv {

const char* const kInstanceLockName = "ZORV-6f1c2a9e-4b7d-4e58-a3c0-91d5e2b7f468";
const char* const kAreYouMeMessage = "UWM_ARE_YOU_ME-{c84e0b3d-72a9-4f16-8e5b-3d0a6c19f7e2}";

namespace {

const QByteArray kRaise = QByteArrayLiteral("RAISE");

// Names without a folder go into the user's runtime folder, which only the
// user can enter; tests pass full paths into their own folders.
QString InRuntimeFolder(const QString& name)
{
    if (QDir::isAbsolutePath(name))
        return name;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(name);
}

} // namespace

CSingleInstance::CSingleInstance(QObject* parent)
    : QObject(parent)
{
    SetNames(QString(), QString());
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
}

CSingleInstance::~CSingleInstance()
{
    m_server.close();
    if (m_pLock)
        m_pLock->unlock();
}

void CSingleInstance::SetNames(const QString& lockName, const QString& serverName)
{
    m_strLockName = lockName.isEmpty() ? QString::fromLatin1(kInstanceLockName) + QStringLiteral(".lock")
                                       : lockName;
    m_strServerName = serverName.isEmpty() ? QString::fromLatin1(kAreYouMeMessage) : serverName;
}

QString CSingleInstance::LockFilePath() const { return InRuntimeFolder(m_strLockName); }

QString CSingleInstance::ServerPath() const { return InRuntimeFolder(m_strServerName); }

QByteArray CSingleInstance::AreYouMeAnswer() { return QByteArray(kAreYouMeMessage); }

bool CSingleInstance::TryBecomeFirst()
{
    if (m_bFirst)
        return true;
    auto lock = std::make_unique<QLockFile>(LockFilePath());
    // A running copy keeps its lock however long it runs; a lock left by a
    // copy that died is taken over, as its process is gone.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return false; // another copy holds it
        // A runtime folder that cannot hold the lock must not keep the
        // program from starting; this copy then runs unguarded.
        m_bFirst = true;
        return true;
    }
    m_pLock = std::move(lock);
    m_bFirst = true;
    return true;
}

bool CSingleInstance::Listen()
{
    if (!m_bFirst)
        return false;
    if (m_server.isListening())
        return true;
    // We hold the lock, so a socket file left here belongs to a dead copy.
    QLocalServer::removeServer(ServerPath());
    return m_server.listen(ServerPath());
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(256).trimmed();
                if (line == AreYouMeAnswer()) {
                    const QByteArray answer = m_fnResponder ? m_fnResponder() : QByteArray();
                    if (answer.isEmpty()) {
                        socket->disconnectFromServer();
                        return;
                    }
                    socket->write(answer + '\n');
                    socket->flush();
                } else if (line == kRaise) {
                    emit activateRequested();
                    socket->disconnectFromServer();
                    return;
                } else {
                    socket->disconnectFromServer();
                    return;
                }
            }
            // Nothing we speak is that long: drop whoever sends it.
            if (socket->bytesAvailable() > 256)
                socket->abort();
        });
    }
}

bool CSingleInstance::HandOverToRunningCopy(int nTimeoutMs) const
{
    QDeadlineTimer deadline(nTimeoutMs);
    QLocalSocket socket;
    socket.connectToServer(ServerPath());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(AreYouMeAnswer() + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        answer += socket.read(256 - answer.size());
        if (answer.size() >= 256)
            return false;
    }
    if (answer.trimmed() != AreYouMeAnswer())
        return false;
    // It answered in time: only now is it asked to come forward.
    socket.write(kRaise + '\n');
    socket.waitForBytesWritten(200);
    socket.disconnectFromServer();
    return true;
}

} // namespace zorv
