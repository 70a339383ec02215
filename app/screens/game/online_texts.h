#pragma once
// The words of the online game screen: the turn indicator, round and timer notices, the banners of a
// lost connection, and the end dialog's title and text for every way the server ends a game.

#include <QString>

// "دورك" on the local player's turn, else "دور " and the opponent's name (kept in its own direction).
QString onlineTurnText(bool myTurn, const QString& opponentName);
// After "round_over": a drawn round, one the local player won, or one they lost.
QString roundOverText(int roundWinner, int yourPlayer);
// After "move_timeout" for `player`.
QString moveTimeoutText(int player, int yourPlayer);
// The banner while the opponent's connection is away, with the seconds still granted.
QString opponentAwayText(int seconds);
// The banner while this device's own connection is down.
QString connectionLostText();
// "الجولة " + round + "/" + rounds.
QString seriesRoundText(int round, int rounds);

struct OnlineOutcome {
  QString title;
  QString text;
  bool won = false;

  friend bool operator==(const OnlineOutcome&, const OnlineOutcome&) = default;
};

// The end dialog for the server's `winner` and `reason`. `winMessage` is the local controller's account
// of an ordinary win; a series of more than one round adds the series score on a new line.
OnlineOutcome onlineOutcome(int winner, const QString& reason, int yourPlayer, const QString& winMessage,
                            int rounds, int myScore, int opponentScore);
