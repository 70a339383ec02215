#pragma once
// Tournaments as the server describes them: the record of one tournament, a match of its bracket, the
// detail the server sends for one tournament (with its matches and regional qualifiers), and the texts
// every tournament screen derives from them. Nothing here talks to the server.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// In this order: the status chip and the schedule line go by it.
enum class TournamentStatus { upcoming, registering, qualifying, running, finished, cancelled, unknown };

struct Tournament {
  qint64 id = 0;
  QString name;
  QString kind = QStringLiteral("weekly");
  QString format = QStringLiteral("single_elim");
  QString status = QStringLiteral("upcoming");
  qint64 capacity = 0;
  qint64 prizeBaraa = 0;
  qint64 prizeOud = 0;
  qint64 prize2Baraa = 0;
  qint64 prize2Oud = 0;
  qint64 prize3Baraa = 0;
  qint64 prize3Oud = 0;
  std::optional<QString> prizeItem;
  std::optional<QString> prize2Item;  // read, never shown
  qint64 regOpensAt = 0;              // ms since the epoch (UTC)
  qint64 startsAt = 0;
  std::optional<qint64> finishedAt;  // read, never shown
  std::optional<qint64> championId;  // read, never shown
  std::optional<QString> championName;
  std::optional<qint64> ownerId;  // absent for tournaments the server schedules itself
  std::optional<QString> ownerName;
  QString visibility = QStringLiteral("public");
  bool hasPassword = false;
  std::optional<QString> code;
  std::optional<QString> description;
  qint64 entryFee = 0;
  QString feeCurrency = QStringLiteral("baraa");
  QString tier = QStringLiteral("free");
  std::optional<QString> wilaya;  // read, never shown

  // None when an integer member holds another JSON type.
  static std::optional<Tournament> fromJson(const QJsonObject& json);

  TournamentStatus state() const;
  QString feeUnit() const;
  bool isPrivate() const { return visibility == QLatin1String("private"); }
  bool hasItemPrize() const { return prizeItem && !prizeItem->isEmpty(); }
  bool hasTier() const { return tier != QLatin1String("free"); }
  bool isDouble() const { return format == QLatin1String("double_elim"); }
  bool isState() const { return kind == QLatin1String("state"); }
  bool isNational() const { return kind == QLatin1String("national"); }

  friend bool operator==(const Tournament&, const Tournament&) = default;
};

struct TournamentMatch {
  int round = 0;
  int slot = 0;
  std::optional<qint64> p1Id;
  std::optional<qint64> p2Id;
  std::optional<QString> p1Name;
  std::optional<QString> p2Name;
  std::optional<qint64> winnerId;
  QString status = QStringLiteral("pending");
  QString bracket = QStringLiteral("w");

  // None when an integer member holds another JSON type ("id" is checked, then dropped).
  static std::optional<TournamentMatch> fromJson(const QJsonObject& json);

  bool isGrandFinal() const { return bracket == QLatin1String("g") || bracket == QLatin1String("r"); }

  friend bool operator==(const TournamentMatch&, const TournamentMatch&) = default;
};

// One regional qualifier of a national championship; itself a "state" tournament that opens by its id.
struct StateQualifier {
  qint64 id = 0;
  QString wilayaName;
  QString status;
  std::optional<QString> championName;

  static std::optional<StateQualifier> fromJson(const QJsonObject& json);

  TournamentStatus state() const;
  bool isResolved() const { return championName && !championName->isEmpty(); }

  friend bool operator==(const StateQualifier&, const StateQualifier&) = default;
};

// The whole body of a "tournament" message.
struct TournamentDetail {
  Tournament tournament;
  qint64 registered = 0;
  bool isRegistered = false;
  bool isOwner = false;
  QList<TournamentMatch> matches;
  QList<StateQualifier> children;

  // None when "tournament" is not an object or any record in it is malformed. Entries of "matches" and
  // "children" that are not objects are skipped.
  static std::optional<TournamentDetail> fromJson(const QJsonObject& json);

  // The highest round among all matches; 0 without matches.
  int finalRound() const;

  friend bool operator==(const TournamentDetail&, const TournamentDetail&) = default;
};

namespace tournament_text {

// The status of a status text: exact, case-sensitive names; anything else is unknown.
TournamentStatus statusFrom(const QString& text);

// "الآن" when `at` is not after `now` by at least a millisecond, else "خلال " and the largest whole unit.
QString countdown(qint64 at, qint64 now);
// "N بعرة • M عود", either part only when positive; empty when neither is.
QString reward(qint64 baraa, qint64 oud);

// Where the tournament stands in time, counted against `now` (ms since the epoch).
QString scheduleLabel(const Tournament& t, qint64 now);
// The champion's prize, "—" when there is none.
QString prizeLabel(const Tournament& t);
// The second and third places' prizes; empty when that place has no currency prize.
QString runnerUpPrizeLabel(const Tournament& t);
QString thirdPrizeLabel(const Tournament& t);

// A badge's words and colour; an empty text means no badge.
struct Badge {
  QString text;
  QColor colour;
  friend bool operator==(const Badge&, const Badge&) = default;
};
Badge statusBadge(TournamentStatus state);
Badge kindBadge(const Tournament& t);
// Emblem, space and word of a tier; tiers the client does not know read as free.
Badge tierBadge(const QString& tier);
QString tierEmblem(const QString& tier);
QString tierWord(const QString& tier);

}  // namespace tournament_text
