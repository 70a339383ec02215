/*
 * Backs RankTier with a fixed table indexed by the enum value, and parses, serialises and
 * summarises a RankProgress. Every tier accessor reads its row by index(), so the rows must keep
 * the enum's order. toJson leaves out "ladder" and fromJson accepts its absence, so a serialised
 * record reads back.
 */
#include "models/rank.h"

#include <array>
#include <cmath>

#include "models/json_read.h"

namespace {

struct TierRow {
  const char* code;
  const char* name;
  int divisions;
  QRgb color;
};

// Colours are ARGB with full alpha; only the five lower tiers have three divisions.
const std::array<TierRow, 8> kTiers{{
    {"bronze", "برونز", 3, 0xFFB07A48},
    {"silver", "فضّي", 3, 0xFFB6C0CC},
    {"gold", "ذهبي", 3, 0xFFE3B23C},
    {"platinum", "بلاتيني", 3, 0xFF6FD0C8},
    {"diamond", "ماسي", 3, 0xFF5FA8FF},
    {"master", "أستاذ", 0, 0xFF9B6BFF},
    {"grand_master", "أستاذ كبير", 0, 0xFFFF6B9B},
    {"legend", "أسطورة", 0, 0xFFFF5252},
}};

}  // namespace

RankTier RankTier::byCode(const QString& code) {
  // Matching is exact and case-sensitive, and the row's position becomes the enum value.
  for (size_t i = 0; i < kTiers.size(); ++i)
    if (code == QLatin1String(kTiers[i].code)) return RankTier(static_cast<Value>(i));
  return RankTier::bronze;
}

QList<RankTier> RankTier::all() {
  QList<RankTier> out;
  for (size_t i = 0; i < kTiers.size(); ++i) out.append(RankTier(static_cast<Value>(i)));
  return out;
}

QString RankTier::code() const {
  return QString::fromLatin1(kTiers[index()].code);
}
QString RankTier::displayName() const {
  return QString::fromUtf8(kTiers[index()].name);
}
int RankTier::divisions() const {
  return kTiers[index()].divisions;
}
QRgb RankTier::color() const {
  return kTiers[index()].color;
}

QString divisionLabelOf(int division) {
  switch (division) {
    case 1:
      return QStringLiteral("I");
    case 2:
      return QStringLiteral("II");
    case 3:
      return QStringLiteral("III");
    default:
      return QString();
  }
}

QString rankLabelOf(RankTier tier, int division) {
  const QString div = divisionLabelOf(division);
  // Summit tiers and out-of-range divisions show the tier name alone; gold with division 2 gives
  // the gold name followed by "II".
  if (tier.hasDivisions() && !div.isEmpty()) return tier.displayName() + QLatin1Char(' ') + div;
  return tier.displayName();
}

std::optional<RankProgress> RankProgress::fromJson(const QJsonObject& json) {
  RankProgress r;
  r.tier = RankTier::byCode(json_read::text(json, "tier", "bronze"));
  const std::pair<const char*, int*> ints[] = {
      {"division", &r.division}, {"rp", &r.rp},
      {"rpToNext", &r.rpToNext}, {"shield", &r.shield},
      {"games", &r.games},       {"wins", &r.wins},
      {"streak", &r.streak},     {"peakLadder", &r.peakLadder},
      {"season", &r.season},     {"placementGames", &r.placementGames}};
  for (const auto& [key, field] : ints)
    if (!json_read::integerInto(json, QString::fromLatin1(key), field)) return std::nullopt;
  // Not kept, but a wrong type still marks the record as broken.
  if (!json_read::integer(json, "ladder")) return std::nullopt;
  r.inPlacement = json_read::flag(json, "inPlacement");
  return r;
}

RankProgress RankProgress::initial() {
  RankProgress r;
  r.inPlacement = true;
  return r;
}

QJsonObject RankProgress::toJson() const {
  return QJsonObject{
      {"tier", tier.code()},  {"division", division},       {"rp", rp},
      {"rpToNext", rpToNext}, {"shield", shield},           {"games", games},
      {"wins", wins},         {"streak", streak},           {"peakLadder", peakLadder},
      {"season", season},     {"inPlacement", inPlacement}, {"placementGames", placementGames}};
}

double RankProgress::fillFraction() const {
  // With no next threshold the bar is full; otherwise rp 40 of 100 gives 0.4, clamped to 0..1.
  if (rpToNext < 1) return 1.0;
  const double f = static_cast<double>(rp) / rpToNext;
  return f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
}

int RankProgress::order() const {
  return tier.index() * 10 + (tier.isSummit() ? 4 : 4 - division);
}

int RankProgress::winRate() const {
  if (games == 0) return 0;
  // std::lround rounds halves away from zero.
  return static_cast<int>(std::lround(static_cast<double>(wins) * 100.0 / games));
}
