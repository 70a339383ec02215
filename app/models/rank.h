#pragma once
// The ladder of ranked play: eight tiers and a player's standing as the server reports it. All rank
// arithmetic is the server's; the client only turns the record into labels, a bar and an ordering.

#include <QJsonObject>
#include <QList>
#include <QRgb>
#include <QString>
#include <optional>

class RankTier {
 public:
  enum Value { bronze, silver, gold, platinum, diamond, master, grandMaster, legend };

  constexpr RankTier(Value v = bronze) : _v(v) {}

  // The first tier with that server code; anything else, the empty string included, is bronze.
  static RankTier byCode(const QString& code);
  static QList<RankTier> all();

  Value value() const { return _v; }
  int index() const { return static_cast<int>(_v); }
  QString code() const;
  QString displayName() const;
  int divisions() const;  // 3 for the five lower tiers, 0 for the summit tiers
  bool hasDivisions() const { return divisions() > 0; }
  bool isSummit() const { return !hasDivisions(); }
  QRgb color() const;

  friend bool operator==(RankTier a, RankTier b) { return a._v == b._v; }

 private:
  Value _v;
};

// "I", "II", "III" for divisions 1..3, empty otherwise.
QString divisionLabelOf(int division);
// The tier's name, followed by the division's numeral when the tier has divisions.
QString rankLabelOf(RankTier tier, int division);

struct RankProgress {
  RankTier tier = RankTier::bronze;
  int division = 3;
  int rp = 0;
  int rpToNext = 100;
  int shield = 0;
  int games = 0;
  int wins = 0;
  int streak = 0;
  int peakLadder = 0;
  int season = 1;
  bool inPlacement = false;
  int placementGames = 5;

  // None when an integer member (the unkept "ladder" included) holds another JSON type.
  static std::optional<RankProgress> fromJson(const QJsonObject& json);
  // The standing held before the server's first profile arrives: still in placement.
  static RankProgress initial();
  QJsonObject toJson() const;

  QString divisionLabel() const { return divisionLabelOf(division); }
  QString label() const { return rankLabelOf(tier, division); }
  double fillFraction() const;
  int order() const;
  int winRate() const;
  bool isUnranked() const { return games == 0 || inPlacement; }
  // RP still missing before the next promotion, never negative.
  int rpRemaining() const { return rpToNext > rp ? rpToNext - rp : 0; }

  friend bool operator==(const RankProgress&, const RankProgress&) = default;
};
