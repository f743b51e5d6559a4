#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace mivo {
namespace {

const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("raised\n");

// A folder of this user that no one else can enter or write.
bool isPrivateFolder(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && QDir::isAbsolutePath(path) &&
           ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The executable of a process, without the mark of a file replaced since it started.
QString executableOf(const QString& pid) {
    QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    exe.remove(QStringLiteral(" (deleted)"));
    return exe;
}

// A live process of this user running this program.
bool isThisProgramOfThisUser(qint64 pid) {
    struct stat st {};
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    if (pid <= 0 || ::stat(QFile::encodeName(proc).constData(), &st) != 0 ||
        st.st_uid != ::geteuid())
        return false;
    const QString exe = executableOf(QString::number(pid));
    return !exe.isEmpty() && exe == executableOf(QStringLiteral("self"));
}

} // namespace

QString SingleInstance::runtimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = cache + QStringLiteral("/mivo-runtime");
    QDir().mkpath(cache);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return isPrivateFolder(folder) ? folder : QString();
}

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_folder(runtimeFolder()) {
    // The title is not a safe file name; its hash with the user id is.
    const QByteArray id =
        key.toUtf8() + '/' + QByteArray::number(static_cast<qulonglong>(getuid()));
    m_name = QStringLiteral("mivo-") +
             QString::fromLatin1(
                 QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(16));
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const {
    return m_folder.isEmpty() ? QString()
                              : m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock");
}

SingleInstance::Claim SingleInstance::claim(int timeoutMs) {
    if (m_folder.isEmpty()) {
        m_problem = QStringLiteral("実行時フォルダ (XDG_RUNTIME_DIR) も ~/.cache/mivo-runtime "
                                   "も使えないため、二重起動を確かめられません");
        return Claim::Unavailable;
    }
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // A lock left by a crashed instance is taken over (its process is gone).
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (m_lock->tryLock(0))
            break;
        if (m_lock->error() != QLockFile::LockFailedError) {
            // Only a lock held by another process means another instance.
            m_problem =
                QStringLiteral("%1 を作れないため、二重起動を確かめられません").arg(lockFilePath());
            m_lock.reset();
            return Claim::Unavailable;
        }
        if (askOnce(500))
            return Claim::Raised;
        if (lockIsStale() && m_lock->removeStaleLockFile())
            continue; // take it over at once
        if (deadline.hasExpired()) {
            m_lock.reset();
            return Claim::NotAnswered;
        }
        QThread::msleep(100);
    }

    const QString socketPath = m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket");
    if (QFile::encodeName(socketPath).size() >=
        static_cast<qsizetype>(sizeof(sockaddr_un{}.sun_path)))
        return Claim::Claimed; // one instance all the same; a later start just cannot raise it
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath); // a socket left by a crashed instance
    m_server->listen(socketPath);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().contains(kRaise)) {
                    s->write(kRaised);
                    emit raiseRequested();
                }
            });
        }
    });
    return Claim::Claimed;
}

void SingleInstance::stopListening() {
    if (m_server)
        m_server->close();
}

bool SingleInstance::lockIsStale() const {
    QLocalSocket socket;
    socket.connectToServer(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket"));
    if (socket.waitForConnected(200)) {
        socket.abort();
        return false; // someone listens: an instance still starting or busy
    }
    qint64 pid = 0;
    QString host, app;
    if (!m_lock->getLockInfo(&pid, &host, &app))
        return true; // empty or unreadable: left so by a crash or a power cut
    // Written on another machine (a shared home folder), or naming a process that is gone or
    // is another program now.
    return host != QSysInfo::machineHostName() || !isThisProgramOfThisUser(pid);
}

bool SingleInstance::askOnce(int timeoutMs) const {
    if (m_folder.isEmpty())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket"));
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return false;
    socket.write(kRaise);
    // Only the answer proves that a running instance took the request.
    QByteArray answer;
    while (!answer.contains(kRaised) &&
           socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        answer += socket.readAll();
    socket.disconnectFromServer();
    return answer.contains(kRaised);
}

bool SingleInstance::askToRaise(int timeoutMs) const {
    // The running instance may still be starting: try until it answers or time is up.
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (askOnce(500))
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

} // namespace mivo
