/*
 * Starts a fixed number of I/O threads, each running one IoLoop, and waits until each loop has
 * finished setUp. An Acceptor on the constructing thread receives raw descriptors and hands them
 * out round-robin. The hub's send, close, abort and ping calls become queued calls to the loop
 * named by index, and stop ends them all. After stop, queued calls are dropped and new descriptors
 * are closed.
 */
#include "connection_pool.h"

#include <unistd.h>

#include <QTcpServer>

class Acceptor : public QTcpServer {
 public:
  explicit Acceptor(ConnectionPool* pool) : _pool(pool) {}

 protected:
  // Overriding this means the descriptor is never wrapped in a socket on this thread; the chosen
  // loop adopts the raw handle.
  void incomingConnection(qintptr handle) override { _pool->_adopt(handle); }

 private:
  ConnectionPool* _pool;
};

ConnectionPool::ConnectionPool(IoLoop::Settings settings, int threads, ConnectionEvents* events,
                               QObject* hub) {
  // There is always at least one loop, so the round-robin modulo in _adopt never divides by zero.
  threads = std::max(1, threads);
  for (int i = 0; i < threads; ++i) {
    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("io-%1").arg(i));
    auto loop = std::make_unique<IoLoop>(i, settings, events, hub, &_serials);
    loop->moveToThread(thread.get());
    thread->start();
    // Blocks until setUp has run on the new thread, so the loop is fully built before the
    // constructor goes on.
    QMetaObject::invokeMethod(loop.get(), &IoLoop::setUp, Qt::BlockingQueuedConnection);
    _threads.push_back(std::move(thread));
    _loops.push_back(std::move(loop));
  }
  _acceptor = std::make_unique<Acceptor>(this);
}

ConnectionPool::~ConnectionPool() {
  stop();
}

bool ConnectionPool::listen(const QHostAddress& host, quint16 port, QString* error) {
  if (_acceptor->listen(host, port)) return true;
  *error = "cannot listen: " + _acceptor->errorString();
  return false;
}

quint16 ConnectionPool::port() const {
  return _acceptor ? _acceptor->serverPort() : 0;
}

template <class F>
void ConnectionPool::_onLoop(int loop, F&& f) {
  // A call for an unknown loop index, or one made after stop, is silently dropped.
  if (_stopped || loop < 0 || size_t(loop) >= _loops.size()) return;
  IoLoop* l = _loops[size_t(loop)].get();
  QMetaObject::invokeMethod(
      l, [l, f = std::forward<F>(f)] { f(l); }, Qt::QueuedConnection);
}

void ConnectionPool::_adopt(qintptr handle) {
  // No loop will take a descriptor after stop, so it is closed here.
  if (_stopped) {
    ::close(int(handle));
    return;
  }
  // With three loops, successive accepts go to loops 0, 1, 2, 0 and so on.
  IoLoop* loop = _loops[_next++ % _loops.size()].get();
  QMetaObject::invokeMethod(
      loop, [loop, handle] { loop->adopt(handle); }, Qt::QueuedConnection);
}

void ConnectionPool::send(int loop, quint64 serial, const QJsonObject& msg) {
  _onLoop(loop, [serial, msg](IoLoop* l) { l->send(serial, msg); });
}

void ConnectionPool::stopListening() {
  _acceptor->close();
}

void ConnectionPool::close(int loop, quint64 serial, int code, const QString& reason) {
  _onLoop(loop, [serial, code, reason](IoLoop* l) { l->close(serial, code, reason); });
}

void ConnectionPool::abort(int loop, quint64 serial) {
  _onLoop(loop, [serial](IoLoop* l) { l->abort(serial); });
}

void ConnectionPool::ping(int loop, const QList<quint64>& serials) {
  _onLoop(loop, [serials](IoLoop* l) { l->ping(serials); });
}

void ConnectionPool::stop() {
  if (_stopped) return;
  _stopped = true;
  _acceptor->close();
  for (size_t i = 0; i < _loops.size(); ++i) {
    // Blocking makes shutDown finish on the loop's own thread before that thread is quit and
    // joined. The IoLoop objects themselves stay in _loops until the pool is destroyed.
    QMetaObject::invokeMethod(_loops[i].get(), &IoLoop::shutDown, Qt::BlockingQueuedConnection);
    _threads[i]->quit();
    _threads[i]->wait();
  }
}
