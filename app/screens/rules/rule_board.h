#pragma once
// A rule's small diagram: the board painter's frame of the card's position (the focus piece selected, a
// king's stops as the painter's target dots) with the card's moves drawn as arrows through every landing
// and a red ring on each piece they take. It shows the part of the board the rule needs, zoomed in: the
// square of nodes around everything drawn, one node of room on each side.

#include <QWidget>

#include "rule_cards.h"

class RuleBoard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSide = 250;

  explicit RuleBoard(RuleDiagram diagram, QWidget* parent = nullptr);

  const RuleDiagram& diagram() const { return _diagram; }
  // The nodes shown: first row and column, and the number of nodes across (5 to 9).
  struct View {
    int r0 = 0, c0 = 0, nodes = 9;
  };
  static View viewOf(const RuleDiagram& diagram);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RuleDiagram _diagram;
};
