/*
 * Builds the oud-gift question and keeps it consistent: a card with a gold title and log, the
 * balance line, a grid of preset amount chips, minus and plus around the large amount, the fee
 * note, and cancel and give buttons, drawn over the screen. Every change of amount or balance goes
 * through setAmount or setBalance to _refresh, which rewrites the labels, sets each control's
 * enabled and checked state, then re-places the card. Giving reads the amount, closes the dialog
 * (which then deletes itself) and only then emits confirmed. The oud_gift functions hold the
 * offered amounts, the fee arithmetic and the texts.
 */
#include "oud_gift_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "elements/gold_text.h"
#include "elements/kit_paint.h"
#include "theme.h"

namespace {

constexpr int kCardWidth = 420;
constexpr int kPad = 22;
// Chips fill rows of this many by index: with all ten presets offered, 500 (index 7) lands in row
// 1, column 2.
constexpr int kAmountColumns = 5;

QPushButton* actionButton(const QString& label, const QString& name, bool filled, QWidget* parent) {
  auto* b = new QPushButton(label, parent);
  b->setObjectName(name);
  b->setFont(cairoFont(16, 800));
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(44);
  b->setStyleSheet(dialogButtonStyle(filled));
  return b;
}

// The amount chips: gold when chosen, dark earth otherwise, faded when the balance cannot pay them.
QString amountStyle() {
  return QStringLiteral(
      "QPushButton { color:#F4E9D0; background:rgba(62,39,35,0.85); border:1px solid rgba(212,175,55,0.45);"
      " border-radius:10px; padding:2px 4px; }"
      "QPushButton:hover { background:rgba(212,175,55,0.22); }"
      "QPushButton:checked { color:#2B1B12; background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
      " stop:0 #F5D58A, stop:1 #D4AF37); border:1px solid #F5D58A; }"
      "QPushButton:focus { border:2px solid #FFF3C4; }"
      "QPushButton:disabled { color:rgba(244,233,208,0.3); background:rgba(62,39,35,0.45);"
      " border:1px solid rgba(212,175,55,0.15); }");
}

// The round minus and plus buttons around the amount.
QString stepStyle() {
  return QStringLiteral(
      "QPushButton { color:#2B1B12; background:#D4AF37; border:1px solid #F5D58A; border-radius:22px; }"
      "QPushButton:hover { background:#F5D58A; }"
      "QPushButton:focus { border:2px solid #FFF3C4; }"
      "QPushButton:disabled { color:rgba(244,233,208,0.35); background:rgba(62,39,35,0.6);"
      " border:1px solid rgba(212,175,55,0.2); }");
}

QFont emojiFont(int pixelSize) {
  QFont f;
  f.setFamilies({QString::fromLatin1(kEmojiFamily), QString::fromLatin1(kCairoFamily)});
  f.setPixelSize(pixelSize);
  return f;
}

QLabel* textLabel(const QString& name, const QFont& font, const QString& colour, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(font);
  l->setAlignment(Qt::AlignCenter);
  l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colour));
  return l;
}

}  // namespace

// The fixed list is already ascending, so the result is too; maxGift 30 gives 1, 5, 10, 25, and a
// maxGift below 1 gives an empty list.
QList<qint64> oud_gift::amounts(qint64 maxGift) {
  QList<qint64> out;
  for (qint64 a : {1, 5, 10, 25, 50, 100, 250, 500, 1000, 2000})
    if (a <= maxGift) out.append(a);
  return out;
}

// llround rounds halves away from zero, and the clamp leaves the receiver at least one oud: at
// 10%, amount 5 gives 0.5 → 1, amount 1 gives 0.1 → 0, and amount 1 at 100% gives 1, clamped to 0.
qint64 oud_gift::feeOf(qint64 amount, int percent) {
  if (amount <= 0) return 0;
  const qint64 fee = std::llround(double(percent) * double(amount) / 100.0);
  return std::clamp<qint64>(fee, 0, amount - 1);
}

// The receiver's share is amount minus feeOf: 25 at 10% takes round(2.5) = 3 and shows 22; the
// empty text matches _refresh hiding the note below 1 percent.
QString oud_gift::feeNote(qint64 amount, int percent) {
  if (percent < 1) return {};
  return QStringLiteral("عمولة اللعبة ") + QString::number(percent) + QStringLiteral("% — سيصل المُهدى له ") +
         QString::number(amount - feeOf(amount, percent)) + QStringLiteral(" عوداً، يستعمله داخل اللعبة فقط.");
}

QString oud_gift::balanceText(qint64 balance) {
  return QStringLiteral("رصيدك: ") + QString::number(balance) + QStringLiteral(" عود");
}

OudGiftDialog::OudGiftDialog(qint64 balance, QWidget* screen, int feePercent, qint64 maxGift)
    : OverlayDialog(screen), _balance(balance), _feePercent(feePercent), _maxGift(maxGift) {
  setObjectName(QStringLiteral("oudGiftDialog"));
  _card = new QWidget(this);
  auto* col = new QVBoxLayout(_card);
  col->setContentsMargins(kPad, kPad, kPad, kPad);
  col->setSpacing(10);

  // The words in gold lettering, the log in its own colours beside them.
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  GoldTextStyle titleStyle;
  titleStyle.fontSize = 22;
  titleStyle.weight = 900;
  auto* words = new GoldText(QStringLiteral("إهداء عيدان"), titleStyle, _card);
  auto* log = textLabel(QStringLiteral("oudGiftLog"), emojiFont(24), QStringLiteral("#FFFFFF"), _card);
  log->setText(QStringLiteral("🪵"));
  log->setWordWrap(false);
  titleRow->addStretch();
  titleRow->addWidget(words);
  titleRow->addWidget(log);
  titleRow->addStretch();
  col->addLayout(titleRow);

  _balanceLabel =
      textLabel(QStringLiteral("oudGiftBalance"), cairoFont(15, 700), QStringLiteral("#F5D58A"), _card);
  col->addWidget(_balanceLabel);

  auto* grid = new QGridLayout;
  grid->setSpacing(6);
  // The chips come from the same amounts(_maxGift) list that _refresh recomputes, and _maxGift is
  // never changed after construction, so _amountButtons[i] and offered[i] stay paired by index.
  const QList<qint64> offered = oud_gift::amounts(_maxGift);
  for (int i = 0; i < offered.size(); ++i) {
    auto* b = new QPushButton(QString::number(offered[i]), _card);
    b->setObjectName(QStringLiteral("oudAmount%1").arg(offered[i]));
    b->setCheckable(true);
    b->setFont(cairoFont(14, 800));
    b->setMinimumHeight(36);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(amountStyle());
    // Each chip captures its own amount by value and goes through setAmount, so the same clamp and
    // refresh apply as for the steppers.
    connect(b, &QPushButton::clicked, this, [this, a = offered[i]] { setAmount(a); });
    grid->addWidget(b, i / kAmountColumns, i % kAmountColumns);
    _amountButtons.append(b);
  }
  col->addLayout(grid);

  auto* stepRow = new QHBoxLayout;
  stepRow->setSpacing(16);
  _minus = new QPushButton(QStringLiteral("−"), _card);
  _minus->setObjectName(QStringLiteral("oudMinus"));
  _plus = new QPushButton(QStringLiteral("+"), _card);
  _plus->setObjectName(QStringLiteral("oudPlus"));
  for (QPushButton* b : {_minus, _plus}) {
    b->setFixedSize(44, 44);
    b->setFont(cairoFont(24, 900));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(stepStyle());
  }
  _minus->setAccessibleName(QStringLiteral("أقل"));
  _plus->setAccessibleName(QStringLiteral("أكثر"));
  // Steps of one oud; setAmount keeps the result within 1 and _maxGift, while the balance limit is
  // enforced only by _refresh disabling plus and give.
  connect(_minus, &QPushButton::clicked, this, [this] { setAmount(_amount - 1); });
  connect(_plus, &QPushButton::clicked, this, [this] { setAmount(_amount + 1); });
  _amountLabel =
      textLabel(QStringLiteral("oudGiftAmount"), cairoFont(40, 900), QStringLiteral("#FFD700"), _card);
  _amountLabel->setWordWrap(false);
  _amountLabel->setMinimumWidth(120);
  // Read from the leading side: minus, the amount, plus.
  stepRow->addStretch();
  stepRow->addWidget(_minus);
  stepRow->addWidget(_amountLabel);
  stepRow->addWidget(_plus);
  stepRow->addStretch();
  col->addLayout(stepRow);

  _note = textLabel(QStringLiteral("oudGiftNote"), cairoFont(13, 600), QStringLiteral("#CDBE9E"), _card);
  col->addWidget(_note);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 8, 0, 0);
  row->setSpacing(12);
  _cancelBtn = actionButton(QStringLiteral("إلغاء"), QStringLiteral("oudGiftCancel"), false, _card);
  _give = actionButton(QStringLiteral("إهداء"), QStringLiteral("oudGiftGive"), true, _card);
  row->addWidget(_cancelBtn, 1);
  row->addWidget(_give, 1);
  col->addLayout(row);
  connect(_cancelBtn, &QPushButton::clicked, this, [this] { close(); });
  // The amount is copied before close() because closing schedules deletion; the object lives until
  // control returns to the event loop, so the signal is still emitted after the dialog has closed.
  connect(_give, &QPushButton::clicked, this, [this] {
    if (!_give->isEnabled()) return;
    const qint64 amount = _amount;
    close();
    emit confirmed(amount);
  });
  setCancelButton(_cancelBtn);
  // Money leaves with the gift: a stray Enter does not send it.
  setDefaultButton(_cancelBtn);
  _refresh();
  present();
}

void OudGiftDialog::setAmount(qint64 amount) {
  // The clamp ignores the balance: setAmount(0) gives 1 and setAmount(5000) gives 2000 by default.
  // An amount above the balance, such as the starting 5 with a balance of 3, stays shown but give
  // is disabled.
  _amount = std::clamp<qint64>(amount, 1, _maxGift);
  _refresh();
}

void OudGiftDialog::setBalance(qint64 balance) {
  _balance = balance;
  _refresh();
}

QString OudGiftDialog::balanceLine() const {
  return _balanceLabel->text();
}

QString OudGiftDialog::amountLine() const {
  return _amountLabel->text();
}

QString OudGiftDialog::noteLine() const {
  return _note->text();
}

void OudGiftDialog::_refresh() {
  _balanceLabel->setText(oud_gift::balanceText(_balance));
  _amountLabel->setText(QString::number(_amount));
  const QList<qint64> offered = oud_gift::amounts(_maxGift);
  for (int i = 0; i < _amountButtons.size(); ++i) {
    // A chip is enabled only if the balance covers it, and checked only on an exact match, so
    // after stepping from 5 to 6 no chip is checked.
    _amountButtons[i]->setEnabled(offered[i] <= _balance);
    _amountButtons[i]->setChecked(offered[i] == _amount);
  }
  _minus->setEnabled(_amount >= 2);
  // Plus stops once the amount reaches either the balance or the cap; minus stops at 1, the lowest
  // amount setAmount allows.
  _plus->setEnabled(_amount < _balance && _amount < _maxGift);
  _note->setText(oud_gift::feeNote(_amount, _feePercent));
  _note->setVisible(_feePercent >= 1);
  _give->setEnabled(_amount >= 1 && _amount <= _balance);
  // _cardRect asks the card's layout for its height, so placing waits until the card has one.
  if (_card->layout()) place();
}

QRect OudGiftDialog::_cardRect() const {
  // The card is at most 420 wide with at least 16 px either side, never negative: a 360-wide
  // dialog gives a 328-wide card at x = 16, and its height is capped 8 px short top and bottom.
  const int w = std::max(0, std::min(kCardWidth, width() - 32));
  const int h = std::min(_card->layout()->heightForWidth(w), height() - 16);
  return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void OudGiftDialog::place() {
  _card->setGeometry(_cardRect());
  update();
}

void OudGiftDialog::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Each dialog is used once; anyone holding a pointer to it must expect it to be deleted after
  // closing.
  deleteLater();
}

void OudGiftDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The card is painted from _card's current geometry, so it follows whatever the last place()
  // set.
  paintDialogCard(&p, rect(), _card->geometry());
}
