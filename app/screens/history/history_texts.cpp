/*
 * Turns a game record's raw fields into short Arabic display strings: mode and level keys, a start
 * time, a winner index with player ids and names, and two scores. Each function is a standalone
 * mapping with no shared state. ltr wraps text in Unicode directional isolates and is reused by
 * dateText and by other screens.
 */
#include "screens/history/history_texts.h"

#include "elements/outside_text.h"

namespace history_texts {

QString ltr(const QString& text) {
  // U+2066 is the Unicode left-to-right isolate and U+2069 pops it, so the wrapped digits keep
  // their order without reordering the Arabic text around them.
  return QChar(0x2066) + text + QChar(0x2069);
}

QString modeText(const QString& mode, const QString& level) {
  if (mode == QLatin1String("computer")) {
    // An unknown or empty level yields an empty strength, which drops the parentheses below.
    const QString strength = level == QLatin1String("easy")     ? QStringLiteral("عادي")
                             : level == QLatin1String("medium") ? QStringLiteral("متوسط")
                             : level == QLatin1String("hard")   ? QStringLiteral("قوي")
                                                                : QString();
    return strength.isEmpty() ? QStringLiteral("ضد الكمبيوتر")
                              : QStringLiteral("ضد الكمبيوتر (") + strength + QLatin1Char(')');
  }
  if (mode == QLatin1String("local")) return QStringLiteral("لاعبان على جهاز");
  if (mode == QLatin1String("friendly")) return QStringLiteral("مباراة ودّية");
  if (mode == QLatin1String("ranked")) return QStringLiteral("مباراة مصنّفة");
  if (mode == QLatin1String("room")) return QStringLiteral("غرفة خاصة");
  if (mode == QLatin1String("tournament")) return QStringLiteral("مباراة بطولة");
  // Any other mode key is shown as given, after outside_text::cleaned limits it to kNameChars.
  return outside_text::cleaned(mode, outside_text::kNameChars);
}

QString dateText(const QDateTime& when) {
  if (!when.isValid()) return QString();
  return ltr(when.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")));
}

QString resultText(int winner, const QString& player1Id, const QString& player2Id, const QString& me,
                   const QString& player1, const QString& player2) {
  // Any winner other than 1 or 2 is not a win: 0 is a draw, and any other value (for example -1)
  // is an unfinished series.
  if (winner != 1 && winner != 2) return winner == 0 ? QStringLiteral("تعادل") : QStringLiteral("لم تكتمل");
  // mine is 1 or 2 when me matches that player's id, else 0. An empty me is tested first so it
  // never matches an empty id. Example: me equal to player2Id with winner 1 gives mine 2, and a
  // loss.
  const int mine = me.isEmpty() ? 0 : me == player1Id ? 1 : me == player2Id ? 2 : 0;
  if (mine) return winner == mine ? QStringLiteral("فوز") : QStringLiteral("خسارة");
  // With no side of our own the winner is named instead, isolated so a Latin or mixed name cannot
  // disturb the Arabic line.
  return QStringLiteral("فاز ") + outside_text::isolated(winner == 1 ? player1 : player2);
}

QString scoreText(int score1, int score2) {
  // A right-to-left mark first: player 1's score at the right, under player 1's name.
  return QChar(0x200F) + QString::number(score1) + QStringLiteral(" - ") + QString::number(score2);
}

}  // namespace history_texts
