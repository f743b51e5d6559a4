#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace mivo {
namespace {

const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("raised\n");
// A request is one short line; a peer that sends more is not a later start.
constexpr qsizetype kMaxRequest = 64;

// The socket's address, or false when the path does not fit in one.
bool addressOf(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || name.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    return true;
}

// A connection to the socket at path, or -1. Connecting waits at most timeoutMs for room in
// the listener's queue (an instance busy starting up).
int connectTo(const QString& path, int timeoutMs) {
    sockaddr_un address;
    if (!addressOf(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int ms = qMax(timeoutMs, 1);
    const timeval limit{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int rc;
    do
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Waits for bytes on fd until the deadline; false on timeout or error.
bool waitReadable(int fd, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(qMax<qint64>(deadline.remainingTime(), 0)));
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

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

SingleInstance::~SingleInstance() {
    // The socket goes before the lock: a start that takes the lock next finds no socket of ours.
    stopListening();
    m_lock.reset();
}

QString SingleInstance::lockFilePath() const {
    return m_folder.isEmpty() ? QString()
                              : m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const {
    return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket");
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
    // Without a socket this is the one instance all the same; a later start just cannot
    // raise it.
    listen();
    return Claim::Claimed;
}

bool SingleInstance::listen() {
    sockaddr_un address;
    if (!addressOf(socketPath(), address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(address.sun_path); // a socket left by a crashed instance
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_listenNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_listenNotifier.get(), &QSocketNotifier::activated, this, [this] { acceptAll(); });
    return true;
}

void SingleInstance::acceptAll() {
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: none left
        }
        Peer& peer = m_peers[fd];
        peer.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(peer.notifier.get(), &QSocketNotifier::activated, this,
                [this, fd] { readFrom(fd); });
    }
}

void SingleInstance::readFrom(int fd) {
    const auto it = m_peers.find(fd);
    if (it == m_peers.end())
        return;
    char buffer[kMaxRequest];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            it->second.received.append(buffer, n);
            if (it->second.received.contains(kRaise)) {
                ::send(fd, kRaised.constData(), static_cast<size_t>(kRaised.size()), MSG_NOSIGNAL);
                drop(fd);
                emit raiseRequested();
                return;
            }
            if (it->second.received.size() > kMaxRequest)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the rest of the request is still on its way
        break;      // closed by the peer, or failed
    }
    drop(fd);
}

void SingleInstance::drop(int fd) {
    const auto it = m_peers.find(fd);
    if (it == m_peers.end())
        return;
    // Called from the notifier's own signal: it may only be deleted once that returns.
    QSocketNotifier* notifier = it->second.notifier.release();
    notifier->setEnabled(false);
    notifier->setParent(this);
    notifier->deleteLater();
    m_peers.erase(it);
    ::close(fd);
}

void SingleInstance::stopListening() {
    if (m_listenFd < 0)
        return;
    m_listenNotifier.reset();
    ::close(m_listenFd);
    m_listenFd = -1;
    ::unlink(QFile::encodeName(socketPath()).constData());
    while (!m_peers.empty())
        drop(m_peers.begin()->first);
}

bool SingleInstance::lockIsStale() const {
    if (const int fd = connectTo(socketPath(), 200); fd >= 0) {
        ::close(fd);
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
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = connectTo(socketPath(), timeoutMs);
    if (fd < 0)
        return false;
    // Only the answer proves that a running instance took the request.
    QByteArray answer;
    if (::send(fd, kRaise.constData(), static_cast<size_t>(kRaise.size()), MSG_NOSIGNAL) ==
        kRaise.size()) {
        char buffer[kMaxRequest];
        while (!answer.contains(kRaised) && answer.size() <= kMaxRequest &&
               waitReadable(fd, deadline)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0)
                answer.append(buffer, n);
            else if (n == 0 || errno != EINTR)
                break;
        }
    }
    ::close(fd);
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
