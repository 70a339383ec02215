#include "database.h"

#include <QDateTime>
#include <QDir>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>
#include <atomic>

namespace {

// Each entry upgrades the schema by one version. ${SERIAL} is the driver's auto-increment key.
const QList<QStringList>& migrations() {
  static const QList<QStringList> m = {
      {
          "CREATE TABLE players ("
          " public_id TEXT PRIMARY KEY, guest_id TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
          " avatar TEXT NOT NULL DEFAULT '', title TEXT NOT NULL DEFAULT '', gender TEXT NOT NULL DEFAULT '',"
          " wilaya TEXT NOT NULL DEFAULT '', skin TEXT NOT NULL DEFAULT '', frame TEXT NOT NULL DEFAULT '',"
          " baraa BIGINT NOT NULL DEFAULT 0, oud BIGINT NOT NULL DEFAULT 0,"
          " wins INTEGER NOT NULL DEFAULT 0, losses INTEGER NOT NULL DEFAULT 0, draws INTEGER NOT NULL "
          "DEFAULT 0,"
          " games INTEGER NOT NULL DEFAULT 0, streak INTEGER NOT NULL DEFAULT 0,"
          " best_streak INTEGER NOT NULL DEFAULT 0,"
          " rank_tier INTEGER NOT NULL DEFAULT 0, rank_division INTEGER NOT NULL DEFAULT 3,"
          " rank_rp INTEGER NOT NULL DEFAULT 0, rank_shield INTEGER NOT NULL DEFAULT 0,"
          " rank_games INTEGER NOT NULL DEFAULT 0, rank_wins INTEGER NOT NULL DEFAULT 0,"
          " rank_streak INTEGER NOT NULL DEFAULT 0, rank_peak INTEGER NOT NULL DEFAULT 0,"
          " rank_season INTEGER NOT NULL DEFAULT 1,"
          " daily_last TEXT NOT NULL DEFAULT '', daily_streak INTEGER NOT NULL DEFAULT 0,"
          " season_reward TEXT NOT NULL DEFAULT '',"
          " created_at BIGINT NOT NULL, last_seen BIGINT NOT NULL)",
          "CREATE INDEX players_ladder ON players (rank_games, rank_tier, rank_division, rank_rp)",
          "CREATE INDEX players_wilaya ON players (wilaya)",
          "CREATE TABLE achievements (public_id TEXT NOT NULL, achievement TEXT NOT NULL,"
          " earned_at BIGINT NOT NULL, PRIMARY KEY (public_id, achievement))",
          "CREATE TABLE owned_items (public_id TEXT NOT NULL, item_id TEXT NOT NULL,"
          " PRIMARY KEY (public_id, item_id))",
          "CREATE TABLE season_history (public_id TEXT NOT NULL, season INTEGER NOT NULL,"
          " peak_tier TEXT NOT NULL, reward_baraa BIGINT NOT NULL, reward_oud BIGINT NOT NULL,"
          " PRIMARY KEY (public_id, season))",
          "CREATE TABLE friendships (requester TEXT NOT NULL, addressee TEXT NOT NULL, status TEXT NOT NULL,"
          " created_at BIGINT NOT NULL, PRIMARY KEY (requester, addressee))",
          "CREATE INDEX friendships_addressee ON friendships (addressee)",
          "CREATE TABLE notifications (id ${SERIAL}, public_id TEXT NOT NULL, kind TEXT NOT NULL,"
          " title TEXT NOT NULL, body TEXT NOT NULL, action TEXT NOT NULL DEFAULT '',"
          " created_at BIGINT NOT NULL, is_read INTEGER NOT NULL DEFAULT 0)",
          "CREATE INDEX notifications_player ON notifications (public_id, id)",
          "CREATE TABLE match_results (game_id TEXT PRIMARY KEY, p1 TEXT NOT NULL, p2 TEXT NOT NULL,"
          " ranked INTEGER NOT NULL, rounds INTEGER NOT NULL, score_p1 INTEGER NOT NULL,"
          " score_p2 INTEGER NOT NULL, winner INTEGER NOT NULL, reason TEXT NOT NULL, finished_at BIGINT NOT "
          "NULL)",
          "CREATE TABLE server_state (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
      },
      {
          "CREATE TABLE blocks (blocker TEXT NOT NULL, blocked TEXT NOT NULL, created_at BIGINT NOT NULL,"
          " PRIMARY KEY (blocker, blocked))",
          "CREATE INDEX blocks_blocked ON blocks (blocked)",
      },
      {
          "ALTER TABLE players ADD COLUMN avatar_thumb TEXT NOT NULL DEFAULT ''",
      },
      {
          // Accounts: a phone number owns one player. Passwords are argon2id strings, tokens and codes are
          // kept only as SHA-256 hex, so a copy of the database opens no account.
          "CREATE TABLE accounts (phone TEXT PRIMARY KEY, public_id TEXT NOT NULL UNIQUE,"
          " username TEXT NOT NULL UNIQUE, pw_hash TEXT NOT NULL, created_at BIGINT NOT NULL)",
          "CREATE TABLE account_tokens (token_hash TEXT PRIMARY KEY, phone TEXT NOT NULL,"
          " created_at BIGINT NOT NULL)",
          "CREATE INDEX account_tokens_phone ON account_tokens (phone)",
          // Failed attempts per phone number or address ("phone:+222...", "addr:1.2.3.4"); survives restarts.
          "CREATE TABLE auth_limits (limit_key TEXT PRIMARY KEY, failures INTEGER NOT NULL,"
          " first_at BIGINT NOT NULL, locked_until BIGINT NOT NULL)",
          // The SMS code being checked for a phone number, and the single-use tokens a checked code yields.
          "CREATE TABLE phone_codes (phone TEXT PRIMARY KEY, code_hash TEXT NOT NULL,"
          " expires_at BIGINT NOT NULL, tries INTEGER NOT NULL, sent_at BIGINT NOT NULL)",
          "CREATE TABLE verify_tokens (token_hash TEXT PRIMARY KEY, phone TEXT NOT NULL,"
          " expires_at BIGINT NOT NULL)",
          // Set by an operator to reopen a player's gender choice at the next hello.
          "ALTER TABLE players ADD COLUMN reset_gender INTEGER NOT NULL DEFAULT 0",
      },
      {
          // The ledger: every change of a wallet is one row, written with the balance it changes. A row with
          // a reference (a game, a purchase, a day) can exist once per player, currency and reason.
          "CREATE TABLE ledger (id ${SERIAL}, public_id TEXT NOT NULL, currency TEXT NOT NULL,"
          " amount BIGINT NOT NULL, reason TEXT NOT NULL, ref TEXT NOT NULL DEFAULT '',"
          " created_at BIGINT NOT NULL)",
          "CREATE INDEX ledger_player ON ledger (public_id, id)",
          "CREATE UNIQUE INDEX ledger_once ON ledger (public_id, currency, reason, ref) WHERE ref <> ''",
          // What players held before the ledger existed.
          "INSERT INTO ledger (public_id, currency, amount, reason, ref, created_at)"
          " SELECT public_id, 'baraa', baraa, 'opening', '', 0 FROM players WHERE baraa <> 0",
          "INSERT INTO ledger (public_id, currency, amount, reason, ref, created_at)"
          " SELECT public_id, 'oud', oud, 'opening', '', 0 FROM players WHERE oud <> 0",
          // Money requests already applied, with the answer a repeat gets again.
          "CREATE TABLE requests (public_id TEXT NOT NULL, request_id TEXT NOT NULL, answer TEXT NOT NULL,"
          " created_at BIGINT NOT NULL, PRIMARY KEY (public_id, request_id))",
          "CREATE TABLE gifts (id ${SERIAL}, sender TEXT NOT NULL, receiver TEXT NOT NULL,"
          " game_id TEXT NOT NULL, gift_id TEXT NOT NULL, amount BIGINT NOT NULL DEFAULT 0,"
          " created_at BIGINT NOT NULL)",
          "CREATE INDEX gifts_sender ON gifts (sender, created_at)",
          "CREATE TABLE mission_claims (public_id TEXT NOT NULL, mission_id TEXT NOT NULL,"
          " period_key TEXT NOT NULL, claimed_at BIGINT NOT NULL,"
          " PRIMARY KEY (public_id, mission_id, period_key))",
          // Moves each side made, and whether the series pays awards and counts for missions and rank.
          "ALTER TABLE match_results ADD COLUMN moves_p1 INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE match_results ADD COLUMN moves_p2 INTEGER NOT NULL DEFAULT 0",
          "ALTER TABLE match_results ADD COLUMN counted INTEGER NOT NULL DEFAULT 1",
          "CREATE INDEX match_results_p1 ON match_results (p1, finished_at)",
          "CREATE INDEX match_results_p2 ON match_results (p2, finished_at)",
      },
      {
          // Tournaments: the server schedules, draws and pays them. Players in a bracket are numbered by
          // their entry (1 = best seed); matches name entries, not public ids.
          "CREATE TABLE tournaments (id ${SERIAL}, name TEXT NOT NULL, kind TEXT NOT NULL DEFAULT 'weekly',"
          " format TEXT NOT NULL DEFAULT 'single_elim', status TEXT NOT NULL DEFAULT 'upcoming',"
          " capacity INTEGER NOT NULL,"
          " prize_baraa BIGINT NOT NULL DEFAULT 0, prize_oud BIGINT NOT NULL DEFAULT 0,"
          " prize2_baraa BIGINT NOT NULL DEFAULT 0, prize2_oud BIGINT NOT NULL DEFAULT 0,"
          " prize3_baraa BIGINT NOT NULL DEFAULT 0, prize3_oud BIGINT NOT NULL DEFAULT 0,"
          " prize_item TEXT NOT NULL DEFAULT '', reg_opens_at BIGINT NOT NULL DEFAULT 0,"
          " starts_at BIGINT NOT NULL, finished_at BIGINT NOT NULL DEFAULT 0,"
          " champion TEXT NOT NULL DEFAULT '', owner TEXT NOT NULL DEFAULT '',"
          " visibility TEXT NOT NULL DEFAULT 'public', password_hash TEXT NOT NULL DEFAULT '',"
          " code TEXT NOT NULL DEFAULT '', description TEXT NOT NULL DEFAULT '',"
          " entry_fee BIGINT NOT NULL DEFAULT 0, fee_currency TEXT NOT NULL DEFAULT 'baraa',"
          " tier TEXT NOT NULL DEFAULT 'free', wilaya TEXT NOT NULL DEFAULT '',"
          " parent_id BIGINT NOT NULL DEFAULT 0, schedule_key TEXT NOT NULL DEFAULT '',"
          " created_at BIGINT NOT NULL)",
          "CREATE INDEX tournaments_status ON tournaments (status, starts_at)",
          "CREATE UNIQUE INDEX tournaments_code ON tournaments (code) WHERE code <> ''",
          "CREATE UNIQUE INDEX tournaments_schedule ON tournaments (schedule_key) WHERE schedule_key <> ''",
          "CREATE INDEX tournaments_parent ON tournaments (parent_id) WHERE parent_id <> 0",
          // entry: 1..n in seed order once drawn (0 before). A withdrawal keeps the row with active 0; joins
          // counts registrations, so a fee paid again after a withdrawal is a new ledger reference.
          "CREATE TABLE tournament_players (tournament_id BIGINT NOT NULL, public_id TEXT NOT NULL,"
          " entry INTEGER NOT NULL DEFAULT 0, fee BIGINT NOT NULL DEFAULT 0,"
          " fee_currency TEXT NOT NULL DEFAULT 'baraa', joins INTEGER NOT NULL DEFAULT 1,"
          " place INTEGER NOT NULL DEFAULT 0, active INTEGER NOT NULL DEFAULT 1, joined_at BIGINT NOT NULL,"
          " PRIMARY KEY (tournament_id, public_id))",
          "CREATE INDEX tournament_players_player ON tournament_players (public_id)",
          "CREATE TABLE tournament_matches (id ${SERIAL}, tournament_id BIGINT NOT NULL,"
          " bracket TEXT NOT NULL DEFAULT 'w', round INTEGER NOT NULL, slot INTEGER NOT NULL,"
          " p1 INTEGER NOT NULL DEFAULT 0, p2 INTEGER NOT NULL DEFAULT 0, winner INTEGER NOT NULL DEFAULT 0,"
          " status TEXT NOT NULL DEFAULT 'pending', game_id TEXT NOT NULL DEFAULT '',"
          " ready_at BIGINT NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0,"
          " state TEXT NOT NULL DEFAULT '')",
          "CREATE UNIQUE INDEX tournament_matches_slot ON tournament_matches"
          " (tournament_id, bracket, round, slot)",
          // The centre: news, banners and live events an operator publishes.
          "CREATE TABLE center_items (id ${SERIAL}, section TEXT NOT NULL, title TEXT NOT NULL DEFAULT '',"
          " body TEXT NOT NULL DEFAULT '', kind TEXT NOT NULL DEFAULT '', image TEXT NOT NULL DEFAULT '',"
          " action TEXT NOT NULL DEFAULT '', pinned INTEGER NOT NULL DEFAULT 0,"
          " priority INTEGER NOT NULL DEFAULT 0, multiplier INTEGER NOT NULL DEFAULT 1,"
          " starts_at BIGINT NOT NULL DEFAULT 0, ends_at BIGINT NOT NULL DEFAULT 0,"
          " expires_at BIGINT NOT NULL DEFAULT 0, created_at BIGINT NOT NULL)",
          // Notifications to everyone, written by the operator command and sent out by the running server.
          "CREATE TABLE broadcasts (id ${SERIAL}, kind TEXT NOT NULL, title TEXT NOT NULL,"
          " body TEXT NOT NULL DEFAULT '', action TEXT NOT NULL DEFAULT '', created_at BIGINT NOT NULL,"
          " sent_at BIGINT NOT NULL DEFAULT 0)",
      },
      {
          // One row per finished online series, with its record text; the list reads a player's own.
          "CREATE TABLE game_records (id ${SERIAL}, game_id TEXT NOT NULL UNIQUE, mode TEXT NOT NULL,"
          " p1 TEXT NOT NULL,"
          " p2 TEXT NOT NULL, p1_name TEXT NOT NULL DEFAULT '', p2_name TEXT NOT NULL DEFAULT '',"
          " started BIGINT NOT NULL, ended BIGINT NOT NULL, rounds INTEGER NOT NULL,"
          " score1 INTEGER NOT NULL, score2 INTEGER NOT NULL, winner INTEGER NOT NULL, record TEXT NOT NULL)",
          "CREATE INDEX game_records_p1 ON game_records (p1, id)",
          "CREATE INDEX game_records_p2 ON game_records (p2, id)",
      },
  };
  return m;
}

std::atomic<int> g_connectionSerial{0};

}  // namespace

int Database::latestVersion() {
  return int(migrations().size());
}

Database::~Database() {
  if (_db.isValid()) _db.close();
  _db = QSqlDatabase();
  if (!_name.isEmpty()) QSqlDatabase::removeDatabase(_name);
}

std::unique_ptr<Database> Database::open(const QString& location, const QString& dataDir, QString* error) {
  std::unique_ptr<Database> d(new Database);
  d->_name = QString("tazra_db_%1").arg(++g_connectionSerial);
  if (location.startsWith("postgres://") || location.startsWith("postgresql://")) {
    const QUrl url(location);
    if (!url.isValid() || url.path().size() < 2) {
      *error = "invalid PostgreSQL address";
      return nullptr;
    }
    d->_postgres = true;
    d->_db = QSqlDatabase::addDatabase("QPSQL", d->_name);
    const QString socketDir = QUrlQuery(url).queryItemValue("host", QUrl::FullyDecoded);
    d->_db.setHostName(!socketDir.isEmpty() ? socketDir : url.host().isEmpty() ? "127.0.0.1" : url.host());
    d->_db.setPort(url.port(5432));
    d->_db.setDatabaseName(url.path().mid(1));
    d->_db.setUserName(url.userName(QUrl::FullyDecoded));
    QString password = url.password(QUrl::FullyDecoded);
    // A password on the command line is visible to every local user; prefer the environment.
    if (password.isEmpty()) password = qEnvironmentVariable("TAZRA_DB_PASSWORD");
    d->_db.setPassword(password);
  } else {
    QString path = location.startsWith("sqlite:") ? location.mid(7) : QString();
    if (path.isEmpty()) {
      if (!QDir().mkpath(dataDir)) {
        *error = "cannot create data folder " + dataDir;
        return nullptr;
      }
      path = QDir(dataDir).filePath("tazra.sqlite");
    }
    d->_db = QSqlDatabase::addDatabase("QSQLITE", d->_name);
    d->_db.setDatabaseName(path);
    d->_db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
  }
  if (!d->_db.open()) {
    *error = "cannot open database: " + d->_db.lastError().text();
    return nullptr;
  }
  if (!d->_postgres) {
    d->exec("PRAGMA journal_mode=WAL");
    d->exec("PRAGMA synchronous=NORMAL");
    d->exec("PRAGMA foreign_keys=ON");
  }
  if (!d->_migrate(error)) return nullptr;
  return d;
}

bool Database::exec(const QString& sql, const QVariantList& args, QSqlQuery* out) {
  QSqlQuery q(_db);
  q.setForwardOnly(true);
  bool ok = false;
  if (args.isEmpty()) {
    // Fixed statements (schema changes among them, which PostgreSQL cannot prepare) run as they are.
    ok = q.exec(sql);
  } else if (q.prepare(sql)) {
    // A null QString would bind SQL NULL; every text column here is NOT NULL with '' for "none".
    for (const QVariant& a : args)
      q.addBindValue(a.typeId() == QMetaType::QString && a.toString().isNull() ? QVariant(QStringLiteral(""))
                                                                               : a);
    ok = q.exec();
  }
  if (!ok) {
    qWarning("sql failed: %s: %s", qPrintable(sql.left(80)), qPrintable(q.lastError().text()));
    return false;
  }
  if (out) *out = std::move(q);
  return true;
}

QVariant Database::scalar(const QString& sql, const QVariantList& args) {
  QSqlQuery q;
  if (!exec(sql, args, &q) || !q.next()) return {};
  return q.value(0);
}

bool Database::begin() {
  return _db.transaction();
}
bool Database::commit() {
  return _db.commit();
}
void Database::rollback() {
  _db.rollback();
}

int Database::schemaVersion() {
  const QVariant v = scalar("SELECT version FROM schema_version");
  return v.isValid() ? v.toInt() : 0;
}

bool Database::_migrate(QString* error) {
  if (!exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) {
    *error = "cannot create schema_version";
    return false;
  }
  if (!scalar("SELECT COUNT(*) FROM schema_version").isValid() ||
      scalar("SELECT COUNT(*) FROM schema_version").toInt() == 0) {
    exec("INSERT INTO schema_version (version) VALUES (0)");
  }
  const int current = schemaVersion();
  if (current > latestVersion()) {
    *error = QString("database schema %1 is newer than this server (%2)").arg(current).arg(latestVersion());
    return false;
  }
  const QString serial = _postgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
  for (int v = current; v < latestVersion(); ++v) {
    Transaction tx(*this);
    bool ok = tx.ok();
    for (QString stmt : migrations()[v]) {
      if (!ok) break;
      stmt.replace("${SERIAL}", serial);
      ok = exec(stmt);
    }
    ok = ok && exec("UPDATE schema_version SET version = ?", {v + 1});
    if (!ok || !tx.commit()) {
      *error = QString("migration to schema %1 failed").arg(v + 1);
      return false;
    }
  }
  return true;
}
