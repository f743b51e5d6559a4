// mivo_private_cupsd QUEUE DPI
// Starts a private print server with one PDF pass-through queue for scripts (the print
// benchmark), prints "CUPS_SERVER=<socket>" and "OUTPUT=<pdf>" lines, and runs until its
// standard input closes.
#include "test_support/private_cups_server.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mivo_private_cupsd QUEUE DPI\n");
        return 2;
    }
    const QString queue = QString::fromLocal8Bit(argv[1]);
    mivo::test::PrivateCupsServer server;
    mivo::test::PpdOptions ppd;
    ppd.resolutions = {std::atoi(argv[2])};
    ppd.defaultResolution = ppd.resolutions.front();
    ppd.margin = 0;
    if (!server.start() || !server.addPdfQueue(queue, ppd) || !server.setDefault(queue)) {
        std::fprintf(stderr, "mivo_private_cupsd: %s\n", qPrintable(server.error()));
        return 1;
    }
    std::printf("CUPS_SERVER=%s\nOUTPUT=%s\n", qPrintable(server.socketPath()),
                qPrintable(server.outputPdf(queue)));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    server.stop();
    return 0;
}
