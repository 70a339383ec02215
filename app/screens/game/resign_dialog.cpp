/*
 * A confirmation overlay that draws its card and gold title by hand and lays out a word-wrapped
 * body and two buttons on top of it. _cardRect sizes the card from the body's wrapped height. Both
 * place() and paintEvent use it, so the children and the painting line up. The buttons only emit
 * resignChosen or cancelled; what follows is up to the receivers.
 */
#include "resign_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "elements/gold_text.h"
#include "elements/kit_paint.h"
#include "theme.h"

namespace {
constexpr qreal kCardWidth = 360;
constexpr qreal kPad = 22;
constexpr int kTitleHeight = 48;
constexpr int kButtonHeight = 44;
}  // namespace

ResignDialog::ResignDialog(QWidget* screen) : OverlayDialog(screen) {
  setObjectName(QStringLiteral("resignDialog"));
  _body = new QLabel(QStringLiteral("مغادرة المباراة الآن تعني الانسحاب منها، وتُحتسب خسارة."), this);
  _body->setWordWrap(true);
  _body->setAlignment(Qt::AlignCenter);
  _body->setFont(cairoFont(15, 600));
  _body->setStyleSheet(QStringLiteral("color:#F4E9D0;background:transparent;"));

  // The cancelling button comes before the confirming one.
  _cancelBtn = new QPushButton(QStringLiteral("إلغاء"), this);
  _cancelBtn->setObjectName(QStringLiteral("resignCancel"));
  _cancelBtn->setFont(cairoFont(15, 700));
  _cancelBtn->setStyleSheet(dialogButtonStyle(false));
  _cancelBtn->setCursor(Qt::PointingHandCursor);
  connect(_cancelBtn, &QPushButton::clicked, this, &ResignDialog::cancelled);
  _resign = new QPushButton(QStringLiteral("انسحاب"), this);
  _resign->setObjectName(QStringLiteral("resignConfirm"));
  _resign->setFont(cairoFont(15, 800));
  _resign->setStyleSheet(dialogButtonStyle(true));
  _resign->setCursor(Qt::PointingHandCursor);
  connect(_resign, &QPushButton::clicked, this, &ResignDialog::resignChosen);
  setCancelButton(_cancelBtn);
  // Enter keeps playing: resigning takes a deliberate choice.
  setDefaultButton(_cancelBtn);
  // Comes after the body and both buttons are built, since place() and paintEvent dereference
  // them.
  present();
}

QRectF ResignDialog::_cardRect() const {
  // At most 360 wide, and 32 px narrower than the screen when the screen is small.
  const qreal w = std::min<qreal>(kCardWidth, width() - 32);
  const int bodyH = _body->heightForWidth(int(w - 2 * kPad));
  // Padding, title, an 8 px gap, the body, 22 px before the buttons, the buttons, then padding:
  // 166 plus the body's height, so a 50 px body gives 216.
  const qreal h = kPad + kTitleHeight + 8 + bodyH + 22 + kButtonHeight + kPad;
  return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

void ResignDialog::place() {
  const QRectF card = _cardRect();
  const int inner = int(card.width() - 2 * kPad);
  _body->setGeometry(int(card.left() + kPad), int(card.top() + kPad + kTitleHeight + 8), inner,
                     _body->heightForWidth(inner));
  const int top = int(card.bottom() - kPad - kButtonHeight);
  // Two equal buttons with a 12 px gap between them; an inner width of 316 gives 152 each.
  const int half = (inner - 12) / 2;
  // Right to left: "إلغاء" first, at the right.
  _cancelBtn->setGeometry(int(card.right() - kPad - half), top, half, kButtonHeight);
  _resign->setGeometry(int(card.left() + kPad), top, half, kButtonHeight);
  update();
}

void ResignDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = _cardRect();
  paintDialogCard(&p, rect(), card);
  p.setLayoutDirection(Qt::RightToLeft);
  GoldText::paint(&p, QRectF(card.left() + 12, card.top() + kPad, card.width() - 24, kTitleHeight),
                  QStringLiteral("الانسحاب من المباراة؟"), GoldTextStyle{24, 900});
}
