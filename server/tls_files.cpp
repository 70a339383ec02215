/*
 * Reads the PEM certificate chain and private key and turns them into a server TLS configuration.
 * Every failure leaves a message in *error and returns nothing.
 */
#include "tls_files.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

std::optional<QSslConfiguration> loadServerTls(const QString& certPath, const QString& keyPath,
                                               QString* error) {
  if (certPath.isEmpty() || keyPath.isEmpty()) {
    *error = "--cert and --key are required";
    return std::nullopt;
  }
  QFile certFile(certPath), keyFile(keyPath);
  if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
    *error = "cannot read the certificate or key file";
    return std::nullopt;
  }
  // A PEM file may hold several certificates; all of them form the chain that is sent.
  const auto chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
  const QByteArray keyPem = keyFile.readAll();
  // The key type is not stored in the file's contents as read here, so RSA is tried first and EC
  // after it.
  QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
  if (key.isNull()) key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
  if (chain.isEmpty() || key.isNull()) {
    *error = "the certificate or key is not valid PEM";
    return std::nullopt;
  }
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setLocalCertificateChain(chain);
  ssl.setPrivateKey(key);
  ssl.setPeerVerifyMode(QSslSocket::VerifyNone);  // players are not identified by certificates
  return ssl;
}
