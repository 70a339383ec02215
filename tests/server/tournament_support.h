#pragma once
// What the tournament tests share: players with accounts and money, tournaments written into the database
// the way the schedule writes them, and playing every game a tournament starts with real moves.

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QSqlQuery>
#include <functional>
#include <vector>

#include "economy/ledger.h"
#include "server_fixture.h"

struct TournamentPlayers {
  TestServer* server = nullptr;
  std::vector<std::unique_ptr<TestClient>> clients;
  int serial = 0;

  Database& db() { return server->hub().db(); }

  // A connected, greeted player; with an account and `baraa` booked through the ledger when asked.
  TestClient* player(const QString& name, bool account = true, qint64 baraa = 0, QString guestId = {}) {
    clients.push_back(std::make_unique<TestClient>());
    TestClient* c = clients.back().get();
    if (guestId.isEmpty()) guestId = QString("g_tour_%1_%2").arg(name).arg(++serial);
    if (!c->open(server->port()) || c->hello(guestId, name).isEmpty()) return nullptr;
    if (account && !db().exec("INSERT INTO accounts (phone, public_id, username, pw_hash, created_at)"
                              " VALUES (?, ?, ?, '$argon2id$unused', 1) ON CONFLICT DO NOTHING",
                              {"+222" + c->publicId.right(6), c->publicId, "u" + c->publicId.right(6)}))
      return nullptr;
    if (baraa > 0) {
      Transaction tx(db());
      if (ledger::book(db(), c->publicId, ledger::kBaraa, baraa, "opening", "", 1) != ledger::Booked::ok ||
          !tx.commit())
        return nullptr;
    }
    return c;
  }

  // A tournament row as the schedule writes it; `extra` sets more columns (name -> value).
  qint64 tournament(const QString& status, int capacity, const QVariantMap& extra = {}) {
    QStringList cols = {"name", "status", "capacity", "reg_opens_at", "starts_at", "created_at"};
    QVariantList args = {"كأس الاختبار", status, capacity, 0, ServerHub::now() + 3600 * 1000, 1};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
      const qsizetype i = cols.indexOf(it.key());
      if (i >= 0) {
        args[i] = it.value();
      } else {
        cols << it.key();
        args << it.value();
      }
    }
    QStringList marks(cols.size(), "?");
    QSqlQuery q;
    if (!db().exec(QString("INSERT INTO tournaments (%1) VALUES (%2) RETURNING id")
                       .arg(cols.join(", "), marks.join(", ")),
                   args, &q) ||
        !q.next())
      return 0;
    return q.value(0).toLongLong();
  }

  // Brings "startsAt" to now: the next tick draws the bracket (or cancels).
  bool startNow(qint64 id) {
    return db().exec("UPDATE tournaments SET starts_at = ? WHERE id = ?", {ServerHub::now(), id});
  }

  static QJsonObject ask(TestClient* c, const QJsonObject& msg, const QString& answer = "tournament_result") {
    c->send(msg);
    return c->waitFor(answer);
  }
  static QString join(TestClient* c, qint64 id, const QString& password = {}) {
    QJsonObject m{{"type", "join_tournament"}, {"id", id}};
    if (!password.isNull()) m["password"] = password;
    return ask(c, m)["status"].toString();
  }

  qint64 baraa(const QString& publicId) {
    return db().scalar("SELECT baraa FROM players WHERE public_id = ?", {publicId}).toLongLong();
  }
  QString status(qint64 id) {
    return db().scalar("SELECT status FROM tournaments WHERE id = ?", {id}).toString();
  }
  int entryOf(qint64 id, const QString& publicId) {
    return db()
        .scalar("SELECT entry FROM tournament_players WHERE tournament_id = ? AND public_id = ?",
                {id, publicId})
        .toInt();
  }
  int notifications(const QString& publicId, const QString& kind, const QString& title = {}) {
    return db()
        .scalar(
            "SELECT COUNT(*) FROM notifications WHERE public_id = ? AND kind = ? AND (? = '' OR title = ?)",
            {publicId, kind, title, title})
        .toInt();
  }

  // A detail pushed to a watcher in which `pred` holds, waiting up to ms.
  static QJsonObject detailWhere(TestClient* c, const std::function<bool(const QJsonObject&)>& pred,
                                 int ms = 15000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
      const QJsonObject d = c->waitFor("tournament", int(std::max<qint64>(1, deadline.remainingTime())));
      if (!d.isEmpty() && pred(d)) return d;
    }
    return {};
  }

  // The next "match_found" of the player, dropping whatever came before it; {} when none comes within ms.
  static QJsonObject takeMatch(TestClient* c, int ms) {
    if (!c->sees("match_found", ms)) return {};
    QList<QJsonObject>& in = c->inbox();
    while (!in.isEmpty()) {
      const QJsonObject m = in.takeFirst();
      if (m.value("type").toString() == "match_found") return m;
    }
    return {};
  }

  static void seat(Seat& s, TestClient* c, const QJsonObject& found) {
    s.client = c;
    s.me = found.value("yourPlayer").toInt();
    s.ctl.reset();
    s.ctl.state.currentPlayer = found.value("youStart").toBool() ? s.me : 3 - s.me;
    s.round = 1;
    s.gameOver = {};
  }

  // Plays every game the tournament starts until it is finished: both sides move, then the side `winner`
  // does not pick resigns. `winner` gets the two players and the bracket ("w", "l", "g", "r") of the match.
  bool playOut(qint64 id, const QList<TestClient*>& field,
               const std::function<TestClient*(TestClient*, TestClient*, const QString&)>& winner,
               int games = 100) {
    QRandomGenerator rng(17);
    QHash<QString, QPair<TestClient*, QJsonObject>> waiting;  // game id -> the first side seen
    QDeadlineTimer deadline(120000);
    while (status(id) != "finished") {
      if (deadline.hasExpired() || games <= 0) return false;
      for (TestClient* c : field) {
        const QJsonObject found = takeMatch(c, 20);
        if (found.isEmpty()) continue;
        const QString game = found.value("gameId").toString();
        if (!waiting.contains(game)) {
          waiting.insert(game, {c, found});
          continue;
        }
        const auto [other, otherFound] = waiting.take(game);
        Seat a, b;
        seat(a, other, otherFound);
        seat(b, c, found);
        const QString bracketOf =
            db().scalar("SELECT bracket FROM tournament_matches WHERE game_id = ?", {game}).toString();
        TestClient* w = winner(other, c, bracketOf);
        if (!playOpening(a, b, rng, 2)) return false;
        (w == other ? c : other)->send({{"type", "resign"}});
        if (other->waitFor("game_over").isEmpty() || c->waitFor("game_over").isEmpty()) return false;
        --games;
      }
    }
    return true;
  }
};
