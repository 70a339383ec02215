#pragma once
// The real tazra_voice started on a loopback port with a throw-away config file, and small WebSocket
// clients of its protocol that collect what it sends.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>
#include <algorithm>

#include "server_fixture.h"
#include "voice/voice_token.h"

// The service process; its stderr (one line per join, leave and refusal) is kept in `log`.
class VoiceProcess {
 public:
  // Extra "key = value" lines go into the config file beside the secret.
  bool start(const QByteArray& secret, const QByteArray& extraConfig = {}) {
    const TestPki& pki = TestPki::instance();
    if (!pki.ok || !_dir.isValid()) return false;
    const QString conf = _dir.path() + "/voice.conf";
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write("# test\nvoice-secret = " + secret + "\n" + extraConfig);
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("TAZRA_VOICE_SECRET");
    _p.setProcessEnvironment(env);
    QObject::connect(&_p, &QProcess::readyReadStandardError, [this] { log += _p.readAllStandardError(); });
    _p.start(TAZRA_VOICE_BIN,
             {"--config", conf, "--cert", pki.certFile, "--key", pki.keyFile, "--listen", "127.0.0.1:0"});
    if (!_p.waitForStarted(10000)) return false;
    QByteArray out;
    while (!out.contains('\n') && _p.waitForReadyRead(10000)) out += _p.readAllStandardOutput();
    const QByteArray prefix = "tazra_voice listening on 127.0.0.1:";
    if (!out.startsWith(prefix)) return false;
    port = quint16(out.mid(prefix.size()).trimmed().toUInt());
    return port != 0;
  }
  ~VoiceProcess() {
    _p.kill();
    _p.waitForFinished(5000);
  }
  // Whether the log gets a line containing `text` within ms.
  bool logs(const QByteArray& text, int ms = 5000) {
    return QTest::qWaitFor([&] { return log.contains(text); }, ms);
  }

  quint16 port = 0;
  QByteArray log;

 private:
  QTemporaryDir _dir;
  QProcess _p;
};

// A text frame of only a type, as the service sends for "peer_joined", "peer_left", "ended" and "ok".
inline QJsonObject only(const char* type) {
  return QJsonObject{{"type", type}};
}

class VoiceClient : public QObject {
 public:
  VoiceClient() {
    connect(&_ws, &QWebSocket::textMessageReceived, this,
            [this](const QString& t) { texts.append(QJsonDocument::fromJson(t.toUtf8()).object()); });
    connect(&_ws, &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray& b) { frames.append(b); });
    connect(&_ws, &QWebSocket::disconnected, this, [this] { closed = true; });
  }
  bool open(quint16 port, const QString& path = "/voice") {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(ssl.caCertificates() + QSslCertificate::fromPath(TestPki::instance().caFile));
    _ws.setSslConfiguration(ssl);
    _ws.open(QUrl(QString("wss://127.0.0.1:%1%2").arg(port).arg(path)));
    return QTest::qWaitFor([this] { return _ws.state() == QAbstractSocket::ConnectedState || closed; },
                           10000) &&
           !closed;
  }
  void sendJson(const QJsonObject& o) {
    _ws.sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
  }
  void sendText(const QString& t) { _ws.sendTextMessage(t); }
  void sendBinary(const QByteArray& b) { _ws.sendBinaryMessage(b); }
  void join(const QString& token) { sendJson({{"type", "join"}, {"token", token}}); }
  // The oldest text frame not yet taken, or {} when none comes within ms.
  QJsonObject nextText(int ms = 5000) {
    if (!QTest::qWaitFor([this] { return !texts.isEmpty(); }, ms)) return {};
    return texts.takeFirst();
  }
  // Whether a text frame of the type has arrived or arrives within ms (it is not taken).
  bool sees(const QString& type, int ms = 5000) {
    return QTest::qWaitFor(
        [&] {
          return std::any_of(texts.cbegin(), texts.cend(),
                             [&](const QJsonObject& m) { return m.value("type").toString() == type; });
        },
        ms);
  }
  QByteArray nextFrame(int ms = 5000) {
    if (!QTest::qWaitFor([this] { return !frames.isEmpty(); }, ms)) return {};
    return frames.takeFirst();
  }
  bool waitClosed(int ms = 5000) {
    return QTest::qWaitFor([this] { return closed; }, ms);
  }
  void close() { _ws.close(); }
  int closeCode() const { return int(_ws.closeCode()); }

  QList<QJsonObject> texts;
  QList<QByteArray> frames;
  bool closed = false;

 private:
  QWebSocket _ws;
};
