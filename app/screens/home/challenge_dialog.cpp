#include "challenge_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "elements/gold_text.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "theme.h"

namespace {

constexpr int kCardWidth = 400;
constexpr int kPad = 22;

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

QString ChallengeDialog::text(const QString& fromName) {
  const QString name = fromName.trimmed().isEmpty() ? QStringLiteral("صديق") : fromName;
  return outside_text::isolated(name) + QStringLiteral(" يتحدّاك لمباراة. هل تقبل؟");
}

ChallengeDialog::ChallengeDialog(const QString& fromName, const QString& code, QWidget* screen)
    : OverlayDialog(screen), _code(code) {
  setObjectName(QStringLiteral("challengeDialog"));
  _card = new QWidget(this);
  auto* col = new QVBoxLayout(_card);
  col->setContentsMargins(kPad, kPad, kPad, kPad);
  col->setSpacing(12);
  GoldTextStyle title;
  title.fontSize = 24;
  title.weight = 900;
  col->addWidget(new GoldText(QStringLiteral("تحدٍّ!"), title, _card));
  // Plain text: the name comes cleaned and isolated, the rest is ours.
  auto* body = new QLabel(_card);
  body->setObjectName(QStringLiteral("challengeText"));
  body->setTextFormat(Qt::PlainText);
  body->setWordWrap(true);
  body->setFont(cairoFont(15, 600));
  body->setAlignment(Qt::AlignCenter);
  body->setStyleSheet(QStringLiteral("color:#F4E9D0;background:transparent;"));
  body->setText(text(fromName));
  col->addWidget(body);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 10, 0, 0);
  row->setSpacing(12);
  // The cancelling button first: on the right in Arabic.
  _later = button(QStringLiteral("لاحقاً"), QStringLiteral("challengeLater"), false, _card);
  _accept = button(QStringLiteral("قبول"), QStringLiteral("challengeAccept"), true, _card);
  row->addWidget(_later, 1);
  row->addWidget(_accept, 1);
  col->addLayout(row);
  connect(_later, &QPushButton::clicked, this, [this] { close(); });
  connect(_accept, &QPushButton::clicked, this, [this] {
    const QString c = _code;
    close();
    emit accepted(c);
  });
  setCancelButton(_later);
  setDefaultButton(_accept);
  present();
}

QRect ChallengeDialog::cardRect() const {
  const int w = std::max(0, std::min(kCardWidth, width() - 32));
  const int h = std::min(_card->layout()->heightForWidth(w), height() - 16);
  return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void ChallengeDialog::place() {
  _card->setGeometry(cardRect());
  update();
}

void ChallengeDialog::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  deleteLater();
}

void ChallengeDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintDialogCard(&p, rect(), _card->geometry());
}
