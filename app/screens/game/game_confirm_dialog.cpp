/*
 * Builds a confirm card. The body label and the two buttons are child widgets, while the card
 * background and the gold title are painted. _cardRect derives the card's size from the body's
 * wrapped height, and both place and paintEvent call it, so the children and the painted card line
 * up. The keep button is the default, and it is also the cancel button unless an answer is
 * required. present runs only after every child and connection exists.
 */
#include "game_confirm_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "elements/gold_text.h"
#include "elements/kit_paint.h"
#include "theme.h"

namespace {
// The card is at most 380 wide, with a 22-pixel pad around its contents, a 48-high title band and
// 44-high buttons.
constexpr qreal kCardWidth = 380;
constexpr qreal kPad = 22;
constexpr int kTitleHeight = 48;
constexpr int kButtonHeight = 44;
}  // namespace

GameConfirmDialog::GameConfirmDialog(const Texts& texts, bool mustAnswer, QWidget* screen)
    : OverlayDialog(screen), _texts(texts) {
  setObjectName(QStringLiteral("gameConfirmDialog"));
  _body = new QLabel(texts.body, this);
  // Plain text, so a body that contains markup-like characters is shown as written.
  _body->setTextFormat(Qt::PlainText);
  _body->setWordWrap(true);
  _body->setAlignment(Qt::AlignCenter);
  _body->setFont(cairoFont(15, 600));
  _body->setStyleSheet(QStringLiteral("color:#F4E9D0;background:transparent;"));

  _keep = new QPushButton(texts.keep, this);
  _keep->setObjectName(QStringLiteral("confirmKeep"));
  _keep->setFont(cairoFont(15, 800));
  _keep->setStyleSheet(dialogButtonStyle(true));
  _keep->setCursor(Qt::PointingHandCursor);
  connect(_keep, &QPushButton::clicked, this, &GameConfirmDialog::kept);
  _confirm = new QPushButton(texts.confirm, this);
  _confirm->setObjectName(QStringLiteral("confirmAction"));
  _confirm->setFont(cairoFont(15, 700));
  _confirm->setStyleSheet(dialogButtonStyle(false));
  _confirm->setCursor(Qt::PointingHandCursor);
  connect(_confirm, &QPushButton::clicked, this, &GameConfirmDialog::confirmed);
  if (!mustAnswer) setCancelButton(_keep);
  setDefaultButton(_keep);
  // Called last, once the body, both buttons and their connections are in place.
  present();
}

QRectF GameConfirmDialog::_cardRect() const {
  // Leaves 16 pixels at each side on narrow screens. Example: a 300-wide dialog gives a 268-wide
  // card; a 600-wide one gives the full 380.
  const qreal w = std::min<qreal>(kCardWidth, width() - 32);
  const int bodyH = _body->heightForWidth(int(w - 2 * kPad));
  // Pad, title, an 8-pixel gap, the wrapped body, a 22-pixel gap, the buttons and the pad.
  // Example: a 60-high body gives 22+48+8+60+22+44+22 = 226.
  const qreal h = kPad + kTitleHeight + 8 + bodyH + 22 + kButtonHeight + kPad;
  return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

void GameConfirmDialog::place() {
  const QRectF card = _cardRect();
  const int inner = int(card.width() - 2 * kPad);
  _body->setGeometry(int(card.left() + kPad), int(card.top() + kPad + kTitleHeight + 8), inner,
                     _body->heightForWidth(inner));
  const int top = int(card.bottom() - kPad - kButtonHeight);
  // Two equal buttons with a 12-pixel gap between them. Example: a 380-wide card gives inner 336
  // and half 162.
  const int half = (inner - 12) / 2;
  // Right to left: the cautious answer first, at the right.
  _keep->setGeometry(int(card.right() - kPad - half), top, half, kButtonHeight);
  _confirm->setGeometry(int(card.left() + kPad), top, half, kButtonHeight);
  update();
}

void GameConfirmDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = _cardRect();
  paintDialogCard(&p, rect(), card);
  p.setLayoutDirection(Qt::RightToLeft);
  // The title band is inset 12 from the card edges rather than kPad, which gives the large gold
  // title a little more width than the body.
  GoldText::paint(&p, QRectF(card.left() + 12, card.top() + kPad, card.width() - 24, kTitleHeight),
                  _texts.title, GoldTextStyle{24, 900});
}
