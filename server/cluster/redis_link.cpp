/*
 * Drives one hiredis asynchronous context from the Qt event loop. open installs this link's static
 * hooks as the context's event adapter, and hiredis then switches a read and a write socket
 * notifier on and off through them as it has bytes to send or awaits replies. Each command carries
 * a heap-allocated callback as hiredis privdata, which _onReply frees on every path, while
 * subscription traffic goes to _onSubscription and leaves as signals. A failed connect and a
 * disconnect both go through _lost, which queues down() at most once. The destructor sets _closing
 * first, so callbacks hiredis runs while freeing the context only release memory.
 */
#include "redis_link.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <QMetaObject>
#include <QSocketNotifier>
#include <QVector>
#include <memory>

#include "cluster_bus.h"

namespace cluster {

// Deep copy, so the result outlives the hiredis reply, which hiredis frees once the reply callback
// returns; a null pointer becomes a failed reply.
RedisReply copyReply(const redisReply* r) {
  RedisReply out;
  if (!r) {
    out.kind = RedisReply::Kind::failed;
    return out;
  }
  switch (r->type) {
    case REDIS_REPLY_STRING:
      out.kind = RedisReply::Kind::string;
      out.text = QByteArray(r->str, qsizetype(r->len));
      break;
    case REDIS_REPLY_STATUS:
      out.kind = RedisReply::Kind::status;
      out.text = QByteArray(r->str, qsizetype(r->len));
      break;
    case REDIS_REPLY_ERROR:
      out.kind = RedisReply::Kind::error;
      out.text = QByteArray(r->str, qsizetype(r->len));
      break;
    case REDIS_REPLY_INTEGER:
      out.kind = RedisReply::Kind::integer;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = RedisReply::Kind::array;
      // Nested arrays recurse, keeping element order.
      for (size_t i = 0; i < r->elements; ++i) out.elements.append(copyReply(r->element[i]));
      break;
    // REDIS_REPLY_NIL and any type not handled above become nil.
    default:
      out.kind = RedisReply::Kind::nil;
  }
  return out;
}

namespace {
using Done = std::function<void(const RedisReply&)>;

// open stores the owning link in ac->data; every static callback recovers its link this way.
RedisLink* linkOf(const redisAsyncContext* ac) {
  return static_cast<RedisLink*>(ac->data);
}
}  // namespace

RedisLink::RedisLink(QObject* parent) : QObject(parent) {}

RedisLink::~RedisLink() {
  _closing = true;
  if (_ac) {
    // _ac is cleared before the free so notifier lambdas and the add hooks find no context to act
    // on.
    redisAsyncContext* ac = _ac;
    _ac = nullptr;
    redisAsyncFree(ac);  // pending callbacks see _closing and only free what they hold
  }
  // When closing, _cleanup has normally already deleted and nulled these, so these deletes are
  // usually of null pointers.
  delete _read;
  delete _write;
}

// A non-empty socketPath selects the Unix socket; otherwise host and port are used.
bool RedisLink::open(const RedisAddress& address) {
  redisAsyncContext* ac = address.socketPath.isEmpty()
                              ? redisAsyncConnect(address.host.toUtf8().constData(), address.port)
                              : redisAsyncConnectUnix(address.socketPath.toUtf8().constData());
  if (!ac) return false;
  // An immediate error frees the context here, so _ac stays null and isOpen() is false.
  if (ac->err) {
    qWarning("redis: cannot connect: %s", ac->errstr);
    redisAsyncFree(ac);
    return false;
  }
  _ac = ac;
  // ac->data serves the reply, connect and disconnect callbacks; ev.data is the argument hiredis
  // passes to the adapter hooks.
  ac->data = this;
  ac->ev.data = this;
  ac->ev.addRead = &RedisLink::_addRead;
  ac->ev.delRead = &RedisLink::_delRead;
  ac->ev.addWrite = &RedisLink::_addWrite;
  ac->ev.delWrite = &RedisLink::_delWrite;
  ac->ev.cleanup = &RedisLink::_cleanup;
  redisAsyncSetConnectCallback(ac, &RedisLink::_onConnect);
  redisAsyncSetDisconnectCallback(ac, &RedisLink::_onDisconnect);
  // hiredis waits for the connect to finish by asking for writability; the notifier is made then.
  _addWrite(this);
  return true;
}

bool RedisLink::command(const QList<QByteArray>& args, Done done) {
  if (!_ac) return false;
  // argv points into the buffers of args; hiredis formats the command into its own output buffer
  // during the call, and the explicit lengths keep binary arguments with zero bytes intact.
  QVector<const char*> argv;
  QVector<size_t> lens;
  for (const QByteArray& a : args) {
    argv.append(a.constData());
    lens.append(size_t(a.size()));
  }
  // Ownership of the callback passes to _onReply once hiredis accepts the command; on rejection it
  // is deleted here and done never runs.
  auto* fn = new Done(std::move(done));
  if (redisAsyncCommandArgv(_ac, &RedisLink::_onReply, fn, int(argv.size()), argv.data(), lens.data()) !=
      REDIS_OK) {
    delete fn;
    return false;
  }
  return true;
}

bool RedisLink::subscribe(const QList<QByteArray>& channels) {
  if (!_ac) return false;
  QVector<const char*> argv{"SUBSCRIBE"};
  // 9 is the length of "SUBSCRIBE"; privdata is the link itself rather than a heap callback,
  // because hiredis reuses this callback for every later message.
  QVector<size_t> lens{9};
  for (const QByteArray& c : channels) {
    argv.append(c.constData());
    lens.append(size_t(c.size()));
  }
  return redisAsyncCommandArgv(_ac, &RedisLink::_onSubscription, this, int(argv.size()), argv.data(),
                               lens.data()) == REDIS_OK;
}

void RedisLink::_onConnect(const redisAsyncContext* ac, int status) {
  RedisLink* self = linkOf(ac);
  // hiredis frees the context after a failed connect, so _ac is cleared before _lost reports it.
  if (status != REDIS_OK) {
    // hiredis frees the context after this returns.
    qWarning("redis: connection failed: %s", ac->errstr);
    self->_ac = nullptr;
    self->_lost();
    return;
  }
  self->_up = true;
  if (!self->_closing) emit self->up();
}

void RedisLink::_onDisconnect(const redisAsyncContext* ac, int status) {
  RedisLink* self = linkOf(ac);
  // REDIS_OK here means a requested disconnect, so only unexpected losses are logged; either way
  // hiredis frees the context, so _ac is cleared.
  if (status != REDIS_OK && !self->_closing) qWarning("redis: connection lost: %s", ac->errstr);
  self->_ac = nullptr;
  self->_lost();
}

void RedisLink::_lost() {
  _up = false;
  // _saidDown keeps down() to one emission per link.
  if (_closing || _saidDown) return;
  _saidDown = true;
  // Later: whoever hears it may delete this link, which must not happen inside hiredis.
  QMetaObject::invokeMethod(
      this, [this] { emit down(); }, Qt::QueuedConnection);
}

void RedisLink::_onReply(redisAsyncContext* ac, void* reply, void* privdata) {
  // The unique_ptr frees the callback on every return path.
  std::unique_ptr<Done> fn(static_cast<Done*>(privdata));
  RedisLink* self = linkOf(ac);
  if (self->_closing || !*fn) return;
  // hiredis passes a null reply when it tears down the context with commands still pending.
  if (!reply) {
    // The link dropped: the answer comes from the loop, not from inside hiredis's teardown.
    QMetaObject::invokeMethod(
        self, [f = std::move(*fn)] { f(copyReply(nullptr)); }, Qt::QueuedConnection);
    return;
  }
  (*fn)(copyReply(static_cast<redisReply*>(reply)));
}

void RedisLink::_onSubscription(redisAsyncContext* ac, void* reply, void* privdata) {
  Q_UNUSED(ac);
  auto* self = static_cast<RedisLink*>(privdata);
  const auto* r = static_cast<redisReply*>(reply);
  // Messages arrive as ["message", channel, payload] and confirmations as ["subscribe", channel,
  // count]; a null or shorter reply, or one during teardown, is ignored.
  if (!r || self->_closing || r->type != REDIS_REPLY_ARRAY || r->elements < 3) return;
  const QByteArray kind(r->element[0]->str, qsizetype(r->element[0]->len));
  const QByteArray channel(r->element[1]->str, qsizetype(r->element[1]->len));
  if (kind == "message" && r->element[2]->type == REDIS_REPLY_STRING)
    emit self->message(channel, QByteArray(r->element[2]->str, qsizetype(r->element[2]->len)));
  else if (kind == "subscribe")
    emit self->subscribed(channel);
}

void RedisLink::_addRead(void* data) {
  auto* self = static_cast<RedisLink*>(data);
  if (!self->_ac) return;
  // The notifier is made on the first request, parented to the link, and later calls only enable
  // it.
  if (!self->_read) {
    self->_read = new QSocketNotifier(self->_ac->c.fd, QSocketNotifier::Read, self);
    connect(self->_read, &QSocketNotifier::activated, self, [self] {
      // The lambda checks _ac again, because the context may be gone by the time the notifier
      // fires.
      if (self->_ac) redisAsyncHandleRead(self->_ac);
    });
  }
  self->_read->setEnabled(true);
}

void RedisLink::_delRead(void* data) {
  auto* self = static_cast<RedisLink*>(data);
  if (self->_read) self->_read->setEnabled(false);
}

void RedisLink::_addWrite(void* data) {
  auto* self = static_cast<RedisLink*>(data);
  if (!self->_ac) return;
  // Same pattern as the read notifier; open calls this directly so the connect can finish.
  if (!self->_write) {
    self->_write = new QSocketNotifier(self->_ac->c.fd, QSocketNotifier::Write, self);
    connect(self->_write, &QSocketNotifier::activated, self, [self] {
      if (self->_ac) redisAsyncHandleWrite(self->_ac);
    });
  }
  self->_write->setEnabled(true);
}

void RedisLink::_delWrite(void* data) {
  auto* self = static_cast<RedisLink*>(data);
  if (self->_write) self->_write->setEnabled(false);
}

// The context is being freed, perhaps from inside one of these notifiers' own signal.
void RedisLink::_cleanup(void* data) {
  auto* self = static_cast<RedisLink*>(data);
  // Outside the destructor deleteLater is used, because the notifier may be emitting activated
  // right now; nulling the pointers lets the add hooks build fresh notifiers.
  for (QSocketNotifier** n : {&self->_read, &self->_write}) {
    if (!*n) continue;
    (*n)->setEnabled(false);
    if (self->_closing)
      delete *n;
    else
      (*n)->deleteLater();
    *n = nullptr;
  }
}

}  // namespace cluster
