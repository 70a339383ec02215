#include "server_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSslConfiguration>
#include <QTimer>

#include "economy/ledger.h"
#include "move_generator.h"

namespace {

// Fails when the program does not finish within 60 s or exits with a nonzero code, logging its
// error output.
bool run(const QString& program, const QStringList& args, const QString& dir) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return false;
  }
  return true;
}

}  // namespace

// Each openssl step runs only when the one before succeeded, so ok is true only when all five did;
// if the extension file cannot be written, the paths stay empty as well.
TestPki::TestPki() {
  const QString d = _dir.path();
  QFile ext(d + "/san.ext");
  if (!ext.open(QIODevice::WriteOnly)) return;
  ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
  ext.close();
  // EC keys keep the handshakes fast.
  ok = run("openssl", {"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "ca.key"}, d) &&
       run("openssl",
           {"req", "-x509", "-new", "-key", "ca.key", "-subj", "/CN=Tazra Test CA", "-days", "2", "-out",
            "ca.pem"},
           d) &&
       run("openssl", {"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "server.key"}, d) &&
       run("openssl", {"req", "-new", "-key", "server.key", "-subj", "/CN=127.0.0.1", "-out", "server.csr"},
           d) &&
       run("openssl",
           {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-days", "2", "-extfile", "san.ext", "-out", "server.pem"},
           d);
  caFile = d + "/ca.pem";
  certFile = d + "/server.pem";
  keyFile = d + "/server.key";
}

const TestPki& TestPki::instance() {
  // A function-local static: built on the first call, once per program, and its folder lives until
  // exit.
  static TestPki pki;
  return pki;
}

TestServer::TestServer(const QString& db) {
  const TestPki& pki = TestPki::instance();
  cfg.host = QHostAddress::LocalHost;
  cfg.port = 0;
  cfg.certFile = pki.certFile;
  cfg.keyFile = pki.keyFile;
  cfg.dataDir = _dir.path();
  cfg.db = db;
  cfg.moveSecondMs = 20;  // a 15-second clock lasts 300 ms
  cfg.moveSlackMs = 0;
  cfg.graceMs = 400;
  // Every test client comes from 127.0.0.1; the tests of these limits lower them again.
  cfg.guestsPerHour = 1000000;
  cfg.connsPerAddr = 1000000;
  cfg.newConnsPerSecond = 1000000;
  cfg.codesPerHour = 1000000;
  cfg.scheduleTournaments = false;
  cfg.tournamentTickMs = 50;
  cfg.tournamentForfeitMs = 1500;
  cfg.centerPollMs = 50;
}

TestServer::~TestServer() = default;

bool TestServer::start() {
  // Each call builds a new hub from the current cfg, so any change to cfg must come before
  // start().
  _hub = std::make_unique<ServerHub>(cfg);
  QString error;
  if (!_hub->start(&error)) {
    qWarning("server did not start: %s", qPrintable(error));
    return false;
  }
  return true;
}

QStringList TestServer::ledgerProblems() {
  return ledger::check(_hub->db()).problems;
}

TestClient::TestClient() {
  // A frame that is not a JSON object still lands in _inbox, as an empty object, which next()
  // cannot tell apart from a timeout.
  connect(&_ws, &QWebSocket::textMessageReceived, this, [this](const QString& t) {
    _received.append(t);
    _inbox.append(QJsonDocument::fromJson(t.toUtf8()).object());
  });
}

bool TestClient::open(quint16 port, const QString& path) {
  begin(port, path);
  return waitOpen();
}

void TestClient::begin(quint16 port, const QString& path) {
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  auto cas = ssl.caCertificates();
  cas += QSslCertificate::fromPath(TestPki::instance().caFile);
  ssl.setCaCertificates(cas);
  _ws.setSslConfiguration(ssl);
  _ws.open(QUrl(QString("wss://127.0.0.1:%1%2").arg(port).arg(path)));
}

bool TestClient::waitOpen(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  connect(&_ws, &QWebSocket::connected, &loop, &QEventLoop::quit);
  connect(&_ws, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
  // Unconnected: refused or closed already, while other clients were waited for.
  if (_ws.state() != QAbstractSocket::ConnectedState && _ws.state() != QAbstractSocket::UnconnectedState)
    loop.exec();
  return isOpen();
}

void TestClient::send(const QJsonObject& msg) {
  _ws.sendTextMessage(QString::fromUtf8(QJsonDocument(msg).toJson(QJsonDocument::Compact)));
}

// Fields from extra are kept unless they clash with the fixed ones, which win; skin gets a default
// only when extra lacks it. The public id is empty when no welcome arrives within waitFor's
// default 5 s.
QString TestClient::hello(const QString& guestId, const QString& name, const QJsonObject& extra) {
  QJsonObject m = extra;
  m["type"] = "hello";
  m["guestId"] = guestId;
  m["name"] = name;
  m["clientBuild"] = 0;
  m["platform"] = "linux";
  if (!m.contains("skin")) m["skin"] = "stick_default+dung_default";
  send(m);
  publicId = waitFor("welcome").value("publicId").toString();
  return publicId;
}

// Returns after at most ms, or once a frame or a disconnect has been handled; callers repeat it
// until their own condition holds or their deadline passes.
void TestClient::_pump(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  connect(&_ws, &QWebSocket::textMessageReceived, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  connect(&_ws, &QWebSocket::disconnected, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  loop.exec();
}

QJsonObject TestClient::waitFor(const QString& type, int ms) {
  QDeadlineTimer deadline(ms);
  for (;;) {
    for (int i = 0; i < _inbox.size(); ++i)
      if (_inbox[i].value("type").toString() == type) return _inbox.takeAt(i);
    if (deadline.hasExpired()) return {};
    // At least 1 ms, so a deadline that runs out between the check and this call never hands the
    // timer zero or a negative time.
    _pump(int(std::max<qint64>(1, deadline.remainingTime())));
  }
}

QJsonObject TestClient::next(int ms) {
  QDeadlineTimer deadline(ms);
  while (_inbox.isEmpty() && !deadline.hasExpired())
    _pump(int(std::max<qint64>(1, deadline.remainingTime())));
  return _inbox.isEmpty() ? QJsonObject() : _inbox.takeFirst();
}

bool TestClient::sees(const QString& type, int ms) {
  QDeadlineTimer deadline(ms);
  for (;;) {
    for (const QJsonObject& m : std::as_const(_inbox))
      if (m.value("type").toString() == type) return true;
    if (deadline.hasExpired()) return false;
    _pump(int(std::max<qint64>(1, deadline.remainingTime())));
  }
}

bool TestClient::waitClosed(int ms) {
  QDeadlineTimer deadline(ms);
  while (isOpen() && !deadline.hasExpired()) _pump(int(std::max<qint64>(1, deadline.remainingTime())));
  return !isOpen();
}

bool Seat::matched(int ms) {
  const QJsonObject m = client->waitFor("match_found", ms);
  if (m.isEmpty()) return false;
  me = m.value("yourPlayer").toInt();
  ctl.reset();
  // The side to move follows from youStart: with me = 2 and youStart false, player 3 - 2 = 1 moves
  // first.
  ctl.state.currentPlayer = m.value("youStart").toBool() ? me : 3 - me;
  round = 1;
  gameOver = {};
  return me == 1 || me == 2;
}

void Seat::apply(const QJsonObject& msg) {
  const QString t = msg.value("type").toString();
  if (t == "move_applied") {
    if (auto mv = Move::fromJson(msg.value("move").toObject())) ctl.playFullMove(*mv);
  } else if (t == "round_start") {
    ctl.reset();
    ctl.state.currentPlayer = msg.value("youStart").toBool() ? me : 3 - me;
    round = msg.value("round").toInt();
  } else if (t == "state") {
    // A full board resynchronises the mirror; currentPlayer defaults to 1 when absent.
    if (auto s = GameState::fromBoardJson(msg.value("board"), msg.value("currentPlayer").toInt(1)))
      ctl.syncState(*s);
  } else if (t == "game_over") {
    gameOver = msg;
  }
}

QJsonObject randomLegalMove(const GameState& state, QRandomGenerator& rng) {
  const auto moves = MoveGenerator::allLegalMoves(state, state.currentPlayer);
  // Empty when the side to move has no legal move; otherwise one move chosen uniformly by rng.
  if (moves.empty()) return {};
  return moves[rng.bounded(int(moves.size()))].toJson();
}

bool readTurn(Seat& s) {
  for (;;) {
    const QJsonObject m = s.client->next();
    if (m.isEmpty()) return false;
    const QString t = m.value("type").toString();
    if (t == "invalid_move") return false;
    s.apply(m);
    if (t == "move_applied") break;
  }
  if (!s.ctl.isOver()) return true;
  // The round is over by the rules: round_over, then the next round or the end of the series.
  if (s.client->waitFor("round_over").isEmpty()) return false;
  for (;;) {
    const QJsonObject m = s.client->next();
    const QString t = m.value("type").toString();
    if (m.isEmpty()) return false;
    s.apply(m);
    if (t == "round_start" || t == "game_over") return true;
  }
}

bool playToEnd(Seat& a, Seat& b, QRandomGenerator& rng, int maxPlies) {
  for (int ply = 0; ply < maxPlies; ++ply) {
    // The mover is chosen from a's mirror alone; both mirrors stay in step because every move is
    // read on both seats.
    Seat& mover = a.ctl.state.currentPlayer == a.me ? a : b;
    const QJsonObject mv = randomLegalMove(mover.ctl.state, rng);
    if (mv.isEmpty()) return false;
    mover.client->send({{"type", "move"}, {"move", mv}});
    if (!readTurn(a) || !readTurn(b)) return false;
    // The series must end for both seats on the same move; only one seat seeing game_over is a
    // failure, as is running out of maxPlies.
    if (!a.gameOver.isEmpty() && !b.gameOver.isEmpty()) return true;
    if (!a.gameOver.isEmpty() || !b.gameOver.isEmpty()) return false;
  }
  return false;
}

bool playOpening(Seat& a, Seat& b, QRandomGenerator& rng, int plies) {
  for (int ply = 0; ply < plies; ++ply) {
    Seat& mover = a.ctl.state.currentPlayer == a.me ? a : b;
    const QJsonObject mv = randomLegalMove(mover.ctl.state, rng);
    if (mv.isEmpty()) return false;
    mover.client->send({{"type", "move"}, {"move", mv}});
    // Any game_over in a's mirror counts as failure, since the opening must leave the game
    // running.
    if (!readTurn(a) || !readTurn(b) || !a.gameOver.isEmpty()) return false;
  }
  return true;
}

bool meetFriendly(TestClient& a, TestClient& b, Seat& sa, Seat& sb) {
  a.send({{"type", "queue_random"}});
  b.send({{"type", "queue_random"}});
  sa.client = &a;
  sb.client = &b;
  // Both clients must already be greeted; each seat reads its own match_found, and the two must
  // get different player numbers.
  return sa.matched() && sb.matched() && sa.me != sb.me;
}
