// `rules`: the "طريقة اللعب" screen; --card ID scrolls that rule's card into view.

#include <QScrollArea>
#include <QTimer>

#include "app.h"
#include "screens/rules/rule_board.h"
#include "screens/rules/rule_cards.h"
#include "screens/rules/rules_screen.h"
#include "snap_registry.h"

namespace {

QImage renderRules(const SnapRequest& req, QString* error) {
  const QString card = req.value(QStringLiteral("card"));
  if (!card.isEmpty()) {
    QStringList ids;
    for (const RuleCard& c : ruleCards()) ids << c.id;
    if (!ids.contains(card)) {
      *error = QStringLiteral("--card: one of %1").arg(ids.join(QStringLiteral(", ")));
      return {};
    }
  }
  auto* app = new TazraApp([card] {
    auto* screen = new RulesScreen;
    if (!card.isEmpty()) {
      // Once laid out at the picture's size: the card's board and its caption in view.
      QTimer::singleShot(0, screen, [screen, card] {
        for (RuleBoard* b : screen->boards())
          if (b->objectName() == QStringLiteral("rule_") + card)
            screen->scrollArea()->ensureWidgetVisible(b->parentWidget(), 0, 0);
      });
    }
    return screen;
  });
  return snapWidget(app, req);
}

const bool registered = registerSnap(
    {QStringLiteral("rules"),
     QStringLiteral("  --card ID  scroll to one rule's card (board, start, maximum, ...)\n"), renderRules});

}  // namespace
