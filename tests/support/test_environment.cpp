// Linked into every test program: before main runs, the process gets a home of its own (an
// empty temporary folder, removed at exit) and loses the user's printer choices, so that no
// test depends on the machine it runs on. libcups reads the user's default printer from
// ~/.cups/lpoptions and from PRINTER and LPDEST, and its server from CUPS_SERVER and
// ~/.cups/client.conf; the XDG folders would lead Qt and the program into the user's files.
// Child processes inherit all of it. A test that starts a private print server points
// CUPS_SERVER at it; until then it names a socket nobody listens on, never the system's server.
// GUI-free: the core build's tests link it too.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TestEnvironment {
public:
    TestEnvironment() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/mivo-test-home-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            pattern = "/tmp/mivo-test-home-XXXXXX";
            if (!::mkdtemp(pattern.data()))
                std::abort(); // no test can be trusted to leave the user's files alone
        }
        m_home = pattern;
        ::setenv("HOME", m_home.c_str(), 1);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "PRINTER", "LPDEST"})
            ::unsetenv(name);
        ::setenv("CUPS_SERVER", (m_home + "/no-print-server.sock").c_str(), 1);
        // The client settings folder (client.conf, the system-wide lpoptions): an empty one.
        ::setenv("CUPS_SERVERROOT", (m_home + "/no-cups-settings").c_str(), 1);
    }
    ~TestEnvironment() {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

private:
    std::string m_home;
};

const TestEnvironment environment;

} // namespace
