#pragma once
// The competitions hub's summary of the player's ranked standing: the season's countdown, the emblem, the
// rank, a line about the games and, once placed, the way to the next step. Tapping it opens the ranked
// screen.

#include <QString>
#include <functional>

#include "models/rank.h"

class ProfileState;
class QWidget;

namespace hub_ranked_card {

// "الموسم — " and the countdown to `endsAtMs`.
QString seasonText(qint64 endsAtMs, qint64 nowMs);
// The first game's invitation, the placement count, or points and wins (with the streak from 2 on).
QString subtitleText(const RankProgress& rank);
// Under the bar: the points still missing, or the summit's cumulated points.
QString captionText(const RankProgress& rank);

QWidget* build(const ProfileState& profile, qint64 nowMs, std::function<void()> onTap, QWidget* parent);

}  // namespace hub_ranked_card
