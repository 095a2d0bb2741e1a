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
// "OPEN " and the document's full path, UTF-8 in base64 (a file name may
// hold any byte but NUL and "/", a line end too).
const QByteArray kOpen = QByteArrayLiteral("OPEN ");
// Room for the longest path the system takes, in base64.
constexpr qint64 kMaxLine = 8 * 1024;

QByteArray OpenLine(const QString& path) { return kOpen + path.toUtf8().toBase64(); }

// The path of an OPEN line; empty when it is none that could name a file.
QString PathOfOpenLine(const QByteArray& line)
{
    const auto decoded = QByteArray::fromBase64Encoding(line.mid(kOpen.size()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.contains('\0'))
        return QString();
    const QString path = QString::fromUtf8(decoded.decoded);
    return QDir::isAbsolutePath(path) ? path : QString();
}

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
                const QByteArray raw = socket->readLine(kMaxLine + 1);
                if (!raw.endsWith('\n')) { // longer than anything we speak
                    socket->abort();
                    return;
                }
                const QByteArray line = raw.trimmed();
                if (line == AreYouMeAnswer()) {
                    const QByteArray answer = m_fnResponder ? m_fnResponder() : QByteArray();
                    if (answer.isEmpty()) {
                        socket->disconnectFromServer();
                        return;
                    }
                    socket->write(answer + '\n');
                    socket->flush();
                    continue;
                }
                // Anything after the question ends the talk.
                const QString path = line.startsWith(kOpen) ? PathOfOpenLine(line) : QString();
                socket->disconnectFromServer();
                if (line == kRaise || !path.isEmpty())
                    emit activateRequested();
                if (!path.isEmpty())
                    emit openRequested(path);
                return;
            }
            // Nothing we speak is that long: drop whoever sends it.
            if (socket->bytesAvailable() > kMaxLine)
                socket->abort();
        });
    }
}

bool CSingleInstance::HandOverToRunningCopy(int nTimeoutMs, const QString& strDocument) const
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
    // It answered in time: only now is it asked to come forward (and to open
    // the document, which brings it forward as well).
    socket.write((strDocument.isEmpty() ? kRaise : OpenLine(strDocument)) + '\n');
    socket.waitForBytesWritten(200);
    socket.disconnectFromServer();
    return true;
}

} // namespace zorv
