#pragma once
// The short texts the history and the replay share: what kind of game it was, when, and how it ended.

#include <QDateTime>
#include <QString>

namespace history_texts {

// "ودّية", "مصنّفة", "ضد الكمبيوتر (قوي)", ...; the mode word itself for one we do not know.
QString modeText(const QString& mode, const QString& level = QString());
// The local date and time, digits kept left to right: "2026/12/15 07:30".
QString dateText(const QDateTime& when);
// The series result seen by the player of public id `me`: "فوز", "خسارة" or "تعادل"; by nobody in
// particular (a local game, a game of others): "فاز <name>" / "تعادل", the name isolated.
QString resultText(int winner, const QString& player1Id, const QString& player2Id, const QString& me,
                   const QString& player1, const QString& player2);
// "2 - 1" read right to left: player 1's score at the right, as player 1's name stands first.
QString scoreText(int score1, int score2);
// Numbers and Latin letters kept in their own order inside an Arabic line.
QString ltr(const QString& text);

}  // namespace history_texts
