#include "ai_worker.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent>
#include <exception>

namespace {

std::optional<Move> guardedEntry(const AiRequest& request) {
  // Only memory exhaustion can throw here; an answer of no move beats an exception on a pool thread.
  try {
    return tazraAiEntry(request);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

bool runAiRequest(const AiRequest& request, QObject* context, AiAnswer done, QThreadPool* pool) {
  if (pool) {
    try {
      // The watcher lives on the context's thread as its child: if the context goes first, the watcher goes
      // with it and the answer is dropped. (Qt 6.4's QFuture::then(context) asserts in that case instead.)
      auto* watcher = new QFutureWatcher<std::optional<Move>>(context);
      QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done] {
        std::optional<Move> move = watcher->result();
        watcher->deleteLater();
        done(std::move(move));
      });
      watcher->setFuture(QtConcurrent::run(pool, [request] { return guardedEntry(request); }));
      return true;
    } catch (const std::exception&) {
      // Could not start a background job: fall through and search here.
    }
  }
  std::optional<Move> move = guardedEntry(request);
  QPointer<QObject> guard(context);
  QMetaObject::invokeMethod(
      context,
      [guard, done, move] {
        if (guard) done(move);
      },
      Qt::QueuedConnection);
  return false;
}

AiWorker::AiWorker(QObject* parent) : QObject(parent), _pool(QThreadPool::globalInstance()) {}

quint64 AiWorker::request(const AiRequest& request) {
  const quint64 ticket = ++_ticket;
  ++_pending;
  runAiRequest(
      request, this,
      [this, ticket](std::optional<Move> move) {
        --_pending;
        emit moveChosen(ticket, std::move(move));
      },
      _pool);
  return ticket;
}
