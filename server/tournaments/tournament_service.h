#pragma once
// Tournaments as players meet them: listing, detail, registration with fees, invite codes, tournaments made
// by players; and the lifecycle the server runs on a timer: opening registration, the draw, the matches
// (started as tournament games, forfeits, replays of draws), prizes and the national championship fed by
// its state qualifiers. The database holds the whole state, so a restarted server carries on from it.

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <functional>

#include "tournaments/tournament_json.h"
#include "tournaments/tournament_store.h"

class ServerHub;
struct Client;
struct MatchResult;

class TournamentService {
 public:
  static constexpr int kMaxDrawnReplays = 3;  // drawn games of one match before the better seed goes through

  explicit TournamentService(ServerHub& hub);
  ~TournamentService();

  // A tournament game ended: the match it decides advances at once.
  void gameFinished(qint64 matchId, const MatchResult& result);
  // One pass of the lifecycle over every live tournament.
  void tick();

 private:
  // Requests (tournament_service.cpp).
  void _list(Client* c);
  void _get(Client* c, const QJsonObject& m);
  void _join(Client* c, const QJsonObject& m);
  void _leave(Client* c, const QJsonObject& m);
  void _find(Client* c, const QJsonObject& m);
  void _create(Client* c, const QJsonObject& m);
  // The join checks that need no password; an empty text when the player may register.
  QString _joinRefusal(Client* c, const tstore::Tournament& t);
  void _completeJoin(Client* c, qint64 id);
  void _insertCreated(Client* c, tstore::Tournament t);
  void _result(Client* c, qint64 id, const QString& status);
  bool _hasAccount(const QString& publicId);
  bool _visibleTo(const tstore::Tournament& t, const QString& publicId);
  tjson::Context _context(const tstore::Tournament& t, const QString& viewer);
  QJsonObject _detail(const tstore::Tournament& t, const QString& viewer);
  void _watch(Client* c, const tstore::Tournament& t);
  // Sends the detail again to every connection watching the tournament.
  void _changed(qint64 id);
  // Hashes on a worker and calls `done` back on the event loop with the connection, if it is still the
  // player's.
  void _hashThen(Client* c, const QString& password, const QByteArray& salt,
                 std::function<void(Client*, const QByteArray&)> done);
  void _profile(const QString& publicId);
  void _notify(const QString& publicId, const QString& kind, const QString& title, const QString& body,
               qint64 tournamentId);

  // Lifecycle (tournament_lifecycle.cpp).
  void _tickOne(tstore::Tournament t);
  void _start(const tstore::Tournament& t);
  void _cancel(const tstore::Tournament& t);
  void _runMatches(const tstore::Tournament& t);
  // Records `winner` (an entry) of the match at `index`; the changed matches are stored with it.
  bool _decide(const tstore::Tournament& t, QList<tstore::MatchRow>& rows, int index, int winner);
  void _finish(const tstore::Tournament& t, const QList<tstore::MatchRow>& rows);
  void _announceReady(const tstore::Tournament& t, const QList<tstore::MatchRow>& rows,
                      const QList<int>& which);
  QHash<int, QString> _entries(qint64 tournamentId);  // entry -> public id
  bool _available(const QString& publicId) const;

  ServerHub& _hub;
  QHash<quint64, qint64> _watching;  // connection serial -> tournament id
  QTimer _timer;
  int _hashing = 0;
  QObject _loop;  // receives the workers' answers on the event loop
  // Last, so it is destroyed first: its destructor waits for running hashes while _loop still exists.
  QThreadPool _hashPool;
};
