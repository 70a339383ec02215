/*
 * Builds the TLS settings for the app's HTTPS requests by adding the CA certificates compiled into
 * the build as PEM text to Qt's default configuration. The macro is empty unless the build config
 * defines it.
 */
#include "services/trusted_tls.h"

#if __has_include("online_build_config.h")
#include "online_build_config.h"
#endif
#ifndef TAZRA_EXTRA_CA_PEM
#define TAZRA_EXTRA_CA_PEM ""
#endif

namespace trusted_tls {

QList<QSslCertificate> builtInCas() {
  return QSslCertificate::fromData(QByteArrayLiteral(TAZRA_EXTRA_CA_PEM), QSsl::Pem);
}

QSslConfiguration configuration(const QList<QSslCertificate>& extraCas) {
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  if (!extraCas.isEmpty()) ssl.addCaCertificates(extraCas);
  return ssl;
}

}  // namespace trusted_tls
