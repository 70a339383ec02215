#pragma once
// Whole players for the online tests: each with its own preference store, session, app shell and home
// screen, talking to a real tazra_server on loopback; and moves played the way a player plays them, by taps
// on the board widget.

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "account_test_support.h"
#include "app.h"
#include "elements/board_geometry.h"
#include "move_generator.h"
#include "navigator.h"
#include "online_test_support.h"
#include "screens/game/framed_board.h"
#include "screens/game/online_game_screen.h"
#include "screens/home/home_screen.h"
#include "services/app_session.h"

namespace online_play {

struct Player {
  std::unique_ptr<AppSession> session;
  std::unique_ptr<TazraApp> app;
  HomeScreen* home = nullptr;

  Navigator* nav() const { return app->navigator(); }
  QWidget* top() const { return nav()->current(); }
  // The online game in front, if any.
  OnlineGameScreen* game() const { return qobject_cast<OnlineGameScreen*>(top()); }
  QString publicId() const { return session->profile().publicId(); }
};

// A guest who entered before and chose a gender, so the home screen opens without questions.
inline PreferenceStore guestStore(const QString& path, const QString& name) {
  const PreferenceStore store = PreferenceStore::file(path);
  store.write({{QStringLiteral("tazra_entered"), QVariant(true)},
               {QStringLiteral("tazra_player_name"), QVariant(name)},
               {QStringLiteral("tazra_player_gender"), QVariant(QStringLiteral("male"))}});
  return store;
}

// The same player with a real account on `server`, as ranked play asks.
inline PreferenceStore accountStore(const QString& path, const QString& name,
                                    const online_test::RealServer& server,
                                    const online_test::TlsFixture& tls) {
  const PreferenceStore store = guestStore(path, name);
  if (!account_test::signUp(store, server.host(), tls.cert, server.outboxPath(), name))
    qWarning() << "no account for" << name;
  return store;
}

// Starts the player against `host` and waits until the server has sent the profile.
inline std::unique_ptr<Player> makePlayer(const online_test::TlsFixture& tls, const QString& host,
                                          const PreferenceStore& store, QSize size = {1280, 800}) {
  auto p = std::make_unique<Player>();
  p->session = std::make_unique<AppSession>(IdentityService(store));
  p->session->online().setServerHost(host);
  p->session->online().addCaCertificates({tls.cert});
  // Short pauses: the tests drop connections on purpose.
  p->session->setReconnectDelays(200, 1000);
  bool started = false;
  p->session->start([&] { started = true; });
  if (!QTest::qWaitFor([&] { return started; }, 10000)) return nullptr;
  Player* raw = p.get();
  p->app = std::make_unique<TazraApp>([raw] {
    raw->home = new HomeScreen(raw->session.get());
    return raw->home;
  });
  p->app->resize(size);
  p->app->show();
  if (!QTest::qWaitFor([&] { return raw->home && !raw->publicId().isEmpty(); }, 10000)) return nullptr;
  return p;
}

// The centre of node (r, c) in the board widget of `screen`.
inline QPoint pointOf(GameScreen& screen, int r, int c) {
  FramedBoardView* board = screen.boardArea()->board();
  const QRectF rect = board->boardRect();
  const BoardGeometry g = BoardGeometry::forCanvas(rect.size(), screen.flipBoard());
  return (rect.topLeft() + g.pointOf(r, c)).toPoint();
}

inline void tap(GameScreen& screen, int r, int c) {
  QTest::mouseClick(screen.boardArea()->board(), Qt::LeftButton, {}, pointOf(screen, r, c));
}

// Plays `move` by taps: the piece, then every landing of the chain.
inline void tapMove(GameScreen& screen, const Move& move) {
  tap(screen, move.fromR, move.fromC);
  if (move.path.empty()) {
    tap(screen, move.toR, move.toC);
    return;
  }
  for (const Node& n : move.path) tap(screen, n.r, n.c);
}

// The first legal move of the side to move in the screen's position.
inline std::optional<Move> firstMove(GameScreen& screen) {
  const GameState& s = screen.controller().state;
  const std::vector<Move> moves = MoveGenerator::allLegalMoves(s, s.currentPlayer);
  if (moves.empty()) return std::nullopt;
  return moves.front();
}

}  // namespace online_play

namespace online_play {

// A TCP relay between one client and the server, so a test can cut a player's line (both ends see the
// connection drop, as with a network fault) or refuse new ones (a player who does not come back).
class TcpRelay : public QObject {
 public:
  explicit TcpRelay(quint16 target) : _target(target) {
    QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* client = _server.nextPendingConnection()) {
        if (_refusing) {
          client->abort();
          client->deleteLater();
          continue;
        }
        auto* upstream = new QTcpSocket(this);
        client->setParent(this);
        _pairs.append(std::make_pair(QPointer<QTcpSocket>(client), QPointer<QTcpSocket>(upstream)));
        auto forward = [](QTcpSocket* from, QTcpSocket* to) {
          if (to->state() == QAbstractSocket::ConnectedState) to->write(from->readAll());
        };
        QObject::connect(client, &QTcpSocket::readyRead, this, [=] { forward(client, upstream); });
        QObject::connect(upstream, &QTcpSocket::readyRead, this, [=] { forward(upstream, client); });
        // What the client said before the server's side was open goes once it is.
        QObject::connect(upstream, &QTcpSocket::connected, this, [=] { forward(client, upstream); });
        QObject::connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        QObject::connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        upstream->connectToHost(QHostAddress::LocalHost, _target);
      }
    });
  }

  bool listen() { return _server.listen(QHostAddress::LocalHost, 0); }
  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(_server.serverPort()); }
  // Drops every relayed connection at once.
  void cut() {
    for (const auto& [client, upstream] : _pairs) {
      if (client) client->abort();
      if (upstream) upstream->abort();
    }
    _pairs.clear();
  }
  void setRefusing(bool refusing) { _refusing = refusing; }

 private:
  quint16 _target;
  QTcpServer _server;
  bool _refusing = false;
  QList<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> _pairs;
};

}  // namespace online_play
