#pragma once
// A driverless IPP Everywhere printer of the test's own: ippeveprinter on a free loopback port,
// with a private message bus so that its DNS-SD client starts without the system's. Nothing is
// announced on the network; the print server reaches it by its ipp://localhost URI.
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace mivo::test {

class PrivateIppPrinter {
public:
    PrivateIppPrinter();
    ~PrivateIppPrinter();
    PrivateIppPrinter(const PrivateIppPrinter&) = delete;
    PrivateIppPrinter& operator=(const PrivateIppPrinter&) = delete;

    // False with the reason in error(). The printer takes PDF and offers the trays auto, main
    // (its default), manual and by-pass-tray.
    bool start(const QString& name);
    // Ends the printer and its bus by their PIDs.
    void stop();
    QString error() const { return m_error; }
    QString uri() const; // ipp://localhost:PORT/ipp/print

    // The media-source of the last job the printer received, as the job reached it (inside
    // media-col); empty when the job named none or there is no job.
    QString lastJobMediaSource();

    // Whether the programs it needs are installed.
    static bool available();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_printer;
    int m_port = 0;
    QString m_error;
};

} // namespace mivo::test
