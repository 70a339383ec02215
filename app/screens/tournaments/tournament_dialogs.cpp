/*
 * Two lobby dialogs for the tournament screens. TournamentCodeDialog takes a code, turning what is
 * typed into capitals; its search button closes it and emits searched with the trimmed text.
 * TournamentWonDialog shows the won tournament's name and any prize, and closes on its one button
 * or on Escape. Both build their whole content before present() is called.
 */
#include "screens/tournaments/tournament_dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "elements/outside_text.h"
#include "models/tournament.h"
#include "theme.h"

TournamentCodeDialog::TournamentCodeDialog(QWidget* host) : LobbyDialog(QStringLiteral("انضمّ بكود"), host) {
  setObjectName(QStringLiteral("tournamentCodeDialog"));
  _code = field(QStringLiteral("tournamentCode"), 16, false, this);
  _code->setPlaceholderText(QStringLiteral("ABC123"));
  _code->setFont(cairoFont(18, 800, 2));
  _code->setAlignment(Qt::AlignCenter);
  body()->addWidget(_code);
  // Codes are capitals; what is typed turns into them at once, the cursor staying where it was.
  connect(_code, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString upper = text.toUpper();
    // Returning when nothing changed avoids setText, which moves the cursor to the end. That is
    // why the position is saved and put back below.
    if (upper == text) return;
    const int at = _code->cursorPosition();
    _code->setText(upper);
    _code->setCursorPosition(at);
  });
  _search = actionButton(QStringLiteral("بحث"), QStringLiteral("tournamentCodeSearch"), true);
  addActions(actionButton(QStringLiteral("إلغاء"), QStringLiteral("tournamentCodeCancel"), false), _search);
  connect(_search, &QPushButton::clicked, this, &TournamentCodeDialog::confirm);
  present();
  // Focus is set after present(), so the field holds it once the dialog is shown.
  _code->setFocus(Qt::OtherFocusReason);
}

void TournamentCodeDialog::confirm() {
  // Trimmed but not checked: an empty code is emitted as it is.
  const QString code = _code->text().trimmed();
  // Closed first, so the dialog is already gone when the handlers of searched run.
  close();
  emit searched(code);
}

TournamentWonDialog::TournamentWonDialog(const QString& name, qint64 prizeBaraa, qint64 prizeOud,
                                         QWidget* host)
    : LobbyDialog(QStringLiteral("🏆 بطل البطولة!"), host),
      // The name is cut on its own so that the prize line always follows it.
      _text(message(outside_text::cleaned(name, outside_text::kLineChars), prizeBaraa, prizeOud)) {
  setObjectName(QStringLiteral("tournamentWonDialog"));
  auto* label = new OutsideLabel(OutsideLabel::Fit::Wrap, this);
  label->setObjectName(QStringLiteral("tournamentWonText"));
  label->setOutsideText(_text, outside_text::kParagraphChars);
  label->setFont(cairoFont(16, 700));
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color:#F4E9D0;background:transparent;"));
  body()->addWidget(label);
  addActions(nullptr, actionButton(QStringLiteral("رائع"), QStringLiteral("tournamentWonOk"), true));
  // Escape closes it as the button does.
  setCancelButton(defaultButton());
  connect(defaultButton(), &QAbstractButton::clicked, this, [this] { close(); });
  present();
}

QString TournamentWonDialog::message(const QString& name, qint64 prizeBaraa, qint64 prizeOud) {
  // An empty name falls back to "البطولة". With a prize the text has two lines, the second being
  // "الجائزة: " and reward()'s text.
  const QString shown = name.isEmpty() ? QStringLiteral("البطولة") : name;
  QString text = QStringLiteral("فزت ببطولة «") + shown + QStringLiteral("»");
  const QString prize = tournament_text::reward(prizeBaraa, prizeOud);
  // There is no prize line when reward() returns an empty string.
  if (!prize.isEmpty()) text += QStringLiteral("\nالجائزة: ") + prize;
  return text;
}
