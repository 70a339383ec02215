#pragma once
// Several tazra_server processes as one player base on loopback: a throw-away PostgreSQL cluster, a
// redis-server and the repository's HAProxy configuration in front, all on free ports, all stopped at the
// end. Each node is a real process, so a test can kill one with SIGKILL.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "pg_cluster.h"

class ClusterHarness {
 public:
  ClusterHarness() = default;
  ~ClusterHarness();

  // Starts everything with `nodes` nodes ("n1", "n2", ...). When a program is missing, *missing is set and
  // *why says which; other failures leave *missing false.
  bool start(int nodes, const QStringList& nodeOptions, QString* why, bool* missing);

  // Only redis-server, for tests of the bus itself; and the same Redis stopped and started again (empty).
  bool startRedisOnly(QString* why, bool* missing);
  bool restartRedis(QString* why);
  quint16 redisPort() const { return _redisPort; }

  quint16 balancerPort() const { return _lbPort; }
  quint16 nodePort(int i) const { return _nodes[i].port; }
  QString nodeId(int i) const { return QString("n%1").arg(i + 1); }
  int nodeCount() const { return int(_nodes.size()); }
  // SIGKILL: the node vanishes without a word, as a crashed machine would.
  void kill(int i);
  // A redis-cli command on the shared Redis; its output trimmed.
  QString redis(const QStringList& args);
  // The node Redis says holds the player, empty when offline.
  QString nodeOf(const QString& publicId) { return redis({"HGET", "tazra:presence", publicId}); }
  // What a node printed, for a failure message.
  QString nodeLog(int i) const;
  // The shared database's address, for checking what the nodes recorded.
  QString databaseUrl() const { return _db; }

 private:
  struct Node {
    std::unique_ptr<QProcess> proc;
    quint16 port = 0;
  };
  bool _startRedis(QString* why);
  bool _startNode(int i, const QStringList& options, QString* why);
  bool _startBalancer(QString* why);

  QTemporaryDir _dir;
  PgCluster _pg;
  QString _db;
  std::unique_ptr<QProcess> _redis;
  quint16 _redisPort = 0;
  std::vector<Node> _nodes;
  std::unique_ptr<QProcess> _lb;
  quint16 _lbPort = 0;
};
