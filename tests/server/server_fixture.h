#pragma once
// Test harness for the server: a throw-away certificate authority, the real server listening on a loopback
// port with a temporary database, and WebSocket clients that speak TLS to it and collect what it sends.

#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWebSocket>
#include <memory>

#include "game_controller.h"
#include "game_state.h"
#include "server_config.h"
#include "server_hub.h"

// A CA and a server certificate for 127.0.0.1, made once per test program with openssl.
class TestPki {
 public:
  static const TestPki& instance();
  bool ok = false;
  QString caFile, certFile, keyFile;

 private:
  TestPki();
  QTemporaryDir _dir;
};

// The server in-process on port 0 with its own data folder. Timings are shrunk so tests stay quick.
class TestServer {
 public:
  explicit TestServer(const QString& db = {});
  ~TestServer();
  bool start();
  quint16 port() const { return _hub ? _hub->port() : 0; }
  ServerHub& hub() { return *_hub; }
  // What the ledger check finds wrong in this server's database; empty when the books balance.
  QStringList ledgerProblems();
  ServerConfig cfg;

 private:
  QTemporaryDir _dir;
  std::unique_ptr<ServerHub> _hub;
};

class TestClient : public QObject {
  Q_OBJECT
 public:
  TestClient();
  bool open(quint16 port, const QString& path = "/tazra-ws");
  // open() in two steps, so that several handshakes are in flight at once.
  void begin(quint16 port, const QString& path = "/tazra-ws");
  bool waitOpen(int ms = 5000);
  void send(const QJsonObject& msg);
  void sendRaw(const QString& text) { _ws.sendTextMessage(text); }
  void sendBinary(const QByteArray& data) { _ws.sendBinaryMessage(data); }
  // Says hello and waits for the welcome; returns the public id (empty on failure).
  QString hello(const QString& guestId, const QString& name, const QJsonObject& extra = {});

  // The first received message of the type (earlier messages of other types stay queued), or {}.
  QJsonObject waitFor(const QString& type, int ms = 5000);
  // The oldest received message, or {}.
  QJsonObject next(int ms = 5000);
  // Whether a message of the type arrives within ms (it is not consumed).
  bool sees(const QString& type, int ms);
  bool waitClosed(int ms = 5000);
  void clear() { _inbox.clear(); }
  void close() { _ws.close(); }
  void abort() { _ws.abort(); }
  // Hands what was sent to the network, so an abort right after it still delivers it.
  void flush() { _ws.flush(); }
  bool isOpen() const { return _ws.state() == QAbstractSocket::ConnectedState; }
  // The close code and reason the server sent, once closed.
  int closeCode() const { return int(_ws.closeCode()); }
  QString closeReason() const { return _ws.closeReason(); }
  QList<QJsonObject>& inbox() { return _inbox; }
  // Every text frame received since opening, as sent, consumed or not.
  const QStringList& received() const { return _received; }

  QString publicId;

 private:
  void _pump(int ms);
  QWebSocket _ws;
  QList<QJsonObject> _inbox;
  QStringList _received;
};

// One player's view of a game, kept from the messages it receives.
struct Seat {
  TestClient* client = nullptr;
  int me = 0;
  GameController ctl;  // the position as this player sees it
  int round = 1;
  QJsonObject gameOver;

  // Reads "match_found" and sets up the seat.
  bool matched(int ms = 5000);
  // Applies one game message to the mirror.
  void apply(const QJsonObject& msg);
};

// Sends a random legal move for the side to move (chosen with rng) from whichever seat moves.
QJsonObject randomLegalMove(const GameState& state, QRandomGenerator& rng);
// Reads one seat's messages up to the echo of a move, and the round or series end that follows it.
bool readTurn(Seat& s);
// Plays `plies` random legal moves, the two seats in turn, without ending the game: a series counts only
// once each side has moved. False when something unexpected arrived.
bool playOpening(Seat& a, Seat& b, QRandomGenerator& rng, int plies = 2);
// Plays random legal moves for both seats until "game_over"; false when something unexpected arrived.
bool playToEnd(Seat& a, Seat& b, QRandomGenerator& rng, int maxPlies = 2000);
// Makes two connected, greeted clients meet in a friendly game; fills the seats.
bool meetFriendly(TestClient& a, TestClient& b, Seat& sa, Seat& sb);
