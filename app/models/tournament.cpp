/*
 * Turns server records for tournaments, matches, state qualifiers and tournament details into
 * structs, and renders their Arabic labels, badges and countdowns. Each fromJson type-checks its
 * integer members first in a short-circuiting chain and returns none at the first malformed one,
 * before it reads text and flags. TournamentDetail parses Tournament, TournamentMatch and
 * StateQualifier records in turn and fails as a whole if any of them fails. statusFrom maps status
 * text to TournamentStatus, which scheduleLabel and statusBadge switch on.
 */
#include "models/tournament.h"

#include "models/json_read.h"

namespace {

// When the member is absent or null, *out is left unset and the optional stays none; a present
// non-integer returns false.
bool optionalInteger(const QJsonObject& o, const QString& key, std::optional<qint64>* out) {
  if (json_read::isAbsent(o.value(key))) return true;
  const auto v = json_read::asInteger(o.value(key));
  if (!v) return false;
  *out = *v;
  return true;
}

// Present text is kept even when empty: an empty "prizeItem" or "championName" is told apart by the
// derived values, not here.
std::optional<QString> optionalText(const QJsonObject& o, const QString& key) {
  return json_read::optionalText(o, key, false);
}

}  // namespace

std::optional<Tournament> Tournament::fromJson(const QJsonObject& json) {
  Tournament t;
  // Any one malformed integer rejects the record; the order of the chain only decides which one is
  // met first.
  const bool ok = json_read::integerInto(json, QStringLiteral("id"), &t.id) &&
                  json_read::integerInto(json, QStringLiteral("capacity"), &t.capacity) &&
                  json_read::integerInto(json, QStringLiteral("prizeBaraa"), &t.prizeBaraa) &&
                  json_read::integerInto(json, QStringLiteral("prizeOud"), &t.prizeOud) &&
                  json_read::integerInto(json, QStringLiteral("prize2Baraa"), &t.prize2Baraa) &&
                  json_read::integerInto(json, QStringLiteral("prize2Oud"), &t.prize2Oud) &&
                  json_read::integerInto(json, QStringLiteral("prize3Baraa"), &t.prize3Baraa) &&
                  json_read::integerInto(json, QStringLiteral("prize3Oud"), &t.prize3Oud) &&
                  json_read::integerInto(json, QStringLiteral("regOpensAt"), &t.regOpensAt) &&
                  json_read::integerInto(json, QStringLiteral("startsAt"), &t.startsAt) &&
                  json_read::integerInto(json, QStringLiteral("entryFee"), &t.entryFee) &&
                  optionalInteger(json, QStringLiteral("finishedAt"), &t.finishedAt) &&
                  optionalInteger(json, QStringLiteral("championId"), &t.championId) &&
                  optionalInteger(json, QStringLiteral("ownerId"), &t.ownerId);
  if (!ok) return std::nullopt;
  t.name = json_read::text(json, QStringLiteral("name"));
  // These defaults apply only when a member is absent or null; any present value, even an
  // unexpected one, is stored as text.
  t.kind = json_read::text(json, QStringLiteral("kind"), QStringLiteral("weekly"));
  t.format = json_read::text(json, QStringLiteral("format"), QStringLiteral("single_elim"));
  t.status = json_read::text(json, QStringLiteral("status"), QStringLiteral("upcoming"));
  t.prizeItem = optionalText(json, QStringLiteral("prizeItem"));
  t.prize2Item = optionalText(json, QStringLiteral("prize2Item"));
  t.championName = optionalText(json, QStringLiteral("championName"));
  t.ownerName = optionalText(json, QStringLiteral("ownerName"));
  t.visibility = json_read::text(json, QStringLiteral("visibility"), QStringLiteral("public"));
  // hasPassword is true only for JSON true, so 1 or "true" read as no password.
  t.hasPassword = json_read::flag(json, QStringLiteral("hasPassword"));
  t.code = optionalText(json, QStringLiteral("code"));
  t.description = optionalText(json, QStringLiteral("description"));
  t.feeCurrency = json_read::text(json, QStringLiteral("feeCurrency"), QStringLiteral("baraa"));
  t.tier = json_read::text(json, QStringLiteral("tier"), QStringLiteral("free"));
  t.wilaya = optionalText(json, QStringLiteral("wilaya"));
  return t;
}

TournamentStatus Tournament::state() const {
  return tournament_text::statusFrom(status);
}

QString Tournament::feeUnit() const {
  // Every currency other than "oud", an absent or unexpected one included, shows the baraa unit
  // word.
  return feeCurrency == QLatin1String("oud") ? QStringLiteral("عود") : QStringLiteral("بعرة");
}

std::optional<TournamentMatch> TournamentMatch::fromJson(const QJsonObject& json) {
  TournamentMatch m;
  qint64 id = 0;
  const bool ok = json_read::integerInto(json, QStringLiteral("id"), &id) &&
                  json_read::integerInto(json, QStringLiteral("round"), &m.round) &&
                  json_read::integerInto(json, QStringLiteral("slot"), &m.slot) &&
                  optionalInteger(json, QStringLiteral("p1Id"), &m.p1Id) &&
                  optionalInteger(json, QStringLiteral("p2Id"), &m.p2Id) &&
                  optionalInteger(json, QStringLiteral("winnerId"), &m.winnerId);
  if (!ok) return std::nullopt;
  m.p1Name = optionalText(json, QStringLiteral("p1Name"));
  m.p2Name = optionalText(json, QStringLiteral("p2Name"));
  m.status = json_read::text(json, QStringLiteral("status"), QStringLiteral("pending"));
  // A match with no bracket member defaults to "w".
  m.bracket = json_read::text(json, QStringLiteral("bracket"), QStringLiteral("w"));
  return m;
}

std::optional<StateQualifier> StateQualifier::fromJson(const QJsonObject& json) {
  StateQualifier q;
  // Only the id is type-checked; the two text members default to empty strings.
  if (!json_read::integerInto(json, QStringLiteral("id"), &q.id)) return std::nullopt;
  q.wilayaName = json_read::text(json, QStringLiteral("wilayaName"));
  q.status = json_read::text(json, QStringLiteral("status"));
  q.championName = optionalText(json, QStringLiteral("championName"));
  return q;
}

TournamentStatus StateQualifier::state() const {
  return tournament_text::statusFrom(status);
}

std::optional<TournamentDetail> TournamentDetail::fromJson(const QJsonObject& json) {
  const QJsonValue record = json.value(QStringLiteral("tournament"));
  // A missing or non-object "tournament" member rejects the whole detail, and so does a malformed
  // tournament record inside it.
  if (!record.isObject()) return std::nullopt;
  const auto tournament = Tournament::fromJson(record.toObject());
  if (!tournament) return std::nullopt;
  TournamentDetail d;
  d.tournament = *tournament;
  if (!json_read::integerInto(json, QStringLiteral("registered"), &d.registered)) return std::nullopt;
  d.isRegistered = json_read::flag(json, QStringLiteral("isRegistered"));
  d.isOwner = json_read::flag(json, QStringLiteral("isOwner"));
  // objects skips non-object elements, but one malformed match object rejects the whole detail.
  for (const QJsonObject& o : json_read::objects(json_read::array(json, QStringLiteral("matches")))) {
    const auto m = TournamentMatch::fromJson(o);
    if (!m) return std::nullopt;
    d.matches.append(*m);
  }
  for (const QJsonObject& o : json_read::objects(json_read::array(json, QStringLiteral("children")))) {
    const auto q = StateQualifier::fromJson(o);
    if (!q) return std::nullopt;
    d.children.append(*q);
  }
  return d;
}

int TournamentDetail::finalRound() const {
  int top = 0;
  // The result is the highest round number among the matches, or 0 when there are none.
  for (const TournamentMatch& m : matches) top = qMax(top, m.round);
  return top;
}

namespace tournament_text {

TournamentStatus statusFrom(const QString& text) {
  static const QList<QString> names{QStringLiteral("upcoming"),   QStringLiteral("registering"),
                                    QStringLiteral("qualifying"), QStringLiteral("running"),
                                    QStringLiteral("finished"),   QStringLiteral("cancelled")};
  // The cast turns a position in this list into the enum value, so the list must follow
  // TournamentStatus's enumerator order; any other text, empty included, is unknown.
  const qsizetype i = names.indexOf(text);
  return i < 0 ? TournamentStatus::unknown : static_cast<TournamentStatus>(i);
}

// at and now are in milliseconds. A gap under 1 ms, a time already passed included, reads as now;
// otherwise the largest whole unit is shown, rounded down, so 90,000,000 ms is 25 hours and shows
// as 1 day.
QString countdown(qint64 at, qint64 now) {
  const qint64 d = at - now;
  if (d < 1) return QStringLiteral("الآن");
  const qint64 seconds = d / 1000;
  const qint64 minutes = seconds / 60;
  const qint64 hours = minutes / 60;
  const qint64 days = hours / 24;
  if (days >= 1) return QStringLiteral("خلال %1 يوماً").arg(days);
  if (hours >= 1) return QStringLiteral("خلال %1 ساعة").arg(hours);
  if (minutes >= 1) return QStringLiteral("خلال %1 دقيقة").arg(minutes);
  // A gap between 1 and 999 ms reaches this line with seconds equal to 0.
  return QStringLiteral("خلال %1 ثانية").arg(seconds);
}

QString reward(qint64 baraa, qint64 oud) {
  QStringList parts;
  // Only positive amounts are listed, baraa first, joined by a bullet; 50 and 2 give both parts,
  // while 0 and 0 give an empty string.
  if (baraa > 0) parts << QStringLiteral("%1 بعرة").arg(baraa);
  if (oud > 0) parts << QStringLiteral("%1 عود").arg(oud);
  return parts.join(QStringLiteral(" • "));
}

QString scheduleLabel(const Tournament& t, qint64 now) {
  switch (t.state()) {
    case TournamentStatus::upcoming:
      // Before registration the countdown runs to regOpensAt; during registration it runs to
      // startsAt.
      return QStringLiteral("يفتح التسجيل ") + countdown(t.regOpensAt, now);
    case TournamentStatus::registering:
      return QStringLiteral("تبدأ ") + countdown(t.startsAt, now);
    case TournamentStatus::qualifying:
      return QStringLiteral("تصفيات الولايات جارية — بانتظار الأبطال");
    case TournamentStatus::running:
      return QStringLiteral("جارية الآن — تابع القوس");
    case TournamentStatus::finished:
      // The champion is named only when championName is present and non-empty, so a present empty
      // name gives the plain finished text.
      if (t.championName && !t.championName->isEmpty())
        return QStringLiteral("انتهت — البطل: ") + *t.championName;
      return QStringLiteral("انتهت");
    case TournamentStatus::cancelled:
      return QStringLiteral("أُلغيت");
    case TournamentStatus::unknown:
      // unknown falls through to an empty label.
      break;
  }
  return QString();
}

QString prizeLabel(const Tournament& t) {
  const QString text = reward(t.prizeBaraa, t.prizeOud);
  // Shows a dash when neither first-place amount is positive.
  return text.isEmpty() ? QStringLiteral("—") : text;
}

QString runnerUpPrizeLabel(const Tournament& t) {
  // Unlike prizeLabel, the runner-up and third-place labels stay empty when there is no prize.
  return reward(t.prize2Baraa, t.prize2Oud);
}

QString thirdPrizeLabel(const Tournament& t) {
  return reward(t.prize3Baraa, t.prize3Oud);
}

namespace {
// Badge colours, ARGB with full alpha, shared by statusBadge and kindBadge.
const QColor kSand = QColor::fromRgba(0xFFCDBE9E);
const QColor kGreen = QColor::fromRgba(0xFF7AC47A);
const QColor kGold = QColor::fromRgba(0xFFF5D58A);
}  // namespace

Badge statusBadge(TournamentStatus state) {
  switch (state) {
    case TournamentStatus::upcoming:
      return {QStringLiteral("قريباً"), kSand};
    case TournamentStatus::registering:
      return {QStringLiteral("التسجيل مفتوح"), kGreen};
    case TournamentStatus::qualifying:
      return {QStringLiteral("تصفيات الولايات"), kGold};
    case TournamentStatus::running:
      return {QStringLiteral("جارية"), kGold};
    case TournamentStatus::finished:
      return {QStringLiteral("انتهت"), kSand};
    case TournamentStatus::cancelled:
      return {QStringLiteral("أُلغيت"), kSand};
    case TournamentStatus::unknown:
      // unknown gets empty text in the sand colour.
      break;
  }
  return {QString(), kSand};
}

Badge kindBadge(const Tournament& t) {
  // National is checked before state; any other kind gets an empty badge.
  if (t.isNational()) return {QStringLiteral("🇲🇷 وطنية"), kGold};
  if (t.isState()) return {QStringLiteral("🏳 تصفية ولاية"), kGreen};
  return {QString(), kSand};
}

namespace {
struct TierLook {
  const char* code;
  QString emblem, word;
  QRgb colour;
};
// A linear search; an unknown or empty tier code gets the last entry, so "free" must stay last for
// this fallback to hold.
const TierLook& tierLook(const QString& tier) {
  // The static list is built once, on the first call.
  static const QList<TierLook> looks{
      {"bronze", QStringLiteral("🥉"), QStringLiteral("برونزي"), 0xFFCD7F32},
      {"silver", QStringLiteral("🥈"), QStringLiteral("فضي"), 0xFFBFC4CC},
      {"gold", QStringLiteral("🥇"), QStringLiteral("ذهبي"), 0xFFE7C24A},
      {"legendary", QStringLiteral("👑"), QStringLiteral("أسطوري"), 0xFFC792EA},
      {"free", QStringLiteral("🎫"), QStringLiteral("مجاني"), 0xFFCDBE9E},
  };
  for (const TierLook& l : looks)
    if (tier == QLatin1String(l.code)) return l;
  return looks.last();
}
}  // namespace

Badge tierBadge(const QString& tier) {
  const TierLook& l = tierLook(tier);
  // The badge text is the emblem, a space and the word, and the colour comes from the same row.
  return {l.emblem + QLatin1Char(' ') + l.word, QColor::fromRgba(l.colour)};
}

QString tierEmblem(const QString& tier) {
  return tierLook(tier).emblem;
}

QString tierWord(const QString& tier) {
  return tierLook(tier).word;
}

}  // namespace tournament_text
