#pragma once
// One connection to Redis on hiredis's asynchronous API, driven by the Qt event loop through socket
// notifiers: commands are written when the socket can take them and replies are read when they arrive, so
// nothing waits on Redis. A link that drops says so once (down()) and is not reused: the owner makes a new
// one.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>

struct redisAsyncContext;
struct redisReply;
class QSocketNotifier;

namespace cluster {

struct RedisAddress;
struct RedisReply;

class RedisLink : public QObject {
  Q_OBJECT
 public:
  explicit RedisLink(QObject* parent = nullptr);
  ~RedisLink() override;

  // Starts connecting. False when the connection could not even be started (up() never follows).
  bool open(const RedisAddress& address);
  bool isUp() const { return _up; }
  bool isOpen() const { return _ac != nullptr; }

  // Sends a command; `done` runs with the reply once it arrives, or with a failed reply when the link drops
  // first. False (and `done` does not run) when the link is closed.
  bool command(const QList<QByteArray>& args, std::function<void(const RedisReply&)> done);
  // SUBSCRIBE on this link: from then on it only hears messages, through message().
  bool subscribe(const QList<QByteArray>& channels);

 signals:
  void up();
  void down();
  // A subscription confirmed (one per channel).
  void subscribed(const QByteArray& channel);
  void message(const QByteArray& channel, const QByteArray& payload);

 private:
  static void _onConnect(const redisAsyncContext* ac, int status);
  static void _onDisconnect(const redisAsyncContext* ac, int status);
  static void _onReply(redisAsyncContext* ac, void* reply, void* privdata);
  static void _onSubscription(redisAsyncContext* ac, void* reply, void* privdata);
  static void _addRead(void* data);
  static void _delRead(void* data);
  static void _addWrite(void* data);
  static void _delWrite(void* data);
  static void _cleanup(void* data);
  void _lost();

  redisAsyncContext* _ac = nullptr;
  QSocketNotifier* _read = nullptr;
  QSocketNotifier* _write = nullptr;
  bool _up = false;
  bool _closing = false;  // in the destructor: pending callbacks are dropped, not run
  bool _saidDown = false;
};

// Copies a hiredis reply (null: the link dropped before it came).
RedisReply copyReply(const redisReply* r);

}  // namespace cluster
