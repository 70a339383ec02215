/*
 * Paints the store's item previews and builds its item cards. store_preview::paint chooses, by the
 * item's type, a small painter for a stick, a dung piece, a board swatch, a framed avatar or a
 * room tile, each drawn around a centre point; StorePreview and the purchase reveal both use it.
 * StoreCard stacks a rarity tag row, a preview, the item's name and one action widget chosen by
 * StoreAction: a label chip for an equipped item or an owned room, an equip button, or a
 * StoreBuyButton showing price and currency icon that is disabled when the item is not affordable.
 * Clicks are re-emitted as equipRequested or buyRequested carrying the card's own copy of the
 * item.
 */
#include "store_card.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "elements/blur.h"
#include "elements/board_paint_util.h"
#include "elements/board_painter.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "elements/player_avatar.h"
#include "theme.h"

using board_paint::disc;
using board_paint::faded;

namespace {

// Currency icon colours, used only while the buy button is enabled.
constexpr QRgb kBaraaBrown = 0xFF8A5C49;
constexpr QRgb kOudBrown = 0xFFB5793B;

QRectF centred(QPointF centre, double w, double h) {
  return {centre.x() - w / 2, centre.y() - h / 2, w, h};
}

QPainterPath roundedRect(const QRectF& r, double radius) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  return path;
}

void paintHalo(QPainter* p, const QPainterPath& shape, const PieceFx& fx, double sigma) {
  // A piece with no glow gets no halo; otherwise its blurred shape is drawn in the glow colour
  // faded to 0.7.
  if (!fx.glow) return;
  drawBlurred(p, shape, faded(*fx.glow, 0.7), sigma);
}

void paintGlyph(QPainter* p, QPointF centre, const PieceFx& fx, double size) {
  const QString glyph = store_preview::emblemGlyph(fx.emblem);
  // PieceEmblem::none gives an empty glyph, so nothing is drawn; without an emblem colour, white
  // at 70% alpha is used.
  if (glyph.isEmpty()) return;
  QColor colour = fx.emblemColor.value_or(QColor(255, 255, 255, qRound(0.7 * 255)));
  colour = faded(colour, 0.95);
  QFont font = cairoFont(size, 700);
  p->setFont(font);
  p->setPen(colour);
  // A box twice the font size in each direction gives the glyph room to centre.
  const QRectF box = centred(centre, size * 2, size * 2);
  p->drawText(box, Qt::AlignCenter, glyph);
}

void paintStick(QPainter* p, QPointF centre, const PieceSkin& skin) {
  const QRectF bar = centred(centre, 20, 50);
  const QPainterPath shape = roundedRect(bar, 8);
  // The halo uses a rectangle 3 px larger on every side and is drawn first, so the stick's fill
  // covers its middle.
  paintHalo(p, roundedRect(bar.adjusted(-3, -3, 3, 3), 10), skin.stickFx, 6);
  QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
  fill.setColorAt(0, skin.stickLight);
  fill.setColorAt(0.5, skin.stickMid);
  fill.setColorAt(1, skin.stickDark);
  p->setBrush(fill);
  p->setPen(QPen(skin.stickDark, 1.5));
  p->drawPath(shape);
  paintGlyph(p, centre, skin.stickFx, 13);
}

void paintDung(QPainter* p, QPointF centre, const PieceSkin& skin) {
  const double r = 22;
  paintHalo(p, disc(centre, r + 4), skin.dungFx, 6);
  // The focal point sits 0.35·r up and to the left (about 7.7 px for r = 22), giving the disc a
  // highlight there.
  QRadialGradient fill(centre, r, centre - QPointF(0.35 * r, 0.35 * r));
  fill.setColorAt(0, skin.dungLight);
  fill.setColorAt(0.55, skin.dungMid);
  fill.setColorAt(1, skin.dungDark);
  p->setBrush(fill);
  p->setPen(QPen(skin.dungDark, 2));
  p->drawEllipse(centre, r - 1, r - 1);
  paintGlyph(p, centre, skin.dungFx, 20);
}

void paintBoard(QPainter* p, QPointF centre, const BoardTheme& theme) {
  const QRectF box = centred(centre, 72, 50);
  QLinearGradient fill(box.topLeft(), box.bottomRight());
  fill.setColorAt(0, theme.surface1);
  fill.setColorAt(0.5, theme.surface2);
  fill.setColorAt(1, theme.surface3);
  p->setBrush(fill);
  p->setPen(QPen(withOpacity(TazraPalette::gold, 0.5), 1.2));
  p->drawRoundedRect(box, 8, 8);
  p->save();
  // ThemeLinesPainter paints from 0,0 over the given size, so the painter is moved to the box's
  // corner and restored afterwards.
  p->translate(box.topLeft());
  ThemeLinesPainter(theme.lineColor).paint(p, box.size());
  p->restore();
}

void paintRoom(QPainter* p, QPointF centre, const QString& id) {
  const QRectF box = centred(centre, 56, 40);
  const std::optional<RoomStyle> style = roomStyleOf(id);
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  QColor accent;
  QString emoji;
  if (style) {
    fill.setColorAt(0, style->top);
    fill.setColorAt(1, style->bottom);
    accent = style->accent;
    emoji = style->emoji;
    drawBlurred(p, roundedRect(box.adjusted(-3, -3, 3, 3), 12), faded(accent, 0.45), 5);
  } else {
    fill.setColorAt(0, argb(TazraPalette::bark));
    fill.setColorAt(1, argb(TazraPalette::night));
    accent = withOpacity(TazraPalette::gold, 0.5);
    emoji = QStringLiteral("🏠");
  }
  p->setBrush(fill);
  p->setPen(QPen(accent, 1.4));
  p->drawRoundedRect(box, 10, 10);
  QFont font = cairoFont(20);
  p->setFont(font);
  p->setPen(Qt::white);
  p->drawText(box, Qt::AlignCenter, emoji);
}

}  // namespace

namespace store_preview {

QString emblemGlyph(PieceEmblem emblem) {
  switch (emblem) {
    case PieceEmblem::ring:
      return QStringLiteral("◯");
    case PieceEmblem::diamond:
      return QStringLiteral("◆");
    case PieceEmblem::star:
      return QStringLiteral("★");
    case PieceEmblem::crescent:
      return QStringLiteral("☾");
    case PieceEmblem::crown:
      return QStringLiteral("♛");
    case PieceEmblem::none:
      break;
  }
  // PieceEmblem::none and any value not listed give an empty string.
  return {};
}

QString priceText(const CosmeticItem& item) {
  // Any currency other than oud gets the other label: price 150 in oud reads "150 عود".
  return QString::number(item.price) + QLatin1Char(' ') +
         (item.currency == CosmeticCurrency::oud ? QStringLiteral("عود") : QStringLiteral("بعرة"));
}

void paint(QPainter* p, QPointF centre, const CosmeticItem& item, const QImage& avatar) {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  // With no default branch, a type not listed paints nothing, and save and restore still pair up.
  switch (item.type) {
    case CosmeticType::stickSkin:
      paintStick(p, centre, stickSkinOf(item.id));
      break;
    case CosmeticType::dungSkin:
      paintDung(p, centre, dungSkinOf(item.id));
      break;
    case CosmeticType::boardTheme:
      paintBoard(p, centre, boardThemeOf(item.id));
      break;
    case CosmeticType::frame:
      // Frames are previewed on the given avatar picture at radius 22.
      PlayerAvatar::paint(p, centre, 22, avatar, frameStyleOf(item.id));
      break;
    case CosmeticType::room:
      paintRoom(p, centre, item.id);
      break;
  }
  p->restore();
}

}  // namespace store_preview

StorePreview::StorePreview(const CosmeticItem& item, const QImage& avatar, int height, QWidget* parent)
    : QWidget(parent), _item(item), _avatar(avatar), _height(height) {
  setObjectName(QStringLiteral("storePreview"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void StorePreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The preview is painted at the widget's centre, whatever size the layout gives it.
  store_preview::paint(&p, QRectF(rect()).center(), _item, _avatar);
}

StoreBuyButton::StoreBuyButton(const CosmeticItem& item, bool affordable, QWidget* parent)
    : QAbstractButton(parent), _oud(item.currency == CosmeticCurrency::oud) {
  setObjectName(QStringLiteral("storeBuy"));
  setText(store_preview::priceText(item));
  setAccessibleName(text());
  // A disabled button emits no clicked, so an unaffordable item cannot be bought from its card.
  setEnabled(affordable);
  setCursor(affordable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StoreBuyButton::keyPressEvent(QKeyEvent* event) {
  // Return and Enter click the button as well; every other key, Space included, goes to the base
  // class.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void StoreBuyButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  QColor ink;
  if (isEnabled()) {
    // When enabled, paintChoiceBox draws the box and returns the ink for the text; while pressed,
    // the inside is darkened slightly.
    ink = paintChoiceBox(&p, box, true);
    if (isDown()) p.fillRect(box.adjusted(2, 2, -2, -2), QColor(0, 0, 0, 30));
  } else {
    p.setBrush(argb(0xFF4A3128));
    p.setPen(QPen(withOpacity(TazraPalette::gold, 0.18), 1));
    p.drawRoundedRect(box, 14, 14);
    ink = withOpacity(TazraPalette::mutedSand, 0.7);
  }
  const QFont font = cairoFont(14, 800);
  const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
  const double iconSize = 16, gap = 5;
  const double whole = iconSize + gap + textWidth;
  // The icon first in reading order: on the right under right-to-left.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Icon and text are centred as one group: with textWidth 50, whole is 71; under right-to-left
  // the icon ends at start = centre + 35.5 and the text spans start−71 to start−20, while
  // left-to-right puts the icon at start and the text from start+21.
  const double start = box.center().x() + (rtl ? whole / 2 : -whole / 2);
  const QRectF iconRect(rtl ? start - iconSize : start, box.top(), iconSize, box.height());
  const QColor iconColour = isEnabled() ? argb(_oud ? kOudBrown : kBaraaBrown) : ink;
  paintIcon(&p, iconRect, _oud ? QStringLiteral("park") : QStringLiteral("circle"), iconColour, iconSize);
  const QRectF textRect(rtl ? start - whole : start + iconSize + gap, box.top(), textWidth + 1, box.height());
  p.setFont(font);
  p.setPen(ink);
  p.drawText(textRect, Qt::AlignCenter, text());
  // The focus ring sits one pixel outside the box.
  if (hasFocus()) paintFocusRing(&p, box.adjusted(-1, -1, 1, 1), 15);
}

namespace {

QLabel* chip(const QString& text, const QString& name, bool gold, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  // Plain text format keeps the label from reading markup in its text.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(cairoFont(gold ? 13 : 11, 700));
  label->setMinimumHeight(30);
  label->setStyleSheet(
      gold ? QStringLiteral("QLabel { color: #F5D58A; background: rgba(214,166,74,0.22); "
                            "border: 1px solid #D6A64A; border-radius: 14px; padding: 2px 8px; }")
           : QStringLiteral("QLabel { color: #CDBE9E; background: rgba(62,39,35,0.85); "
                            "border: 1px solid rgba(214,166,74,0.35); border-radius: 12px; "
                            "padding: 2px 6px; }"));
  return label;
}

// The rarity's label in its colour on a tag tinted with it.
class RarityTag : public QWidget {
 public:
  RarityTag(CosmeticRarity rarity, QWidget* parent) : QWidget(parent), _rarity(rarity) {
    setObjectName(QStringLiteral("storeRarity"));
    setAccessibleName(rarityLabel(rarity));
    // Fixed at its hint: the label's advance plus 16 wide and 20 high, the same height as the
    // card's tag row.
    setFixedSize(sizeHint());
  }
  QSize sizeHint() const override {
    const QFontMetrics m(cairoFont(11, 800));
    return {m.horizontalAdvance(rarityLabel(_rarity)) + 16, 20};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = argb(rarityColor(_rarity));
    p.setBrush(faded(colour, 0.18));
    p.setPen(QPen(faded(colour, 0.6), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setFont(cairoFont(11, 800));
    p.setPen(colour);
    p.drawText(rect(), Qt::AlignCenter, rarityLabel(_rarity));
  }

 private:
  CosmeticRarity _rarity;
};

}  // namespace

StoreCard::StoreCard(const CosmeticItem& item, StoreAction action, bool affordable, const QImage& avatar,
                     QWidget* parent)
    : QWidget(parent), _item(item), _action(action) {
  setObjectName(QStringLiteral("storeCard"));
  setProperty("itemId", item.id);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(10, 10, 10, 10);
  col->setSpacing(6);

  // The tag's row keeps its height without a tag, so the previews of a row line up.
  auto* tagRow = new QHBoxLayout;
  tagRow->setContentsMargins(0, 0, 0, 0);
  // Common items get no tag, leaving an empty row of the same height.
  if (item.rarity != CosmeticRarity::common) tagRow->addWidget(new RarityTag(item.rarity, this));
  tagRow->addStretch(1);
  auto* tagHolder = new QWidget(this);
  tagHolder->setFixedHeight(20);
  tagHolder->setLayout(tagRow);
  col->addWidget(tagHolder);

  // Stretch 1 gives the preview the card's spare height.
  col->addWidget(new StorePreview(item, avatar, 60, this), 1);

  // A server catalogue may name its items: shown as outside text.
  auto* name = new OutsideLabel(OutsideLabel::Fit::Line, this);
  name->setObjectName(QStringLiteral("storeName"));
  name->setFont(cairoFont(14, 800));
  name->setStyleSheet(QStringLiteral("color: #F4E9D0; background: transparent;"));
  name->setAlignment(Qt::AlignCenter);
  name->setOutsideText(item.name, outside_text::kNameChars);
  col->addWidget(name);

  // Each action sets exactly one of the two: equipped and ownedRoom a chip, equip and buy a
  // button.
  switch (action) {
    case StoreAction::equipped:
      _chip = chip(QStringLiteral("مجهّز"), QStringLiteral("storeEquipped"), true, this);
      break;
    case StoreAction::ownedRoom:
      _chip = chip(QStringLiteral("مملوكة — اخترها عند إنشاء غرفة"), QStringLiteral("storeOwnedRoom"), false,
                   this);
      break;
    case StoreAction::equip: {
      auto* b = new QPushButton(QStringLiteral("تجهيز"), this);
      b->setObjectName(QStringLiteral("storeEquip"));
      b->setFont(cairoFont(14, 800));
      b->setCursor(Qt::PointingHandCursor);
      b->setMinimumHeight(34);
      b->setStyleSheet(dialogButtonStyle(false));
      // The signal carries the card's stored _item, not the constructor's argument.
      connect(b, &QPushButton::clicked, this, [this] { emit equipRequested(_item); });
      _button = b;
      break;
    }
    case StoreAction::buy:
      _button = new StoreBuyButton(item, affordable, this);
      connect(_button, &QAbstractButton::clicked, this, [this] { emit buyRequested(_item); });
      break;
  }
  if (_chip) col->addWidget(_chip, 0, Qt::AlignHCenter);
  if (_button) col->addWidget(_button);
}

QString StoreCard::actionText() const {
  // A chip's label text comes first, then the button's text, and otherwise an empty string.
  if (auto* label = qobject_cast<QLabel*>(_chip)) return label->text();
  return _button ? _button->text() : QString();
}

void StoreCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(6, 6, -6, -6);
  // The glow fades out inside the card's own rectangle.
  if (highlighted()) paintBoxShadows(&p, box, 16, {{withOpacity(TazraPalette::gold, 0.6), {0, 0}, 5, 0}});
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0, withOpacity(TazraPalette::bark, 0.92));
  fill.setColorAt(1, withOpacity(TazraPalette::earth, 0.95));
  p.setBrush(fill);
  // A highlighted card gets a solid gold 2.4 px border; any other gets a faint 1 px one.
  if (highlighted())
    p.setPen(QPen(argb(TazraPalette::gold), 2.4));
  else
    p.setPen(QPen(withOpacity(TazraPalette::gold, 0.3), 1));
  p.drawRoundedRect(box, 16, 16);
}
