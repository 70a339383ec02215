/*
 * Builds the online screen's words from plain values and keeps no state. onlineOutcome turns the
 * server's end of a game into a title, a text and a won flag.
 */
#include "online_texts.h"

#include "elements/outside_text.h"

QString onlineTurnText(bool myTurn, const QString& opponentName) {
  if (myTurn) return QStringLiteral("دورك");
  // The opponent's name is isolated so its own direction can't reorder the surrounding text.
  return QStringLiteral("دور ") + outside_text::isolated(opponentName);
}

QString roundOverText(int roundWinner, int yourPlayer) {
  // A winner of 0 is a drawn round, and it is checked before the comparison with yourPlayer.
  if (roundWinner == 0) return QStringLiteral("تعادل الجولة");
  if (roundWinner == yourPlayer) return QStringLiteral("فزت بالجولة 🎉");
  return QStringLiteral("خسرت الجولة");
}

QString moveTimeoutText(int player, int yourPlayer) {
  return player == yourPlayer ? QStringLiteral("⏱ انتهى وقتك!") : QStringLiteral("⏱ انتهى وقت الخصم");
}

QString opponentAwayText(int seconds) {
  return QStringLiteral("انقطع اتصال الخصم — ننتظر عودته") + QStringLiteral(" (") + QString::number(seconds) +
         QStringLiteral(")");
}

QString connectionLostText() {
  return QStringLiteral("انقطع الاتصال — جارٍ إعادة الاتصال…");
}

QString seriesRoundText(int round, int rounds) {
  return QStringLiteral("الجولة ") + QString::number(round) + QStringLiteral("/") + QString::number(rounds);
}

OnlineOutcome onlineOutcome(int winner, const QString& reason, int yourPlayer, const QString& winMessage,
                            int rounds, int myScore, int opponentScore) {
  // The white flag with its emoji presentation selector.
  const QString flag = QStringLiteral("🏳\uFE0F");
  OnlineOutcome out;
  // A winner of 0 never counts as a win, even when yourPlayer is also 0.
  out.won = winner != 0 && winner == yourPlayer;
  // A "draw" reason or a zero winner takes priority over every other reason and forces won to
  // false.
  if (reason == u"draw" || winner == 0) {
    out.won = false;
    out.title = QStringLiteral("🤝 تعادل");
    out.text = QStringLiteral("مباراة متكافئة لم تُحسَم — تعادلتما!");
  } else if (reason == u"resign") {
    out.title = out.won ? QStringLiteral("🏆 انسحب الخصم") : flag + QStringLiteral(" انسحبت");
    out.text = out.won ? QStringLiteral("فُزت بانسحاب الخصم") : QStringLiteral("غادرت المباراة");
  } else if (reason == u"left" || reason == u"disconnect") {
    out.title = out.won ? QStringLiteral("🏆 غادر الخصم") : flag + QStringLiteral(" انتهت");
    out.text = out.won ? QStringLiteral("فُزت — غادر خصمك") : QStringLiteral("انتهت المباراة");
  } else {
    out.title = out.won ? QStringLiteral("🏆 فُزت!") : QStringLiteral("🙁 خسرت");
    // Only an ordinary win shows the caller's winMessage.
    out.text = out.won ? winMessage : QStringLiteral("حظًّا أوفر في المرة القادمة");
  }
  // The local score comes first: rounds 3, myScore 2 and opponentScore 1 append a new line ending
  // in "2 - 1". A single round adds nothing.
  if (rounds > 1)
    out.text += QStringLiteral("\nنتيجة السلسلة: ") + QString::number(myScore) + QStringLiteral(" - ") +
                QString::number(opponentScore);
  return out;
}
