#pragma once
// "تحدٍّ!": a friend challenges the player to a match. "لاحقاً" (and Escape) lets it go; "قبول" answers
// with the challenge's code. The challenger's name is outside text.

#include "elements/overlay_dialog.h"

class QPushButton;

class ChallengeDialog : public OverlayDialog {
  Q_OBJECT
 public:
  // Shown at once over `screen`, covering it.
  ChallengeDialog(const QString& fromName, const QString& code, QWidget* screen);

  QString code() const { return _code; }
  QPushButton* laterButton() const { return _later; }
  QPushButton* acceptButton() const { return _accept; }
  QRect cardRect() const;
  // What the dialog says: the name (or "صديق") and the question.
  static QString text(const QString& fromName);

 signals:
  void accepted(const QString& code);

 protected:
  void place() override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QString _code;
  QWidget* _card = nullptr;
  QPushButton* _later = nullptr;
  QPushButton* _accept = nullptr;
};
