#pragma once
// A throw-away PostgreSQL cluster for the storage tests: initdb in a temporary folder (as the "postgres"
// user when running as root), a free loopback port, stopped and removed at the end.

#include <QString>
#include <QTemporaryDir>

class PgCluster {
 public:
  PgCluster() = default;
  ~PgCluster();
  // False with a reason when PostgreSQL is not installed or does not start.
  bool start(QString* why);
  // A fresh, empty database; its address for --db.
  QString newDatabase(const QString& name);

 private:
  bool _run(const QStringList& cmd, QString* out = nullptr);
  QString _bin;
  QTemporaryDir _dir;
  quint16 _port = 0;
  bool _running = false;
  bool _asPostgres = false;
};
