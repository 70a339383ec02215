/*
 * Builds the one-time gender question as a card of title, note and two equal answer buttons, drawn
 * over the screen. The buttons go through choose, which takes only the two known values, keeps the
 * answer and closes. However the dialog closes, closeEvent emits finished and then schedules its
 * own deletion. place fits the card with cardRect at the current size, and paintEvent draws the
 * veil and card frame around the card's geometry.
 */
#include "gender_dialog.h"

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

constexpr int kCardWidth = 380;
constexpr int kPad = 22;
constexpr int kButtonHeight = 44;

// Both answers share this look. The object name lets tests find each button.
QPushButton* answerButton(const QString& label, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(label, parent);
  b->setObjectName(name);
  b->setFont(cairoFont(16, 800));
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(kButtonHeight);
  // Two equal answers: neither is the cancelling one, so both are filled.
  b->setStyleSheet(dialogButtonStyle(true));
  return b;
}

}  // namespace

GenderDialog::GenderDialog(QWidget* screen) : OverlayDialog(screen) {
  setObjectName(QStringLiteral("genderDialog"));

  _card = new QWidget(this);
  _card->setObjectName(QStringLiteral("genderCard"));
  auto* col = new QVBoxLayout(_card);
  col->setContentsMargins(kPad, kPad, kPad, kPad);
  col->setSpacing(12);
  GoldTextStyle title;
  title.fontSize = 24;
  title.weight = 900;
  col->addWidget(new GoldText(QStringLiteral("اختر جنسك"), title, _card));
  auto* text = new QLabel(
      QStringLiteral("يُختار مرة واحدة ولا يمكن تغييره لاحقاً. يظهر على بطاقتك أثناء اللعب."), _card);
  text->setObjectName(QStringLiteral("genderText"));
  text->setWordWrap(true);
  text->setFont(cairoFont(15, 600));
  text->setAlignment(Qt::AlignCenter);
  text->setStyleSheet(QStringLiteral("color:#F4E9D0;background:transparent;"));
  col->addWidget(text);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 10, 0, 0);
  row->setSpacing(12);
  _male = answerButton(QStringLiteral("ذكر"), QStringLiteral("genderMale"), _card);
  _female = answerButton(QStringLiteral("أنثى"), QStringLiteral("genderFemale"), _card);
  row->addWidget(_male, 1);
  row->addWidget(_female, 1);
  col->addLayout(row);
  connect(_male, &QPushButton::clicked, this, [this] { choose(QStringLiteral("male")); });
  connect(_female, &QPushButton::clicked, this, [this] { choose(QStringLiteral("female")); });

  // No cancelling button: Escape leaves the question open.
  setDefaultButton(_male);
  // Shown at once, as the header promises; the buttons already exist by then.
  present();
}

void GenderDialog::choose(const QString& gender) {
  // Any other value is ignored and leaves the question open.
  if (gender != u"male" && gender != u"female") return;
  _answer = gender;
  close();
}

QRect GenderDialog::cardRect() const {
  // At most 380 wide, with 16 pixels kept free on each side, and never negative. A dialog 300 wide
  // gives a card 268 wide.
  const int w = std::max(0, std::min(kCardWidth, width() - 32));
  // The layout's height for that width, capped at the dialog's height minus 16, then centred.
  const int h = std::min(_card->layout()->heightForWidth(w), height() - 16);
  return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void GenderDialog::place() {
  _card->setGeometry(cardRect());
  // Repaints, because the frame painted behind the card follows its geometry.
  update();
}

void GenderDialog::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Emitted before the deferred deletion, so a listener can still read answer().
  emit finished();
  deleteLater();
}

void GenderDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintDialogCard(&p, rect(), _card->geometry());
}
