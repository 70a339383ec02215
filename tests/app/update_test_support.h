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
  explicit DownloadServer(const online_test::TlsFixture& tls) : _tls(tls) {}
  ~DownloadServer() {
    if (_proc) {
      _proc->kill();
      _proc->waitForFinished(5000);
    }
  }

  bool start() {
    const QString bin = online_test::serverBinary();
    if (bin.isEmpty() || !_downloads.isValid() || !_data.isValid()) return false;
    _proc = std::make_unique<QProcess>();
    _proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _proc->start(bin, {"--listen", "127.0.0.1:0", "--cert", _tls.certPath, "--key", _tls.keyPath, "--db",
                       "sqlite:" + _data.filePath("tazra.db"), "--data-dir", _data.path(), "--downloads-dir",
                       _downloads.path()});
    if (!_proc->waitForStarted(10000)) return false;
    static const QRegularExpression re("listening on [^\\s]+:(\\d+)");
    QByteArray out;
    for (int i = 0; i < 200 && _proc->state() == QProcess::Running; ++i) {
      _proc->waitForReadyRead(100);
      out += _proc->readAllStandardOutput();
      const auto m = re.match(QString::fromUtf8(out));
      if (m.hasMatch()) {
        _port = static_cast<quint16>(m.captured(1).toUInt());
        return true;
      }
    }
    return false;
  }

  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(_port); }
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
  const online_test::TlsFixture& _tls;
  QTemporaryDir _downloads;
  QTemporaryDir _data;
  std::unique_ptr<QProcess> _proc;
  quint16 _port = 0;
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
