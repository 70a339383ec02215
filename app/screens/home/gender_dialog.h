#pragma once
// "اختر جنسك": asked once of a player without a gender. It cannot be dismissed without an answer.

#include <QDialog>

class GenderDialog : public QDialog {
  Q_OBJECT
 public:
  explicit GenderDialog(QWidget* parent = nullptr);

  // "male" or "female" once answered.
  QString answer() const { return _answer; }
  void choose(const QString& gender);

 public slots:
  // Escape and the window's close button leave the question open.
  void reject() override {}

 private:
  QString _answer;
};
