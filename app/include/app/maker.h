#pragma once
// The maker's support mailbox and web site: the one place that names them.
#include <QString>

namespace mivo::maker {

inline QString supportAddress() {
    return QStringLiteral("support@mivo.example");
}

inline QString webAddress() {
    return QStringLiteral("https://mivo.example/");
}

// The mail link with its fixed subject and empty copy fields.
inline QString mailLink() {
    return QStringLiteral("mailto:") + supportAddress() +
           QStringLiteral("?subject=mivoへの問い合わせ&cc=&bcc=&");
}

} // namespace mivo::maker
