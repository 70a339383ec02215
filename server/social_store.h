#pragma once
// Friendships, blocks and the notification inbox in the database.

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <optional>

#include "database.h"

class SocialStore {
 public:
  explicit SocialStore(Database& db) : _db(db) {}

  enum class Link { none, friends, outgoing, incoming };
  Link link(const QString& me, const QString& other);
  bool addRequest(const QString& from, const QString& to, qint64 nowMs);
  // Turns the pending request from `requester` to `me` into a friendship.
  bool accept(const QString& me, const QString& requester);
  // Removes a friendship or a request in either direction.
  bool remove(const QString& me, const QString& other);
  QStringList friendsOf(const QString& me);
  QStringList incomingOf(const QString& me);

  // Blocking `other` also ends any friendship or request between the two, in one transaction.
  bool block(const QString& me, const QString& other, qint64 nowMs);
  bool unblock(const QString& me, const QString& other);
  // Whether `blocker` has blocked `other`.
  bool isBlocking(const QString& blocker, const QString& other);
  // The players `me` has blocked, oldest first.
  QStringList blockedBy(const QString& me);

  // Adds a notification; returns its record (the members of the "notification" push).
  std::optional<QJsonObject> notify(const QString& to, const QString& kind, const QString& title,
                                    const QString& body, qint64 nowMs, const QString& action = {});
  QJsonArray notifications(const QString& me, int limit, int* unread);
  bool markAllRead(const QString& me);

 private:
  Database& _db;
};
