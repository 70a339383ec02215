#include "gender_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "elements/gold_text.h"
#include "theme.h"

namespace {

QPushButton* answerButton(const QString& label, QWidget* parent) {
  auto* b = new QPushButton(label, parent);
  b->setFont(cairoFont(16, 700));
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(44);
  b->setStyleSheet(QStringLiteral(
      "QPushButton { color: #291813; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFE7A6,"
      " stop:1 #C88928); border: 2px solid #F5D58A; border-radius: 14px; padding: 4px 22px; }"
      "QPushButton:pressed { background: #C88928; }"));
  return b;
}

}  // namespace

GenderDialog::GenderDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("genderDialog"));
  setWindowTitle(QStringLiteral("اختر جنسك"));
  setLayoutDirection(Qt::RightToLeft);
  setModal(true);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, argb(TazraPalette::bark));
  setPalette(pal);
  setStyleSheet(QStringLiteral("GenderDialog { border: 2px solid #D6A64A; border-radius: 16px; }"));

  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(24, 20, 24, 20);
  col->setSpacing(12);
  GoldTextStyle title;
  title.fontSize = 22;
  col->addWidget(new GoldText(QStringLiteral("اختر جنسك"), title, this));
  auto* text =
      new QLabel(QStringLiteral("يُختار مرة واحدة ولا يمكن تغييره لاحقاً. يظهر على بطاقتك أثناء اللعب."), this);
  text->setWordWrap(true);
  text->setFont(cairoFont(14));
  text->setAlignment(Qt::AlignCenter);
  QPalette tp = text->palette();
  tp.setColor(QPalette::WindowText, argb(TazraPalette::sand));
  text->setPalette(tp);
  col->addWidget(text);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  auto* male = answerButton(QStringLiteral("ذكر"), this);
  male->setObjectName(QStringLiteral("genderMale"));
  auto* female = answerButton(QStringLiteral("أنثى"), this);
  female->setObjectName(QStringLiteral("genderFemale"));
  row->addWidget(male);
  row->addWidget(female);
  col->addLayout(row);
  connect(male, &QPushButton::clicked, this, [this] { choose(QStringLiteral("male")); });
  connect(female, &QPushButton::clicked, this, [this] { choose(QStringLiteral("female")); });
  setMinimumWidth(340);
}

void GenderDialog::choose(const QString& gender) {
  _answer = gender;
  accept();
}
