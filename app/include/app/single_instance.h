#pragma once
// One running instance per user: the first start holds a lock and listens; a later start asks
// it to bring its entry window forward and ends without opening a window or touching a file.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace mivo {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key identifies the program; the user and the system's temporary folder complete it.
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one instance; it then listens for later starts.
    bool claim();
    // From a later start: ask the running instance to come forward. False when it could not
    // be reached.
    bool askToRaise(int timeoutMs = 2000) const;

signals:
    void raiseRequested();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace mivo
