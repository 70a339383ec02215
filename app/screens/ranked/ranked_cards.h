#pragma once
// The cards of the ranked screen, each built afresh from the profile mirror, and the texts they show.

#include <QJsonObject>
#include <QString>

#include "models/rank.h"

class ProfileState;
class QWidget;

namespace ranked_cards {

// "ينتهي قريباً", "يبقى N يوماً", "يبقى N دقيقة" or "يبقى N ساعة" for the time from `nowMs` to `endsAtMs`.
QString countdownText(qint64 endsAtMs, qint64 nowMs);
// The title under the emblem: "غير مصنّف" while unranked, else the rank's label.
QString titleText(const RankProgress& rank);
// The line under the title: the first game's invitation, the placement count, or the points.
QString subtitleText(const RankProgress& rank);
// Under the bar: "رتبة القمّة" on a summit tier, else the points still missing before promotion.
QString progressCaption(const RankProgress& rank);
// "الموسم N — أعلى رتبة: <tier>" for one past season ("?" without a number).
QString seasonLine(const QJsonObject& season);
// "N بعرة • M عود" for the amounts above 0; empty when no reward was paid.
QString seasonReward(const QJsonObject& season);

// The emblem, title, subtitle, the season's countdown (when its end is known) and the bar.
QWidget* mainCard(const ProfileState& profile, qint64 nowMs, QWidget* parent);
// Games, wins, win rate, streak and shield.
QWidget* statsCard(const RankProgress& rank, QWidget* parent);
// Every tier from the top down; the player's own highlighted once ranked.
QWidget* ladderCard(const RankProgress& rank, QWidget* parent);
// One row per finished season; null when there is none.
QWidget* historyCard(const QList<QJsonObject>& seasons, QWidget* parent);

}  // namespace ranked_cards
