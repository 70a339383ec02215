#pragma once
// The update tests' download server: the real tazra_server on a loopback port serving a temporary
// downloads folder, which each test fills with the manifest and installer it needs.

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "online_test_support.h"

namespace update_test {

class DownloadServer {
 public:
  explicit DownloadServer(const online_test::TlsFixture& tls)
      : _server(tls, {QStringLiteral("--downloads-dir"), _downloads.path()}) {}

  bool start() { return _downloads.isValid() && _server.start(); }

  QString host() const { return _server.host(); }
  QString url(const QString& name) const { return "https://" + host() + "/downloads/tazra/" + name; }
  QString path(const QString& name) const { return _downloads.filePath(name); }

  bool put(const QString& name, const QByteArray& data) const {
    QFile f(path(name));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
  }
  bool putManifest(const QJsonObject& manifest) const {
    return put(QStringLiteral("windows-version.json"), QJsonDocument(manifest).toJson());
  }
  void remove(const QString& name) const { QFile::remove(path(name)); }

 private:
  QTemporaryDir _downloads;  // made before the server that is told its path
  online_test::RealServer _server;
};

// An installer's worth of bytes that no chunking can fake: every block differs.
inline QByteArray installerBytes(int size) {
  QByteArray out;
  for (int i = 0; out.size() < size; ++i)
    out += QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256);
  out.truncate(size);
  return out;
}

inline QString sha256Hex(const QByteArray& data) {
  return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

}  // namespace update_test
