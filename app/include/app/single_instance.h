#pragma once
// One running instance per user: the first start holds a lock and listens; a later start asks
// it to bring its entry window forward and ends without opening a window or touching a file.
// Lock and socket live in the user's private runtime folder, where no other account can put
// a file that would block every start. The socket is a plain Unix-domain socket: Qt Network
// would load Kerberos and proxy libraries into every start for it.
#include <QLockFile>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QSocketNotifier;

namespace mivo {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key identifies the program; the user's runtime folder completes it.
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        Claimed,     // this process is the one instance and listens for later starts
        Raised,      // another instance runs and was asked to come forward
        NotAnswered, // another instance holds the lock but did not answer in time
        Unavailable, // no lock can be taken here (see problem()): start without one
    };
    // Takes the lock, or asks its holder to come forward. An instance that is still starting
    // or already ending is waited for up to timeoutMs: a start right after the previous
    // instance closed runs.
    Claim claim(int timeoutMs = 10000);
    // Why the lock could not be taken (Unavailable), in Japanese.
    QString problem() const { return m_problem; }

    // From a later start: ask the running instance to come forward. False when it could not
    // be reached.
    bool askToRaise(int timeoutMs = 2000) const;
    // On the way out: later starts stop asking this instance and wait for its lock instead.
    void stopListening();

    // The user's private runtime folder: $XDG_RUNTIME_DIR when it is a folder of this user
    // that no one else may enter, otherwise a private folder made in the user's cache folder.
    // Empty when neither can be had.
    static QString runtimeFolder();
    QString lockFilePath() const;

signals:
    void raiseRequested();

private:
    QString socketPath() const;
    bool listen();
    void acceptAll();
    void readFrom(int fd);
    void drop(int fd);
    bool askOnce(int timeoutMs) const;
    // The lock cannot belong to a running instance: its socket refuses connections and the lock
    // names no live process of this user running this program.
    bool lockIsStale() const;

    QString m_folder;
    QString m_name;
    QString m_problem;
    std::unique_ptr<QLockFile> m_lock;
    int m_listenFd = -1;
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    struct Peer {
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray received;
    };
    std::map<int, Peer> m_peers; // connections of later starts, by descriptor
};

} // namespace mivo
