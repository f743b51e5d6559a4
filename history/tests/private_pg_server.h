#pragma once
// A PostgreSQL server of the test's own: initdb into a temporary folder, the postmaster on a
// Unix socket there and on a free loopback port, ended by its PID. Run as nobody when the tests
// run as root (the server refuses root). GUI-free.
#include <string>

namespace history::test {

class PrivatePgServer {
public:
    // durable: the server's own flushes at each commit, as a real one (benchmarks); tests go
    // without them.
    PrivatePgServer() = default;
    explicit PrivatePgServer(bool durable) : m_durable(durable) {}
    ~PrivatePgServer();
    PrivatePgServer(const PrivatePgServer&) = delete;
    PrivatePgServer& operator=(const PrivatePgServer&) = delete;

    // Makes the cluster (first time) and starts the server, waiting (bounded) until it answers.
    // False with the reason in error(): the tests skip when the binaries are not installed.
    bool start();
    // Ends the server by its PID (a fast shutdown) and waits for it; start() starts it again
    // on the same data, socket and port.
    void stop();
    bool running() const { return m_pid > 0; }
    const std::string& error() const { return m_error; }

    // postgresql://mivo@%2F…/mivo: the database "mivo" over the Unix socket.
    std::string url() const;
    // postgresql://mivo@127.0.0.1:PORT/mivo: the same over loopback TCP.
    std::string tcpUrl() const;
    // Runs an SQL text through psql; false (with the reason in error()) when it fails.
    bool psql(const std::string& sql);

private:
    bool run(const std::string& command);
    std::string m_bin, m_dir;
    int m_port = 0;
    long m_pid = 0;
    bool m_asNobody = false;
    bool m_durable = false;
    std::string m_error;
};

} // namespace history::test
