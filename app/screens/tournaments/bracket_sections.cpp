/*
 * Turns a tournament detail's flat list of matches into the titled sections the bracket view
 * draws, and gives the text pieces of one match row. Single elimination gives one section without
 * a heading, with a group per round titled by its distance from the final round. Double
 * elimination splits the matches by bracket into the winners', losers' and grand-final sections,
 * and a section is added only when it has matches. Rounds come out in increasing order through an
 * ordered map, and each group's matches in increasing slot.
 */
#include "screens/tournaments/bracket_sections.h"

#include <QMap>
#include <algorithm>

#include "elements/outside_text.h"
#include "theme.h"

namespace bracket_sections {

namespace {

// A stable sort keeps the incoming order of matches that share a slot.
QList<TournamentMatch> bySlot(QList<TournamentMatch> matches) {
  std::stable_sort(matches.begin(), matches.end(),
                   [](const TournamentMatch& a, const TournamentMatch& b) { return a.slot < b.slot; });
  return matches;
}

// The matches grouped by round, rounds in increasing order.
QList<QPair<int, QList<TournamentMatch>>> byRound(const QList<TournamentMatch>& matches) {
  QMap<int, QList<TournamentMatch>> rounds;
  // QMap keeps its keys sorted, so rounds come out in increasing order whatever the input order.
  for (const TournamentMatch& m : matches) rounds[m.round].append(m);
  QList<QPair<int, QList<TournamentMatch>>> out;
  for (auto it = rounds.cbegin(); it != rounds.cend(); ++it) out.append({it.key(), bySlot(it.value())});
  return out;
}

// One bracket of double elimination: groups titled by their place among the groups present.
Section doubleSection(Kind kind, const QString& heading, const QString& lastTitle,
                      const QList<TournamentMatch>& matches) {
  Section s{kind, heading, {}};
  const auto rounds = byRound(matches);
  for (int k = 0; k < rounds.size(); ++k) {
    // Titles count position among the rounds present, not the round number. Rounds 3, 4 and 5
    // become "الجولة 1", "الجولة 2" and lastTitle.
    const QString title =
        k + 1 == rounds.size() ? lastTitle : QStringLiteral("الجولة ") + QString::number(k + 1);
    s.groups.append({title, rounds.at(k).second});
  }
  return s;
}

}  // namespace

// With finalRound 4, rounds 4, 3 and 2 take the three fixed titles and round 1 gets the numbered
// title.
QString singleRoundTitle(int round, int finalRound) {
  if (round == finalRound) return QStringLiteral("النهائي");
  if (round == finalRound - 1) return QStringLiteral("نصف النهائي");
  if (round == finalRound - 2) return QStringLiteral("ربع النهائي");
  return QStringLiteral("الجولة ") + QString::number(round);
}

QList<Section> sections(const TournamentDetail& detail) {
  QList<Section> out;
  if (detail.matches.isEmpty()) return out;
  if (!detail.tournament.isDouble()) {
    Section s;
    const int finalRound = detail.finalRound();
    for (const auto& [round, matches] : byRound(detail.matches))
      s.groups.append({singleRoundTitle(round, finalRound), matches});
    out.append(s);
    return out;
  }
  QList<TournamentMatch> winners, losers, grand;
  for (const TournamentMatch& m : detail.matches) {
    // A match in neither bracket that is not a grand final appears in no section.
    if (m.bracket == QLatin1String("w"))
      winners.append(m);
    else if (m.bracket == QLatin1String("l"))
      losers.append(m);
    else if (m.isGrandFinal())
      grand.append(m);
  }
  if (!winners.isEmpty())
    out.append(doubleSection(Kind::winners, QStringLiteral("🏅 قوس الفائزين"),
                             QStringLiteral("نهائي الفائزين"), winners));
  if (!losers.isEmpty())
    out.append(doubleSection(Kind::losers, QStringLiteral("🔁 قوس الخاسرين"), QStringLiteral("نهائي الخاسرين"),
                             losers));
  if (!grand.isEmpty()) {
    // Sorting by round puts the deciding rematch, bracket "r", after the first grand final.
    std::stable_sort(grand.begin(), grand.end(),
                     [](const TournamentMatch& a, const TournamentMatch& b) { return a.round < b.round; });
    Section s{Kind::grandFinal, QStringLiteral("👑 النهائي الكبير"), {}};
    for (const TournamentMatch& m : grand)
      s.groups.append({m.bracket == QLatin1String("r") ? QStringLiteral("مباراة الإعادة الحاسمة")
                                                       : QStringLiteral("النهائي"),
                       {m}});
    out.append(s);
  }
  return out;
}

Side side(const TournamentMatch& match, bool first) {
  const std::optional<qint64>& id = first ? match.p1Id : match.p2Id;
  const std::optional<QString>& name = first ? match.p1Name : match.p2Name;
  Side s;
  // A side without an id is waiting. It gets neither a name nor a winner mark.
  if (!id) {
    s.text = QStringLiteral("— بانتظار المتأهّل —");
    s.waiting = true;
    return s;
  }
  if (name) {
    s.text = *name;
    // Only server names are marked outside; the "#" and id fallback is built locally.
    s.outside = true;
  } else {
    s.text = QStringLiteral("#") + QString::number(*id);
  }
  // The winner mark is set only when the match's winner id equals this side's id.
  s.winner = match.winnerId && *match.winnerId == *id;
  return s;
}

QString shownName(const QString& name, const QFontMetricsF& metrics, double width) {
  const QString clean = outside_text::cleaned(name, outside_text::kNameChars);
  // The name is cleaned before eliding, so the width is measured on the text that is drawn. The
  // isolate marks are added after eliding, so they are not counted against the width.
  return QChar(0x2068) + metrics.elidedText(clean, Qt::ElideRight, width) + QChar(0x2069);
}

Status status(const QString& status) {
  const QColor muted = argb(TazraPalette::mutedSand);
  if (status == QLatin1String("done")) return {QStringLiteral("انتهت"), muted};
  if (status == QLatin1String("ready")) return {QStringLiteral("جاهزة"), argb(0xFF7AC47A)};
  if (status == QLatin1String("playing")) return {QStringLiteral("تُلعب"), argb(TazraPalette::lightGold)};
  if (status == QLatin1String("bye")) return {QStringLiteral("تأهّل"), muted};
  // Any other status, including an empty one, shows the upcoming word in the muted colour.
  return {QStringLiteral("قادمة"), muted};
}

}  // namespace bracket_sections
