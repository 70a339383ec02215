/*
 * Lays out the rules screen as a scrolling column: an intro text and an ornament, then one
 * gold-framed card per entry of ruleCards, numbered from 1. Each card holds its title, text,
 * diagram board and caption. The boards are kept in card order for boards(), and the column sits
 * in a transparent scroll area inside a DesertScaffold titled kTitle.
 */
#include "rules_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/ornament.h"
#include "elements/scroll_page.h"
#include "navigator.h"
#include "rule_board.h"
#include "rule_cards.h"
#include "screens/settings/settings_rows.h"
#include "theme.h"

namespace {

// The card's number in a small gold ring, in Arabic-Indic digits like the texts.
QLabel* numberBadge(int number, QWidget* parent) {
  auto* badge = textLabel(QLocale(QLocale::Arabic, QLocale::Egypt).toString(number), 13, 700,
                          TazraPalette::night, parent);
  badge->setAlignment(Qt::AlignCenter);
  // A 26-pixel square with a 13-pixel corner radius, so the gold background is drawn as a full
  // circle.
  badge->setFixedSize(26, 26);
  badge->setStyleSheet(QStringLiteral("background: #D6A64A; border-radius: 13px;"));
  return badge;
}

// Builds one card inside a GoldenFrame and hands its RuleBoard back through board. The board is
// named "rule_" plus the card id, for example "rule_chain", so each board can be found by its
// card's id.
GoldenFrame* ruleCard(int number, const RuleCard& rule, RuleBoard** board, QWidget* parent) {
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  header->addWidget(numberBadge(number, content));
  GoldTextStyle style;
  style.fontSize = 17;
  style.alignment = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;  // the right edge, the start
  header->addWidget(new GoldText(rule.title, style, content), 1);
  col->addLayout(header);

  auto* text = textLabel(rule.text, 14, 400, TazraPalette::sand, content);
  text->setWordWrap(true);
  text->setObjectName(QStringLiteral("ruleText"));
  col->addWidget(text);

  *board = new RuleBoard(rule.diagram, content);
  (*board)->setObjectName(QStringLiteral("rule_") + rule.id);
  col->addWidget(*board, 0, Qt::AlignHCenter);
  auto* caption = textLabel(rule.diagram.caption, 12, 400, TazraPalette::mutedSand, content);
  caption->setWordWrap(true);
  caption->setAlignment(Qt::AlignCenter);
  col->addWidget(caption);

  GoldenFrameStyle frame;
  frame.padding = QMargins(18, 14, 18, 14);
  frame.margin = QMargins(4, 6, 4, 6);
  return new GoldenFrame(content, frame, parent);
}

}  // namespace

RulesScreen::RulesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("rulesScreen"));
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(12, 8, 12, 24);
  col->setSpacing(4);

  auto* intro = textLabel(QStringLiteral("لاعبان على رقعة من الخطوط: البعرات في مواجهة العيدان. يأكل كل لاعب "
                                         "قطع خصمه بالقفز فوقها، ويفوز من يأكل قطع خصمه كلها أو يحاصرها حتى "
                                         "لا تبقى له نقلة."),
                          15, 400, TazraPalette::lightGold, body);
  intro->setWordWrap(true);
  intro->setAlignment(Qt::AlignCenter);
  intro->setObjectName(QStringLiteral("rulesIntro"));
  col->addWidget(intro);
  col->addWidget(new Ornament(body), 0, Qt::AlignHCenter);

  int number = 0;
  // ++number before the call makes the first card 1. Boards are appended in the same order, so
  // boards()[i] belongs to card i + 1.
  for (const RuleCard& rule : ruleCards()) {
    RuleBoard* board = nullptr;
    col->addWidget(ruleCard(++number, rule, &board, body));
    _boards.append(board);
  }
  col->addStretch(1);

  // The body stops growing at kMaxContentWidth on wide windows; holder carries it into the scroll
  // area.
  body->setMaximumWidth(kMaxContentWidth);
  auto* holder = new QWidget;
  auto* centre = new QHBoxLayout(holder);
  centre->setContentsMargins(0, 0, 0, 0);
  centre->addWidget(body);
  _scroll = transparentScrollArea(holder);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(kTitle, _scroll, -1, true, {}, this));
}

void openRulesScreen(QWidget* from) {
  // Nothing opens when from has no navigator above it.
  if (Navigator* nav = Navigator::of(from)) nav->push(new RulesScreen);
}
