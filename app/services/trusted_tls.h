#pragma once
// The certificates our connections trust: the system's, the extra CA compiled into this build (a
// development server's), and any a caller adds. Certificate checks are never switched off.

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace trusted_tls {

// The build's extra CA (none unless the build setting names one).
QList<QSslCertificate> builtInCas();
// The default configuration with `extraCas` trusted beside the system's certificates.
QSslConfiguration configuration(const QList<QSslCertificate>& extraCas);

}  // namespace trusted_tls
