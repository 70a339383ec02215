#pragma once
// The records of finished online series: one row per series, written once when it ends, with the record
// text (core/game_record.h) beside the few columns the history list shows. Games are public as spectating
// is, so any player may read any record; the list is each player's own.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "game_record.h"

class Database;
class ServerHub;
struct Client;

struct StoredGame {
  qint64 serial = 0;  // order of storing, which is the order of ending
  QString gameId;
  QString mode;
  QString p1, p2;  // public ids
  QString p1Name, p2Name;
  qint64 started = 0;  // epoch ms
  qint64 ended = 0;    // epoch ms
  int rounds = 0;      // rounds played
  int score1 = 0, score2 = 0;
  int winner = 0;  // 1, 2, 0 = draw
  QString record;  // the text form

  // The entry of "games".
  QJsonObject toJson() const;
};

class GameRecordsStore {
 public:
  static constexpr int kMaxPage = 50;

  explicit GameRecordsStore(Database& db) : _db(db) {}

  // Writes the series once: a second save of the same game id changes nothing and still answers true.
  bool save(const StoredGame& game);
  // The player's finished series, the last ended first, at most `limit`, strictly older than the cursor
  // `before` (empty: from the newest). `next` receives the cursor of the following page, or "" at the end.
  QList<StoredGame> list(const QString& publicId, const QString& before, int limit, QString* next);
  std::optional<StoredGame> load(const QString& gameId);

  // Cursor of a row: its serial, as text.
  static QString cursorOf(const StoredGame& g);

 private:
  Database& _db;
};

// "get_games" and "get_game_record".
class GameRecordsHandler {
 public:
  GameRecordsHandler(ServerHub& hub, GameRecordsStore& store);

 private:
  void _list(Client* c, const QJsonObject& m);
  void _record(Client* c, const QJsonObject& m);

  ServerHub& _hub;
  GameRecordsStore& _store;
};
