#pragma once
// One thread's share of the simulated players: connect, greet, pair through the random queue, then play
// random legal moves on a fixed beat and time each move's round trip.

#include <QElapsedTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <memory>
#include <vector>

#include "game_controller.h"

class QWebSocket;

struct LoadOptions {
  QUrl url;
  QSslConfiguration ssl;
  int players = 0;     // this worker's players (even)
  int firstIndex = 0;  // global index of the first one, for guest ids
  QString runTag;
  int moveIntervalMs = 1000;
  int connectBatch = 50;  // handshakes in flight at once
  bool idle = false;      // greet and then stay connected without queueing: the cost of a waiting player
};

struct LoadStats {
  qint64 connected = 0;
  qint64 greeted = 0;
  qint64 gamesStarted = 0;
  qint64 gamesFinished = 0;
  qint64 movesSent = 0;
  qint64 echoes = 0;         // own moves confirmed by the server
  qint64 opponentMoves = 0;  // opponent's moves received
  qint64 invalid = 0;        // invalid_move answers (never expected)
  qint64 desync = 0;         // a received move that is not legal in the local position: lost or doubled
  qint64 unanswered = 0;     // moves still without an echo at the end
  qint64 disconnects = 0;
  std::vector<float> rttMs;
  void merge(const LoadStats& o);
};

class LoadWorker : public QObject {
  Q_OBJECT
 public:
  explicit LoadWorker(LoadOptions opt);
  ~LoadWorker() override;
  LoadStats stats;

 public slots:
  void begin();
  void finish();  // stop moving and count what is still outstanding

 signals:
  void ready();  // every player of this worker is greeted and queued
  void done();

 private:
  struct Player {
    QWebSocket* ws = nullptr;
    int index = 0;
    int me = 0;
    bool inGame = false;
    GameController ctl;
    qint64 sentAt = -1;  // time of the move awaiting its echo
  };
  void _connectNext();
  void _onMessage(Player& p, const QString& text);
  void _tick();

  LoadOptions _opt;
  std::vector<std::unique_ptr<Player>> _players;
  int _nextToConnect = 0;
  int _inFlight = 0;
  int _greeted = 0;
  bool _stopped = false;
  QElapsedTimer _clock;
  QTimer* _beat = nullptr;
};
