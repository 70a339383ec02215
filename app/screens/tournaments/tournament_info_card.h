#pragma once
// The detail screen's first card: the tournament's name with its status chip, the kind badge, the
// creator's description, then one row per fact that applies (organiser, players, format, tier, entry fee,
// prizes, item prize), the schedule line, and the invite code for its owner and registered players.

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include "elements/golden_frame.h"
#include "elements/kit_button.h"
#include "models/tournament.h"

class OutsideLabel;

namespace tournament_info {

// One row of facts: `text`, followed by `name` (a player's name, shown as outside text) when not empty.
struct Row {
  QString key;  // what the row tells, for finding it
  QString text;
  QString name;
  bool gold = false;
  friend bool operator==(const Row&, const Row&) = default;
};

// The rows between the description and the schedule line, in order, each only when it applies.
QList<Row> rows(const TournamentDetail& detail);
// The champion's prize row: the prize, or the pooled fees of a player-made tournament with a fee and no
// currency prize.
QString championPrize(const Tournament& t);

// The invite code is shown to the owner and to registered players of a tournament that has one.
bool showsCode(const TournamentDetail& detail);

}  // namespace tournament_info

// "كود الدعوة: " and the code, letter-spaced; a tap runs its action (copying it).
class CodeChip : public KitButton {
  Q_OBJECT
 public:
  explicit CodeChip(const QString& code, QWidget* parent = nullptr);
  QString code() const { return _code; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _code;  // cleaned
};

class TournamentInfoCard : public GoldenFrame {
  Q_OBJECT
 public:
  // `copyCode` runs when the code chip is tapped.
  TournamentInfoCard(const TournamentDetail& detail, qint64 now, std::function<void()> copyCode,
                     QWidget* parent = nullptr);

  // Recounts the schedule line's countdown against `now`.
  void refresh(qint64 now);
  CodeChip* codeChip() const { return _chip; }

 private:
  Tournament _t;
  QPointer<OutsideLabel> _schedule;
  CodeChip* _chip = nullptr;
};
