#pragma once
// The question before a gift of oud to the opponent: the balance, amounts to pick from, minus and plus
// around the amount in large digits, and what the opponent receives once the game's fee is taken. The
// server takes the oud; this only asks how much.

#include <QList>
#include <QString>

#include "elements/overlay_dialog.h"

class QLabel;
class QPushButton;

namespace oud_gift {
inline constexpr int kFeePercent = 10;
inline constexpr qint64 kMaxGift = 2000;
inline constexpr qint64 kStartAmount = 5;

// The amounts offered, those not above `maxGift`, smallest first.
QList<qint64> amounts(qint64 maxGift = kMaxGift);
// The game's share of `amount`: round(percent × amount / 100), at most amount − 1 and never below 0.
qint64 feeOf(qint64 amount, int percent = kFeePercent);
// "عمولة اللعبة 10% — سيصل المُهدى له N عوداً، يستعمله داخل اللعبة فقط."; empty below 1 percent.
QString feeNote(qint64 amount, int percent = kFeePercent);
// "رصيدك: " + balance + " عود".
QString balanceText(qint64 balance);
}  // namespace oud_gift

class OudGiftDialog : public OverlayDialog {
  Q_OBJECT
 public:
  // Shown at once over `screen`, for a player holding `balance` oud.
  OudGiftDialog(qint64 balance, QWidget* screen, int feePercent = oud_gift::kFeePercent,
                qint64 maxGift = oud_gift::kMaxGift);

  static QString title() { return QStringLiteral("إهداء عيدان 🪵"); }
  qint64 amount() const { return _amount; }
  qint64 balance() const { return _balance; }
  void setAmount(qint64 amount);
  // The wallet changed while the question is open.
  void setBalance(qint64 balance);

  QList<QPushButton*> amountButtons() const { return _amountButtons; }
  QPushButton* minusButton() const { return _minus; }
  QPushButton* plusButton() const { return _plus; }
  QPushButton* giveButton() const { return _give; }
  QPushButton* cancelButtonWidget() const { return _cancelBtn; }
  QString balanceLine() const;
  QString amountLine() const;
  // Empty when no fee is taken.
  QString noteLine() const;

 signals:
  // "إهداء": the amount to give; the dialog has closed.
  void confirmed(qint64 amount);

 protected:
  void place() override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void _refresh();
  QRect _cardRect() const;

  qint64 _balance = 0;
  qint64 _amount = oud_gift::kStartAmount;
  int _feePercent = oud_gift::kFeePercent;
  qint64 _maxGift = oud_gift::kMaxGift;
  QWidget* _card = nullptr;
  QLabel* _balanceLabel = nullptr;
  QLabel* _amountLabel = nullptr;
  QLabel* _note = nullptr;
  QList<QPushButton*> _amountButtons;
  QPushButton* _minus = nullptr;
  QPushButton* _plus = nullptr;
  QPushButton* _cancelBtn = nullptr;
  QPushButton* _give = nullptr;
};
