#include "claim_holder.h"

#include "schema.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace history {
namespace {

std::string hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    return name;
}

// The start of a process in clock ticks since boot (field 22 of /proc/PID/stat); empty when
// there is no such process. With the id it names one process: ids are used again, starts not.
std::string processStart(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return {};
    // The command name in brackets may hold blanks and brackets: count from the last one.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            return field;
    return {};
}

} // namespace

std::string processHolder() {
    const long pid = static_cast<long>(getpid());
    return hostName() + " " + std::to_string(pid) + " " + processStart(pid) + " " +
           makeUid().substr(0, 16);
}

bool holderGone(const std::string& holder) {
    std::istringstream in(holder);
    std::string host, start;
    long pid = 0;
    if (!(in >> host >> pid >> start))
        return true; // not taken by a process: nothing holds it
    if (host != hostName())
        return false;
    return processStart(pid) != start;
}

} // namespace history
