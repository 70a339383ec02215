#pragma once
// A rule's small diagram: the board painter's frame of the card's position (the focus piece selected, a
// king's stops as the painter's target dots) with the card's moves drawn over it as arrows through every
// landing, and a red ring on each piece they take.

#include <QWidget>

#include "rule_cards.h"

class RuleBoard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSide = 250;

  explicit RuleBoard(RuleDiagram diagram, QWidget* parent = nullptr);

  const RuleDiagram& diagram() const { return _diagram; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RuleDiagram _diagram;
};
