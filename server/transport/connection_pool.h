#pragma once
// The listening port and the I/O threads behind it. The acceptor, on the hub's thread, only takes each new
// descriptor and hands it round-robin to a thread; from then on that thread owns the connection. The hub
// reaches a connection by its thread and serial; every call is a queued message, never a lock.

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

#include "io_loop.h"

class QTcpServer;

class ConnectionPool {
 public:
  ConnectionPool(IoLoop::Settings settings, int threads, ConnectionEvents* events, QObject* hub);
  ~ConnectionPool();

  bool listen(const QHostAddress& host, quint16 port, QString* error);
  quint16 port() const;
  int threads() const { return int(_loops.size()); }

  void send(int loop, quint64 serial, const QJsonObject& msg);
  // A close frame with the code and reason; the socket is aborted if the peer has not closed in 5 s.
  void close(int loop, quint64 serial, int code, const QString& reason);
  void abort(int loop, quint64 serial);
  void ping(int loop, const QList<quint64>& serials);

  // Closes the listening port; the connections already made go on.
  void stopListening();
  // Stops accepting, drops every connection without telling the hub and ends the threads. Later calls do
  // nothing.
  void stop();

 private:
  void _adopt(qintptr handle);
  template <class F>
  void _onLoop(int loop, F&& f);

  std::vector<std::unique_ptr<QThread>> _threads;
  std::vector<std::unique_ptr<IoLoop>> _loops;
  std::unique_ptr<QTcpServer> _acceptor;
  std::atomic<quint64> _serials{0};
  size_t _next = 0;
  bool _stopped = false;
  friend class Acceptor;
};
