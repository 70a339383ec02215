#pragma once
// "طريقة اللعب": the rules in short cards, each with a small diagram of a position and the moves the rule
// speaks of. Opened from the about screen and from the home screen's menu.

#include <QList>
#include <QWidget>

class QScrollArea;
class RuleBoard;

class RulesScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxContentWidth = 560;
  static inline const QString kTitle = QStringLiteral("طريقة اللعب");

  explicit RulesScreen(QWidget* parent = nullptr);

  QScrollArea* scrollArea() const { return _scroll; }
  QList<RuleBoard*> boards() const { return _boards; }

 private:
  QScrollArea* _scroll = nullptr;
  QList<RuleBoard*> _boards;
};

// Pushes the rules screen above the screen holding `from`.
void openRulesScreen(QWidget* from);
