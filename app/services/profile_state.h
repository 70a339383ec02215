#pragma once
// The client's mirror of the server-side profile: wallet, statistics, rank, achievements, owned cosmetics,
// honours, friends and missions, plus the one-shot event the screen in front shows. It never sends;
// screens ask the server through OnlineService and read the mirror when `changed` fires.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include "models/cosmetics.h"
#include "models/friend.h"
#include "models/mission.h"
#include "models/player_stats.h"
#include "models/profile_event.h"
#include "models/rank.h"

class ProfileState : public QObject {
  Q_OBJECT

 public:
  explicit ProfileState(QObject* parent = nullptr);

  // Applies one server message. True (and `changed` once) for the types it consumes. A member of the
  // wrong JSON type abandons the message: what was applied before it stays, and nobody is notified.
  // "welcome" notifies but still answers false.
  bool handle(const QJsonObject& message);

  const QString& publicId() const { return _publicId; }
  const QString& name() const { return _name; }
  qint64 baraa() const { return _baraa; }
  qint64 oud() const { return _oud; }
  qint64 baraaPerOud() const { return _baraaPerOud; }
  const PlayerStats& stats() const { return _stats; }
  const RankProgress& rank() const { return _rank; }
  qint64 seasonEndsAt() const { return _seasonEndsAt; }
  const QList<QJsonObject>& seasonHistory() const { return _seasonHistory; }
  const QList<QString>& achievements() const { return _achievements; }
  const QList<QString>& owned() const { return _owned; }
  const QList<CosmeticItem>& catalog() const { return _catalog; }
  int tournamentTitles() const { return _tournamentTitles; }
  const std::optional<QString>& wilayaName() const { return _wilayaName; }
  bool nationalChampion() const { return _nationalChampion; }
  bool stateChampion() const { return _stateChampion; }
  const QList<Friend>& friends() const { return _friends; }
  const QList<Friend>& incoming() const { return _incoming; }
  // The players this one has blocked.
  const QList<Friend>& blocked() const { return _blocked; }
  bool isBlocked(const QString& publicId) const;
  const QList<Mission>& missions() const { return _missions; }
  const std::optional<ProfileEvent>& event() const { return _event; }

  bool loaded() const { return !_publicId.isEmpty(); }
  bool owns(const QString& id) const;
  // The server's catalogue when one arrived, else the built-in one, filtered to the type.
  QList<CosmeticItem> catalogOf(CosmeticType type) const;
  QList<Mission> dailyMissions() const;
  QList<Mission> weeklyMissions() const;
  static QString achievementLabel(const QString& id);
  // Called by the screen that has shown the pending event; does not notify. Events raised while one
  // was pending wait their turn: the next becomes pending `kEventGapMs` later, with a notification, so
  // a notice shown for the first is not replaced at once.
  void clearEvent();
  // Events waiting behind the pending one.
  int eventsWaiting() const { return int(_waiting.size()); }

  static constexpr int kEventGapMs = 2500;
  // Beyond this many waiting events the oldest waiting one is dropped.
  static constexpr int kMaxWaiting = 8;

 signals:
  void changed();

 private:
  bool _applyProfile(const QJsonObject& m);
  bool _applyUpdate(const QJsonObject& m);
  bool _applyWallet(const QJsonObject& m);
  bool _applyStats(const QJsonObject& m);
  bool _applyRank(const QJsonObject& m);
  bool _applyFriends(const QJsonObject& m);
  bool _applyMissions(const QJsonObject& m);
  bool _applyMissionResult(const QJsonObject& m);
  void _applyFriendResult(const QJsonObject& m);
  void _setEvent(const QString& kind, const QString& message, bool success = false,
                 std::optional<QString> item = std::nullopt);

  QString _publicId;
  QString _name = QStringLiteral("ضيف");
  qint64 _baraa = 0;
  qint64 _oud = 0;
  qint64 _baraaPerOud = 200;
  PlayerStats _stats;
  RankProgress _rank = RankProgress::initial();
  qint64 _seasonEndsAt = 0;
  QList<QJsonObject> _seasonHistory;
  QList<QString> _achievements;
  QList<QString> _owned;
  QList<CosmeticItem> _catalog;
  int _tournamentTitles = 0;
  std::optional<QString> _wilayaName;
  bool _nationalChampion = false;
  bool _stateChampion = false;
  QList<Friend> _friends;
  QList<Friend> _incoming;
  QList<Friend> _blocked;
  QList<Mission> _missions;
  std::optional<ProfileEvent> _event;
  QList<ProfileEvent> _waiting;
  QTimer _nextEvent;
};

// "+N بعرة" and "+M عود" for the amounts above zero, joined by " • ".
QString rewardParts(qint64 baraa, qint64 oud);
