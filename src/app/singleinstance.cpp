#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Informational lines (a second start handed over, this copy was activated) show by default;
// the debug line that says this copy is listening is for tests and troubleshooting.
Q_LOGGING_CATEGORY(lcInstance, "plovi.instance", QtInfoMsg)

namespace {

constexpr char activateRequest[] = "activate\n";
// How long a later start keeps trying to reach the copy that holds the lock. That copy
// listens right after taking the lock, so only one that is starting up this very moment
// needs more than the first try.
constexpr int reachTimeMs = 500;
constexpr int retryPauseMs = 50;
// A request is one short line; anything longer is not ours.
// An import request names its files, each base64-encoded (a name may hold any byte but NUL),
// after "import" on one line.
constexpr char importRequest[] = "import";
constexpr qint64 maxRequestBytes = 4 << 20;

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_folder(QDir::cleanPath(dataFolder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("plovi-notes.lock"));
}

QString SingleInstance::serverName(const QString &dataFolder)
{
    // The canonical path, so that two spellings of one folder (a symlink, a trailing slash)
    // share a name, as they share the lock file.
    const QFileInfo info(dataFolder);
    const QString canonical = info.canonicalFilePath();
    const QString path = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("plovi-notes-") + QString::fromLatin1(hash);
}

SingleInstance::Outcome SingleInstance::start()
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) {
        qCWarning(lcInstance, "cannot create the data folder \"%s\"; running without the one-copy lock",
                  qPrintable(m_folder));
        return Outcome::Unlocked;
    }
    // The notes are private: only their owner may list or enter their folder, also where it
    // was made before under a looser umask.
    if (!QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        qCWarning(lcInstance, "cannot make the data folder \"%s\" private to its owner", qPrintable(m_folder));

    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // Held for the whole run, so the default 30 s age limit would let a second start steal
    // the lock of a copy that has simply been open for a while. Without it, a lock is stale
    // only when its owner is gone: no such process, a process of another program under that
    // PID, or a lock written before the last boot. tryLock() removes such a lock itself.
    m_lock->setStaleLockTime(0);

    const QDeadlineTimer deadline(reachTimeMs);
    for (;;) {
        // Tried again on every round: a copy that quits meanwhile leaves the lock free.
        if (m_lock->tryLock(0)) {
            // Made under this process's umask; one left over from before is tightened here.
            QFile::setPermissions(lockFilePath(), QFile::ReadOwner | QFile::WriteOwner);
            if (m_listens)
                listen();
            return Outcome::Primary;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            qCWarning(lcInstance, "cannot make the lock file \"%s\" (%s); running without the one-copy lock",
                      qPrintable(lockFilePath()),
                      m_lock->error() == QLockFile::PermissionError ? "not writable" : "write failed");
            m_lock.reset();
            return Outcome::Unlocked;
        }

        qint64 pid = 0;
        QString host;
        if (!m_lock->getLockInfo(&pid, &host, nullptr)) {
            // QLockFile never counts such a file stale while no age limit applies.
            QString why;
            switch (removeUnreadableLock(&why)) {
            case Takeover::Removed:
                qCInfo(lcInstance, "took over the lock file \"%s\", which did not say who held it",
                       qPrintable(lockFilePath()));
                continue;
            case Takeover::HeldByLiveCopy:
                break;
            case Takeover::Failed:
                m_refusal = QStringLiteral("cannot take over the lock file \"%1\", which does not say who holds it "
                                           "(%2). If no copy of Plovi.Notes is running, remove that file.")
                                .arg(lockFilePath(), why);
                return Outcome::Refused;
            }
        }
        if (askRunningCopy()) {
            qCInfo(lcInstance, "another copy (pid %lld) is running on \"%s\"; asked it to come to the front", pid,
                   qPrintable(m_folder));
            return Outcome::HandedOver;
        }
        if (deadline.hasExpired()) {
            // Its lock is live, so opening the store here could still overwrite its notes.
            const QString holder = pid > 0 ? QStringLiteral("another copy (pid %1 on %2)").arg(pid).arg(host)
                                           : QStringLiteral("another copy");
            m_refusal = QStringLiteral("%1 holds \"%2\" but does not answer; not starting a second copy on the "
                                       "same notes. If no such copy runs, remove that file.")
                            .arg(holder, lockFilePath());
            return Outcome::Refused;
        }
        QThread::msleep(retryPauseMs);
    }
}

SingleInstance::Takeover SingleInstance::removeUnreadableLock(QString *why) const
{
    const QByteArray path = QFile::encodeName(lockFilePath());
    struct stat status;
    if (::lstat(path.constData(), &status) != 0) {
        if (errno == ENOENT)
            return Takeover::Removed; // gone meanwhile: the next try takes the lock
        *why = qt_error_string(errno);
        return Takeover::Failed;
    }
    if (!S_ISREG(status.st_mode)) {
        *why = QStringLiteral("not a regular file");
        return Takeover::Failed;
    }
    // A file of this user that its owner cannot read or write (a crash, a stray chmod) gets
    // its owner's access back first, so that it can be checked and removed like any other.
    if (status.st_uid == ::geteuid() && (status.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR))
        ::chmod(path.constData(), S_IRUSR | S_IWUSR);
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return Takeover::Removed;
        *why = qt_error_string(errno);
        return Takeover::Failed;
    }
    // A copy that holds the lock keeps its file flock()ed for as long as it holds it
    // (QLockFile does so from right after making the file), so a file nobody has flock()ed
    // belongs to no live copy. Holding the flock here also keeps a starting copy from taking
    // the file meanwhile.
    Takeover result = Takeover::Removed;
    QString host;
    QString app;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            result = Takeover::HeldByLiveCopy;
        } else {
            *why = qt_error_string(errno);
            result = Takeover::Failed;
        }
    } else if (qint64 pid = 0; m_lock->getLockInfo(&pid, &host, &app)) {
        // Readable after all (written in the instant before the flock): the usual checks of
        // its owner apply on the next try.
        result = Takeover::HeldByLiveCopy;
    } else if (::unlink(path.constData()) != 0 && errno != ENOENT) {
        *why = qt_error_string(errno);
        result = Takeover::Failed;
    }
    ::close(fd);
    return result;
}

void SingleInstance::listen()
{
    const QString name = serverName(m_folder);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // This copy holds the folder's lock, so a socket left under this name belongs to a copy
    // that died; without removing it, listen() would fail.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        qCWarning(lcInstance, "cannot listen as \"%s\" (%s); a second start will not reach this copy",
                  qPrintable(name), qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            // The caller may have written and gone before the connection was taken.
            readRequest(socket);
        }
    });
    qCDebug(lcInstance, "holding \"%s\"; listening as \"%s\"", qPrintable(lockFilePath()),
            qPrintable(m_server->fullServerName()));
}

void SingleInstance::askToImport(const QStringList &paths)
{
    m_request = importRequest;
    for (const QString &path : paths)
        m_request += ' ' + QFile::encodeName(path).toBase64();
    m_request += '\n';
}

bool SingleInstance::askRunningCopy() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_folder));
    if (!socket.waitForConnected(100))
        return false;
    socket.write(m_request.isEmpty() ? QByteArray(activateRequest) : m_request);
    if (!socket.waitForBytesWritten(1000))
        return false;
    // Once written, the request waits in the socket until the running copy reads it, even
    // after this process is gone.
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(maxRequestBytes);
        if (line == activateRequest) {
            qCInfo(lcInstance, "activated by a second start");
            emit activationRequested();
        } else if (line.startsWith(importRequest) && line.endsWith('\n')) {
            QStringList paths;
            const QList<QByteArray> words = line.trimmed().split(' ');
            for (qsizetype i = 1; i < words.size(); ++i) {
                const auto decoded = QByteArray::fromBase64Encoding(words[i], QByteArray::AbortOnBase64DecodingErrors);
                if (decoded)
                    paths << QFile::decodeName(*decoded);
            }
            qCInfo(lcInstance, "asked by a second start to import %lld files", qlonglong(paths.size()));
            if (!paths.isEmpty())
                emit importRequested(paths);
        }
    }
    if (socket->bytesAvailable() > maxRequestBytes)
        socket->abort();
}
