#pragma once
// Preparing what a long run would leave in a real server's SQLite database (standings, balances with
// their ledger rows), between two runs of the server. Tests using it link Qt Sql.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

// Runs `statements` on the server's database, with the server stopped: empty, or the first failure.
inline QString runSql(const QString& path, const QStringList& statements) {
  QString error;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
    db.setDatabaseName(path);
    if (!db.open()) return db.lastError().text();
    for (const QString& s : statements) {
      QSqlQuery q(db);
      if (!q.exec(s)) {
        error = s + QStringLiteral(": ") + q.lastError().text();
        break;
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
  return error;
}
