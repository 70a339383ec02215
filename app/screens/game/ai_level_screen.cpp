/*
 * Builds the screen for choosing the computer's strength: a scrolling column with an icon, a
 * heading and one hand-painted tile per level, easy, medium and hard, in that order. Each tile
 * draws its own text and icon from the level it was given; a click emits levelChosen and then
 * replaces this screen with a game against the computer at that level. openAiLevelScreen pushes
 * the screen on the navigator found from a widget.
 */
#include "ai_level_screen.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "elements/blur.h"
#include "elements/desert_scaffold.h"
#include "game_screen.h"
#include "models/game_config.h"
#include "navigator.h"
#include "theme.h"

namespace {

struct LevelText {
  const char16_t* title;
  const char16_t* subtitle;
  const char16_t* icon;
};

// Any level other than easy or medium, hard included, falls out of the switch and gets the
// strongest texts.
LevelText levelText(AiLevel level) {
  switch (level) {
    case AiLevel::easy:
      return {u"عادي", u"مناسب للمبتدئين", u"sentiment_satisfied_alt"};
    case AiLevel::medium:
      return {u"متوسط", u"يتطلّب تركيزاً", u"bolt"};
    case AiLevel::hard:
      break;
  }
  return {u"قوي", u"خصم عنيد يفكّر بعمق", u"local_fire_department"};
}

}  // namespace

AiLevelTile::AiLevelTile(AiLevel level, QWidget* parent) : KitButton(parent), _level(level) {
  // Object names are "levelTile_" plus aiLevelName of the level, so each tile can be found by its
  // level.
  setObjectName(QStringLiteral("levelTile_") + aiLevelName(level));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(title());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The height is fixed while the width stretches, which matches the 84 in both size hints.
  setFixedHeight(84);
}

QString AiLevelTile::title() const {
  return QString::fromUtf16(levelText(_level).title);
}
QString AiLevelTile::subtitle() const {
  return QString::fromUtf16(levelText(_level).subtitle);
}
QString AiLevelTile::iconName() const {
  return QString::fromUtf16(levelText(_level).icon);
}

void AiLevelTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Four pixels of margin on three sides and eight below leave room for the shadow, which is
  // shifted four down and blurred by six.
  const QRectF outer = QRectF(rect()).adjusted(4, 4, -4, -8);
  QPainterPath rimShape;
  rimShape.addRoundedRect(outer, 20, 20);
  drawBlurred(&p, rimShape.translated(0, 4), QColor(0, 0, 0, 90), 6, QStringLiteral("levelTileShadow"));
  // Gold rim, then the brown card inside it.
  QLinearGradient rim(outer.topLeft(), outer.bottomRight());
  rim.setColorAt(0, argb(0xFFFFF4C7));
  rim.setColorAt(0.35, argb(0xFFF5D37B));
  rim.setColorAt(0.7, argb(0xFFD8A645));
  rim.setColorAt(1, argb(0xFF8D5F1D));
  p.setPen(Qt::NoPen);
  p.setBrush(rim);
  p.drawPath(rimShape);
  // The card is inset 2.2 inside the rim, so only a thin gold band of the rim shows; its radius of
  // 18 shrinks with it.
  const QRectF card = outer.adjusted(2.2, 2.2, -2.2, -2.2);
  QLinearGradient fill(card.topLeft(), card.bottomLeft());
  fill.setColorAt(0, argb(isDown() ? 0xFF8A5E36 : 0xFF7A512C));
  fill.setColorAt(0.5, argb(0xFF5C391D));
  fill.setColorAt(1, argb(0xFF422714));
  p.setBrush(fill);
  p.drawRoundedRect(card, 18, 18);
  // The focus mark sits 2.5 outside the rim.
  paintFocusMark(&p, outer.adjusted(-2.5, -2.5, 2.5, 2.5), 22);

  // Right to left: the badge leads at the right, the chevron points on at the left.
  const qreal d = 50;
  // The 50-pixel badge is centred vertically, 14 from the card's right edge.
  const QRectF badge(card.right() - 14 - d, card.center().y() - d / 2, d, d);
  QLinearGradient gold(badge.topLeft(), badge.bottomRight());
  gold.setColorAt(0, argb(0xFFFFE7A6));
  gold.setColorAt(0.5, argb(0xFFD6A64A));
  gold.setColorAt(1, argb(0xFF9A6A1F));
  p.setBrush(gold);
  p.setPen(QPen(argb(TazraPalette::lightGold), 1.5));
  p.drawEllipse(badge);
  p.setFont(iconFont(28));
  p.setPen(argb(0xFF3B1F08));
  p.drawText(badge, Qt::AlignCenter, materialIcon(iconName()));

  const QRectF chevron(card.left() + 10, card.top(), 32, card.height());
  p.setFont(iconFont(30));
  p.setPen(argb(TazraPalette::lightGold));
  p.drawText(chevron, Qt::AlignCenter, materialIcon(u"chevron_left"));

  p.setLayoutDirection(Qt::RightToLeft);
  // The text fills the space between the chevron and the badge, with gaps of 6 and 14. Worked
  // example for a 420-wide tile: the card runs from 6.2 to 413.8, the badge's left edge is at
  // 349.8 and the chevron's right edge at 48.2, so the text starts at 54.2 and is 281.6 wide.
  const QRectF text(chevron.right() + 6, card.top() + 10, badge.left() - 14 - chevron.right() - 6,
                    card.height() - 20);
  p.setFont(cairoFont(20, 800));
  p.setPen(argb(TazraPalette::sand));
  // AlignAbsolute keeps AlignRight at the physical right even though the painter is set right to
  // left. The title takes the top 55% of the text box.
  p.drawText(QRectF(text.left(), text.top(), text.width(), text.height() * 0.55),
             Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, title());
  p.setFont(cairoFont(13, 500));
  p.setPen(argb(TazraPalette::mutedSand));
  // Only the subtitle is elided, so a long subtitle cannot run under the chevron.
  const QString sub = QFontMetricsF(p.font()).elidedText(subtitle(), Qt::ElideRight, text.width());
  p.drawText(QRectF(text.left(), text.top() + text.height() * 0.55, text.width(), text.height() * 0.45),
             Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, sub);
}

AiLevelScreen::AiLevelScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("aiLevelScreen"));
  setLayoutDirection(Qt::RightToLeft);
  auto* body = new QWidget;
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);

  auto* scroll = new QScrollArea(body);
  scroll->setObjectName(QStringLiteral("levelScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* holder = new QWidget;
  holder->setAutoFillBackground(false);
  styleThinScrollBar(scroll);
  auto* centre = new QHBoxLayout(holder);
  centre->setContentsMargins(16, 8, 16, 16);
  _content = new QWidget(holder);
  _content->setObjectName(QStringLiteral("levelContent"));
  _content->setMaximumWidth(kMaxContentWidth);
  // The stretches on both sides centre the content once the window is wider than kMaxContentWidth.
  centre->addStretch();
  centre->addWidget(_content, 1);
  centre->addStretch();
  scroll->setWidget(holder);
  // The desert background shows through: setWidget turns on the holder's own fill.
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  holder->setAutoFillBackground(false);
  bodyLayout->addWidget(scroll);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(QStringLiteral("العب مع الكمبيوتر"), body, -1, true));

  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* icon = new QLabel(materialIcon(u"computer"), _content);
  icon->setFont(iconFont(64));
  icon->setAlignment(Qt::AlignCenter);
  icon->setStyleSheet(QStringLiteral("color:#F5D58A;background:transparent;"));
  column->addSpacing(12);
  column->addWidget(icon);
  auto* heading = new QLabel(QStringLiteral("اختر مستوى الصعوبة"), _content);
  heading->setObjectName(QStringLiteral("levelHeading"));
  heading->setFont(cairoFont(20, 800));
  heading->setAlignment(Qt::AlignCenter);
  heading->setStyleSheet(QStringLiteral("color:#F4E9D0;background:transparent;"));
  column->addWidget(heading);
  column->addSpacing(8);
  for (AiLevel level : {AiLevel::easy, AiLevel::medium, AiLevel::hard}) {
    auto* tile = new AiLevelTile(level, _content);
    // The level is captured by value, so each tile reports its own level.
    connect(tile, &AiLevelTile::clicked, this, [this, level] { _choose(level); });
    column->addWidget(tile);
    _tiles.append(tile);
  }
  column->addStretch();
}

// Searches the tiles in order; returns null for a level that has no tile.
AiLevelTile* AiLevelScreen::tile(AiLevel level) const {
  for (AiLevelTile* t : _tiles)
    if (t->level() == level) return t;
  return nullptr;
}

void AiLevelScreen::_choose(AiLevel level) {
  // The signal goes out while this screen still exists, before the game screen takes its place.
  emit levelChosen(level);
  replaceWithGameScreen(this, GameConfig::vsComputer(level));
}

AiLevelScreen* openAiLevelScreen(QWidget* from) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  AiLevelScreen* screen = nullptr;
  // The screen is returned only if push calls the factory before it returns; otherwise the result
  // stays null.
  nav->push([&]() -> QWidget* { return screen = new AiLevelScreen; });
  return screen;
}
