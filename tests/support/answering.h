#pragma once
// Waiting for a server the tests started: until it takes connections, or its process ends.
#include <QString>

class QProcess;

namespace mivo::test {

// True once host and port (or a socket path as host, as libcups takes it) accept a connection
// within 15 s while the process runs; false with the reason in error, pointing to its log.
bool waitUntilAnswering(const QProcess& process, const char* host, int port, const QString& what,
                        const QString& log, QString& error);

} // namespace mivo::test
