/*
 * Builds an in-window confirmation: a card holding a gold title, the plain-text question and two
 * buttons, laid out and painted over the screen by OverlayDialog. Cancel and Escape only close it.
 * The confirm button closes it and then emits confirmed. Every close schedules deletion, so each
 * dialog answers one question.
 */
#include "confirm_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "elements/gold_text.h"
#include "elements/kit_paint.h"
#include "theme.h"

namespace {

constexpr int kCardWidth = 400;
constexpr int kPad = 22;

// Both buttons share font, height and cursor; only `filled` sets them apart.
QPushButton* button(const QString& label, const QString& name, bool filled, QWidget* parent) {
  auto* b = new QPushButton(label, parent);
  b->setObjectName(name);
  b->setFont(cairoFont(16, 800));
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(44);
  b->setStyleSheet(dialogButtonStyle(filled));
  return b;
}

}  // namespace

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel,
                             QWidget* screen, int titleSize)
    : OverlayDialog(screen) {
  setObjectName(QStringLiteral("confirmDialog"));
  _card = new QWidget(this);
  auto* col = new QVBoxLayout(_card);
  col->setContentsMargins(kPad, kPad, kPad, kPad);
  col->setSpacing(12);
  GoldTextStyle titleStyle;
  titleStyle.fontSize = titleSize;
  titleStyle.weight = 900;
  col->addWidget(new GoldText(title, titleStyle, _card));
  _body = new QLabel(_card);
  _body->setObjectName(QStringLiteral("confirmText"));
  // Plain text, so markup in a player's name shows as typed.
  _body->setTextFormat(Qt::PlainText);
  _body->setWordWrap(true);
  _body->setFont(cairoFont(15, 600));
  _body->setAlignment(Qt::AlignCenter);
  _body->setStyleSheet(QStringLiteral("color:#F4E9D0;background:transparent;"));
  _body->setText(text);
  col->addWidget(_body);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 10, 0, 0);
  row->setSpacing(12);
  _cancelBtn = button(QStringLiteral("إلغاء"), QStringLiteral("confirmCancel"), false, _card);
  _confirm = button(confirmLabel, QStringLiteral("confirmYes"), true, _card);
  row->addWidget(_cancelBtn, 1);
  row->addWidget(_confirm, 1);
  col->addLayout(row);
  connect(_cancelBtn, &QPushButton::clicked, this, [this] { close(); });
  connect(_confirm, &QPushButton::clicked, this, [this] {
    // Closing only schedules deletion, so the dialog still exists while confirmed is emitted.
    close();
    emit confirmed();
  });
  setCancelButton(_cancelBtn);
  // A removal or a block is not undone by a stray Enter: the cancelling button is the default.
  setDefaultButton(_cancelBtn);
  present();
}

QString ConfirmDialog::text() const {
  return _body->text();
}

QRect ConfirmDialog::_cardRect() const {
  // The card is at most 400 wide with 16 px each side. In a 360-wide window w = 328; in a 600-wide
  // one, w = 400. A window under 32 wide gives 0.
  const int w = std::max(0, std::min(kCardWidth, width() - 32));
  // The height follows the layout at that width, capped at the window height less 16.
  const int h = std::min(_card->layout()->heightForWidth(w), height() - 16);
  return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void ConfirmDialog::place() {
  _card->setGeometry(_cardRect());
  update();
}

void ConfirmDialog::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Deletion follows every close, so a dialog is never reopened.
  deleteLater();
}

void ConfirmDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Paints the backdrop over the whole window and the card behind its child widgets.
  paintDialogCard(&p, rect(), _card->geometry());
}
