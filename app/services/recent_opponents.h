#pragma once
// The players met online lately, kept only on this device in the preference store as JSON text: newest
// first, at most 12, one entry per public code. Filled when an online game opens; the friends screen
// offers them for a friend request.

#include <QList>
#include <QString>

#include "services/identity_service.h"

struct RecentOpponent {
  QString publicId;  // never empty
  QString name;
  qint64 playedAt = 0;  // epoch milliseconds

  friend bool operator==(const RecentOpponent&, const RecentOpponent&) = default;
};

class RecentOpponents {
 public:
  static constexpr int kMaxEntries = 12;
  static inline const QString kKey = QStringLiteral("tazra_recent_opponents");

  explicit RecentOpponents(PreferenceStore store = PreferenceStore::shared());

  // The stored list; empty when nothing usable is stored.
  QList<RecentOpponent> load() const;
  // Puts the opponent at the front, dropping an older entry with the same code and keeping the first 12.
  // A blank code records nothing. False only when the store refused the write.
  bool record(const QString& publicId, const QString& name, qint64 playedAt) const;
  // The same at the current time.
  bool record(const QString& publicId, const QString& name) const;

  // Text that is not a JSON array gives an empty list; elements that are not objects, or have no code,
  // are skipped; a missing name is "خصم" and a missing time 0.
  static QList<RecentOpponent> decode(const QString& text);
  static QString encode(const QList<RecentOpponent>& list);

 private:
  PreferenceStore _store;
};
