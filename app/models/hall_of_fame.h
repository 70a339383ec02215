#pragma once
// The hall of fame as the server compiles it: the reigning national champion, the players with the most
// titles, the wilayas' champions, the earlier national champions and the latest winners.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One tournament and its champion.
struct ChampionEntry {
  QString name;          // the tournament's
  QString kind;          // "national", "state", "player" or a scheduled kind ("weekly")
  QString championName;  // "؟" when the server sent none
  std::optional<QString> wilayaName;

  // None when a member holds the wrong JSON type.
  static std::optional<ChampionEntry> fromJson(const QJsonObject& o);
};

// A player counted by titles won.
struct TopChampion {
  QString name;
  int titles = 0;

  static std::optional<TopChampion> fromJson(const QJsonObject& o);
};

struct HallOfFame {
  std::optional<ChampionEntry> nationalChampion;
  QList<TopChampion> topChampions;
  QList<ChampionEntry> stateChampions;
  QList<ChampionEntry> pastNationals;
  QList<ChampionEntry> recent;

  bool isEmpty() const;

  // The "hall" message; none when any record in it is malformed (the whole message is then ignored).
  static std::optional<HallOfFame> fromJson(const QJsonObject& message);
  // The mark in front of a tournament of this kind.
  static QString kindMark(const QString& kind);
  // "🥇", "🥈", "🥉" for the first three places, the number after them.
  static QString placeMark(int place);
};
