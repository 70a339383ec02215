#include "game_texts.h"

QString localPlayerName(GameMode mode, int player) {
  if (mode == GameMode::humanVsComputer)
    return player == 1 ? QStringLiteral("أنت") : QStringLiteral("الكمبيوتر");
  return player == 1 ? QStringLiteral("البعرات") : QStringLiteral("العيدان");
}

QString localTurnText(GameMode mode, int currentPlayer, bool aiThinking) {
  if (aiThinking) return QStringLiteral("الكمبيوتر يفكّر…");
  if (mode == GameMode::humanVsComputer)
    return currentPlayer == 2 ? QStringLiteral("دور الكمبيوتر") : QStringLiteral("دورك");
  return currentPlayer == 1 ? QStringLiteral("دور البعرات") : QStringLiteral("دور العيدان");
}

GameOutcome localOutcome(GameMode mode, const GameController& controller) {
  if (controller.isDraw || controller.winner == 0)
    return {QStringLiteral("🤝 تعادل"), QStringLiteral("مباراة متكافئة لم تُحسَم — تعادلتما!"), false};
  const int winner = controller.winner;
  if (mode == GameMode::humanVsComputer) {
    if (winner == 2)
      return {QStringLiteral("🙁 ") + QStringLiteral("فاز الكمبيوتر"),
              QStringLiteral("حظًّا أوفر في المرة القادمة"), false};
    return {QStringLiteral("🏆 ") + QStringLiteral("فُزت!"), controller.winMessage(), true};
  }
  const QString who = winner == 1 ? QStringLiteral("فازت البعرات") : QStringLiteral("فاز العيدان");
  return {QStringLiteral("🏆 ") + who, controller.winMessage(), true};
}
