#pragma once
// One SQL connection (SQLite or PostgreSQL), its versioned schema, and a scoped transaction.
// Every statement is prepared with bound values; nothing from a client is ever spliced into SQL text.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

class Database {
 public:
  ~Database();
  // location: "sqlite:PATH", "postgres://USER:PASS@HOST:PORT/NAME" (a "host" query item may name a socket
  // folder). Empty means sqlite in dataDir. Runs the migrations. Nothing on failure, with *error set.
  static std::unique_ptr<Database> open(const QString& location, const QString& dataDir, QString* error);

  bool isPostgres() const { return _postgres; }
  int schemaVersion();
  static int latestVersion();

  // Runs one statement; logs and returns false on failure. `out` receives the executed query.
  bool exec(const QString& sql, const QVariantList& args = {}, QSqlQuery* out = nullptr);
  // First column of the first row, or an invalid variant.
  QVariant scalar(const QString& sql, const QVariantList& args = {});

  bool begin();
  bool commit();
  void rollback();

 private:
  Database() = default;
  bool _migrate(QString* error);

  QString _name;
  QSqlDatabase _db;
  bool _postgres = false;
};

// Rolls back unless commit() succeeded.
class Transaction {
 public:
  explicit Transaction(Database& db) : _db(db) { _open = _db.begin(); }
  ~Transaction() {
    if (_open) _db.rollback();
  }
  bool ok() const { return _open; }
  bool commit() {
    if (!_open) return false;
    _open = false;
    if (_db.commit()) return true;
    _db.rollback();
    return false;
  }

 private:
  Database& _db;
  bool _open = false;
};
