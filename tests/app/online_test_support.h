#pragma once
// What the online tests share: a throw-away TLS certificate, a real tazra_server on a loopback port with
// a temporary database, and a small fake peer for what the real server never sends.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <memory>

namespace online_test {

// A self-signed certificate for 127.0.0.1, trusted by the client as its extra CA.
struct TlsFixture {
  QTemporaryDir dir;
  QString certPath, keyPath;
  QSslCertificate cert;
  QSslKey key;

  bool make() {
    if (!dir.isValid()) return false;
    certPath = dir.filePath("cert.pem");
    keyPath = dir.filePath("key.pem");
    QProcess p;
    p.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-keyout", keyPath, "-out", certPath, "-days", "2", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return false;
    QFile c(certPath), k(keyPath);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) return false;
    cert = QSslCertificate(c.readAll(), QSsl::Pem);
    key = QSslKey(k.readAll(), QSsl::Ec, QSsl::Pem);
    return !cert.isNull() && !key.isNull();
  }
};

// The tazra_server built beside the tests (build/server/tazra_server from build/tests/app/).
inline QString serverBinary() {
  const QString beside = QCoreApplication::applicationDirPath() + "/../../server/tazra_server";
  if (QFileInfo::exists(beside)) return QFileInfo(beside).canonicalFilePath();
#ifdef TAZRA_SERVER_BIN
  return QStringLiteral(TAZRA_SERVER_BIN);
#else
  return QString();
#endif
}

// One tazra_server process on 127.0.0.1 with its own SQLite file; it can be stopped and started again on
// the same port and database.
// Waits for a started server's "… listening on HOST:PORT" line (it may choose its port) and reads the port.
inline bool waitForPort(QProcess& proc, quint16* port, QString* error) {
  static const QRegularExpression re("listening on [^\\s]+:(\\d+)");
  QByteArray out;
  for (int i = 0; i < 200 && proc.state() == QProcess::Running; ++i) {
    proc.waitForReadyRead(100);
    out += proc.readAllStandardOutput();
    const auto m = re.match(QString::fromUtf8(out));
    if (m.hasMatch()) {
      *port = static_cast<quint16>(m.captured(1).toUInt());
      return true;
    }
  }
  *error = "no port line: " + QString::fromUtf8(out);
  return false;
}

class RealServer {
 public:
  // `extraArgs` are added to the server's command line (a downloads folder, say).
  explicit RealServer(const TlsFixture& tls, QStringList extraArgs = {})
      : _tls(tls), _extraArgs(std::move(extraArgs)) {}
  ~RealServer() { stop(); }
  // A server with no way to send SMS (phone sign-in switched off); before start().
  void withoutSms() { _sms = false; }
  // More options for the next start (a later one wins over an earlier one: "--clock-offset-ms", say).
  void addArgs(const QStringList& args) { _extraArgs += args; }

  bool start(quint16 port = 0) {
    const QString bin = serverBinary();
    if (bin.isEmpty()) {
      _error = "tazra_server not built";
      return false;
    }
    _proc = std::make_unique<QProcess>();
    // The server's own complaints show up in the test log.
    _proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _proc->start(
        bin,
        QStringList{"--listen", QStringLiteral("127.0.0.1:%1").arg(port), "--cert", _tls.certPath, "--key",
                    _tls.keyPath, "--db", "sqlite:" + _data.filePath("tazra.db"), "--data-dir", _data.path(),
                    // every test client comes from 127.0.0.1
                    "--guests-per-hour", "1000000", "--conns-per-addr", "1000000", "--new-conns-per-second",
                    "1000000", "--codes-per-hour", "1000000", "--tournament-schedule", "off"} +
            // tests read the phone codes here, as a player reads the SMS
            (_sms ? QStringList{"--sms-outbox", outboxPath()} : QStringList()) + _extraArgs);
    if (!_proc->waitForStarted(10000)) {
      _error = _proc->errorString();
      return false;
    }
    return waitForPort(*_proc, &_port, &_error);
  }

  // Kills the process: the clients see their sockets closed by the peer.
  void stop() {
    if (!_proc) return;
    _proc->kill();
    _proc->waitForFinished(5000);
    _proc.reset();
  }

  quint16 port() const { return _port; }
  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(_port); }
  QString error() const { return _error; }
  // The server's SQLite file, for tests that prepare what a long run would leave (with the server stopped).
  QString dbPath() const { return _data.filePath("tazra.db"); }
  // The SMS the server sends, one JSON line each.
  QString outboxPath() const { return _data.filePath("sms-outbox.jsonl"); }
  // Runs `tazra_server --check-ledger` on this server's database (beside the running server): empty when
  // the books balance, else what the check printed.
  QString ledgerProblems() const {
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(serverBinary(), {"--check-ledger", "--db", "sqlite:" + dbPath(), "--data-dir", _data.path()});
    if (!check.waitForFinished(30000)) return QStringLiteral("the ledger check did not finish");
    const QString out = QString::fromUtf8(check.readAll());
    return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0 ? QString() : out;
  }

 private:
  const TlsFixture& _tls;
  QStringList _extraArgs;
  bool _sms = true;
  QTemporaryDir _data;
  std::unique_ptr<QProcess> _proc;
  quint16 _port = 0;
  QString _error;
};

// A wss peer that records every text frame and sends whatever the test asks, malformed or not.
class FakePeer : public QObject {
 public:
  explicit FakePeer(const TlsFixture& tls) : _server("fake", QWebSocketServer::SecureMode) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(tls.cert);
    ssl.setPrivateKey(tls.key);
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);  // the client presents no certificate
    _server.setSslConfiguration(ssl);
    QObject::connect(&_server, &QWebSocketServer::newConnection, this, [this] {
      while (QWebSocket* s = _server.nextPendingConnection()) {
        s->setParent(this);
        ++accepted;
        QObject::connect(s, &QWebSocket::textMessageReceived, this,
                         [this](const QString& t) { frames << t; });
        QObject::connect(s, &QWebSocket::disconnected, this, [this, s] {
          if (_socket == s) _socket = nullptr;
          s->deleteLater();
        });
        _socket = s;
      }
    });
  }

  bool listen() { return _server.listen(QHostAddress::LocalHost, 0); }
  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(_server.serverPort()); }
  bool hasClient() const { return _socket != nullptr; }
  void sendText(const QString& text) { _socket->sendTextMessage(text); }
  void sendBinary(const QByteArray& data) { _socket->sendBinaryMessage(data); }
  void closeClient() { _socket->close(); }
  // The "type" words of the frames received, in order.
  QStringList types() const {
    QStringList out;
    for (const QString& f : frames) {
      static const QRegularExpression re("^\\{\"type\":\"([a-z_]+)\"");
      const auto m = re.match(f);
      out << (m.hasMatch() ? m.captured(1) : f);
    }
    return out;
  }

  QStringList frames;
  int accepted = 0;

 private:
  QWebSocketServer _server;
  QWebSocket* _socket = nullptr;
};

}  // namespace online_test
