#pragma once
// The cards of the profile screen below the account, each built afresh from the profile mirror and the
// identity, and the texts they show. The cards only ask: what a tap does is the screen's.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "models/player_stats.h"
#include "models/rank.h"

class ProfileState;
class QWidget;

namespace profile_cards {

// A card of the page: the golden frame around `content`.
QWidget* cardFrame(QWidget* content, const QString& objectName);
// A card's gold title, after its icon when `icon` is not empty, at the leading side.
QWidget* titleRow(const QString& icon, const QString& title, QWidget* parent);

// "حوّل " + the rate + " بعرة = ١ عود".
QString conversionLabel(qint64 baraaPerOud);
// Under the rank's label: unranked, the placement count, or the points and the season's peak.
QString rankStatus(const RankProgress& rank);
// Under the bar: the points missing before promotion, or the summit's points.
QString rankNextLine(const RankProgress& rank);
// The ranked wins out of the games, and the streak from 2 on.
QString rankWinsLine(const RankProgress& rank);
// "الموسم N • <tier>" for one past season.
QString seasonText(const QJsonObject& season);

struct HonourChip {
  QString emoji;
  QString text;                 // ours
  std::optional<QString> name;  // the server's wilaya name, shown after the text
};
QList<HonourChip> honourChips(bool nationalChampion, bool stateChampion,
                              const std::optional<QString>& wilayaName, int tournamentTitles);

// "الجنس": the two choices and the note, or the locked row once `gender` is set.
QWidget* genderCard(const std::optional<QString>& gender, const std::function<void(QString)>& choose);
// The two balances and the conversion button, enabled while baraa suffices.
QWidget* walletCard(const ProfileState& profile, const std::function<void()>& convert);
// "الرتبة المصنّفة": badge, label, status and, after a first game, the bar and two lines.
QWidget* rankedCard(const RankProgress& rank, const std::function<void()>& openLeaderboard);
// "الأوسمة": the wilaya and the honour chips, or the empty text.
QWidget* honoursCard(const ProfileState& profile);
// "سجلّ المواسم": one row per past season; null when there is none.
QWidget* seasonHistoryCard(const QList<QJsonObject>& seasons);
// "الإحصائيات": six tiles.
// With `openHistory`, a chip in its heading opens "سجل المباريات".
QWidget* statisticsCard(const PlayerStats& stats, const std::function<void()>& openHistory = {});
// "اللقب": "بلا لقب" and one chip per achievement; a chip calls `choose` with its id (none for "بلا لقب").
QWidget* titleCard(const QList<QString>& achievements, const std::optional<QString>& title,
                   const std::function<void(std::optional<QString>)>& choose);
// "الإنجازات": one chip per achievement.
QWidget* achievementsCard(const QList<QString>& achievements);

}  // namespace profile_cards
