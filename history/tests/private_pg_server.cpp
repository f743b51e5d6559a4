/*
 * Runs a throwaway PostgreSQL server for tests by running the newest installed initdb, pg_ctl,
 * createdb and psql through the shell. Each command goes through run(), which appends its output
 * to commands.log in the temporary folder and, on failure, keeps the tail of that log in m_error.
 * The first start() chooses the binaries, folder and port, then creates the cluster, its settings
 * and the database. Later calls only start pg_ctl again on the same folder and port. The PID read
 * from postmaster.pid is what stop() signals, and the destructor stops the server before it
 * removes the folder.
 */
#include "private_pg_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace history::test {
namespace {

// The newest installed server's programs: /usr/lib/postgresql/<version>/bin.
std::string serverBin() {
    std::string best;
    int bestVersion = -1;
    std::error_code ec;
    // The error_code overload turns a missing /usr/lib/postgresql into an empty loop and an empty
    // result instead of an exception.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        // atoi reads the leading digits of the folder name, so "16" beats "15", and a name without
        // digits counts as 0.
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > bestVersion && fs::exists(entry.path() / "bin" / "pg_ctl", ec) &&
            fs::exists(entry.path() / "bin" / "initdb", ec)) {
            bestVersion = version;
            best = (entry.path() / "bin").string();
        }
    }
    return best;
}

// Binding to port 0 lets the kernel choose a free loopback port, which getsockname then reports.
// The socket is closed before the server binds that port, and the function returns 0 when the bind
// or the lookup fails.
int freeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// Each quote is closed, escaped and reopened, so a'b becomes 'a'\''b' and reaches the command as
// one argument.
std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Letters, digits, '-', '_' and '.' stay as they are; every other byte becomes uppercase %XX, so
// "/tmp/x" becomes "%2Ftmp%2Fx". libpq takes a host that begins with a slash as a socket
// directory.
std::string percentEncoded(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.')
            out += static_cast<char>(c);
        else
            out += {'%', hex[c >> 4], hex[c & 15]};
    }
    return out;
}

} // namespace

PrivatePgServer::~PrivatePgServer() {
    stop();
    if (!m_dir.empty()) {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
}

// As root, the command runs as nobody. Its output and errors are appended to the shared log, so
// the 2000-character tail kept in m_error can include output from earlier commands.
bool PrivatePgServer::run(const std::string& command) {
    const std::string prefix =
        m_asNobody ? "setpriv --reuid=nobody --regid=nogroup --clear-groups -- " : "";
    const std::string full =
        prefix + command + " >>" + shellQuoted(m_dir + "/commands.log") + " 2>&1";
    if (std::system(full.c_str()) == 0)
        return true;
    std::ifstream log(m_dir + "/commands.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    m_error =
        "failed: " + command + "\n" + text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
    return false;
}

bool PrivatePgServer::start() {
    // A server that is already running counts as started.
    if (m_pid > 0)
        return true;
    // The first start sets up everything; after that, a restart reuses m_bin, m_dir and m_port.
    if (m_dir.empty()) {
        m_bin = serverBin();
        if (m_bin.empty()) {
            m_error = "PostgreSQL's server is not installed (/usr/lib/postgresql/*/bin/pg_ctl; "
                      "Debian package postgresql)";
            return false;
        }
        // In /tmp: nobody must reach it, and the socket's path must stay short.
        std::string pattern = "/tmp/mivo-pg-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            m_error = "no temporary folder";
            return false;
        }
        m_dir = pattern;
        // The folder is handed to nobody so that initdb and the server, run as nobody, can write
        // under it.
        m_asNobody = ::geteuid() == 0;
        if (m_asNobody) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::chown(m_dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                m_error = "cannot hand the folder to nobody";
                return false;
            }
        }
        // The port is chosen once and kept, so restarts and both URLs keep using it.
        m_port = freeLoopbackPort();
        // Trust authentication for user mivo means that url(), tcpUrl() and psql() connect without
        // a password.
        if (!run(m_bin + "/initdb -D " + shellQuoted(m_dir + "/data") +
                 " -U mivo -A trust -E UTF8 --locale=C --no-sync"))
            return false;
        // Durability is not what the tests check; without it the server commits faster.
        std::ofstream conf(m_dir + "/data/postgresql.conf", std::ios::app);
        // Settings appended at the end override earlier ones in postgresql.conf. The socket
        // directory is the temporary folder, which url() encodes as its host.
        conf << "listen_addresses = '127.0.0.1'\nport = " << m_port
             << "\nunix_socket_directories = '" << m_dir
             << "'\nmax_connections = 40\nshared_buffers = 16MB\n";
        if (!m_durable)
            conf << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
        conf.close();
        if (!run(m_bin + "/pg_ctl -D " + shellQuoted(m_dir + "/data") + " -l " +
                 shellQuoted(m_dir + "/server.log") + " -w -t 60 start"))
            return false;
        // createdb connects through the socket directory given as the host.
        if (!run(m_bin + "/createdb -h " + shellQuoted(m_dir) + " -p " + std::to_string(m_port) +
                 " -U mivo mivo"))
            return false;
    } else if (!run(m_bin + "/pg_ctl -D " + shellQuoted(m_dir + "/data") + " -l " +
                    shellQuoted(m_dir + "/server.log") + " -w -t 60 start")) {
        return false;
    }
    // The PID is the first value in postmaster.pid; a file that cannot be read leaves m_pid at
    // zero.
    std::ifstream pidFile(m_dir + "/data/postmaster.pid");
    pidFile >> m_pid;
    if (m_pid <= 0) {
        m_error = "the server wrote no PID";
        return false;
    }
    return true;
}

// m_pid is cleared first, so any later stop(), including the destructor's, does nothing.
void PrivatePgServer::stop() {
    if (m_pid <= 0)
        return;
    const pid_t pid = static_cast<pid_t>(m_pid);
    m_pid = 0;
    ::kill(pid, SIGINT); // fast shutdown: open connections are ended
    // Liveness is polled with signal 0 every 20 ms for up to 30 seconds, then the server is killed
    // outright.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (::kill(pid, 0) == 0)
        ::kill(pid, SIGKILL);
    // After SIGKILL, the wait has no time limit.
    while (::kill(pid, 0) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// With the socket directory as the host, libpq finds the socket file for this port in that folder.
std::string PrivatePgServer::url() const {
    return "postgresql://mivo@" + percentEncoded(m_dir) + ":" + std::to_string(m_port) + "/mivo";
}

std::string PrivatePgServer::tcpUrl() const {
    return "postgresql://mivo@127.0.0.1:" + std::to_string(m_port) + "/mivo";
}

// -X skips any psqlrc, and ON_ERROR_STOP makes a failing statement exit non-zero, so run() reports
// the failure.
bool PrivatePgServer::psql(const std::string& sql) {
    return run(m_bin + "/psql -X -q -v ON_ERROR_STOP=1 -d " + shellQuoted(url()) + " -c " +
               shellQuoted(sql));
}

} // namespace history::test
