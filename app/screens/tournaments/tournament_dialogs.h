#pragma once
// The list's two dialogs: "انضمّ بكود" (an invite code, letters turned to capitals as typed) and the
// champion's "🏆 بطل البطولة!" with the prize won.

#include "screens/lobby/lobby_dialog.h"

class TournamentCodeDialog : public LobbyDialog {
  Q_OBJECT
 public:
  explicit TournamentCodeDialog(QWidget* host);

  QLineEdit* codeField() const { return _code; }
  QPushButton* searchButton() const { return _search; }
  // "بحث": closes and hands over the trimmed text.
  void confirm();

 signals:
  void searched(const QString& code);

 private:
  QLineEdit* _code = nullptr;
  QPushButton* _search = nullptr;
};

class TournamentWonDialog : public LobbyDialog {
  Q_OBJECT
 public:
  // `name` is the tournament's; "البطولة" when empty.
  TournamentWonDialog(const QString& name, qint64 prizeBaraa, qint64 prizeOud, QWidget* host);

  // The dialog's words: "فزت ببطولة «name»", then a line with the prize when there is one.
  static QString message(const QString& name, qint64 prizeBaraa, qint64 prizeOud);
  QString text() const { return _text; }

 private:
  QString _text;
};
