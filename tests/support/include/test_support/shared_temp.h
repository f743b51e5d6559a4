#pragma once
// A temporary folder that other users can reach: the private print server's filters run as lp
// and some tests run a program as nobody. The user's temporary folder may be closed to them
// (TMPDIR in a folder only its owner opens, as pam_tmpdir makes it), /tmp never is.
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace mivo::test {

// Whether every folder from the root down to path lets others through.
inline bool othersCanReach(const QString& path) {
    for (QString p = QFileInfo(path).absoluteFilePath(); !p.isEmpty() && p != QLatin1String("/");
         p = QFileInfo(p).path()) {
        if (!(QFileInfo(p).permissions() & QFileDevice::ExeOther))
            return false;
    }
    return true;
}

// A template for QTemporaryDir in the user's temporary folder when others can reach it, else
// in /tmp. The folder itself is made for the owner only: open it where others need it.
inline QString sharedTemporaryTemplate(const QString& name) {
    const QString base =
        othersCanReach(QDir::tempPath()) ? QDir::tempPath() : QStringLiteral("/tmp");
    return base + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}

} // namespace mivo::test
