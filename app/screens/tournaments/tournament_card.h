#pragma once
// One tournament of the list: its name with the tier badge and the status chip, the kind badge, the facts
// (players, fee or prize, the exclusive prize), then where it stands in time and "التفاصيل ›". The whole
// card is tappable. Only the time line changes between two lists, so the list's one-second tick redraws
// just that.

#include <QLabel>

#include "elements/golden_frame.h"
#include "models/tournament.h"

class OutsideLabel;

class TournamentCard : public GoldenFrame {
  Q_OBJECT
 public:
  TournamentCard(const Tournament& tournament, qint64 now, QWidget* parent = nullptr);

  const Tournament& tournament() const { return _tournament; }
  // The facts after the number of players: the fee with its unit, else the champion's prize when it has
  // baraa or oud, else nothing.
  static QString moneyFact(const Tournament& t);

  void setNow(qint64 now);
  QString scheduleText() const;
  QString factsText() const;

 private:
  Tournament _tournament;
  OutsideLabel* _schedule = nullptr;
  QLabel* _players = nullptr;
  QLabel* _money = nullptr;
  QLabel* _item = nullptr;
};
