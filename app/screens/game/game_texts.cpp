/*
 * Maps the game mode, side numbers and results to the fixed Arabic strings of the local game
 * screen. Against the computer, side 1 is the player and side 2 the computer; in two-player games
 * each side has its own name. localOutcome builds the end dialog's title from localResultText,
 * adding an emoji and a second line, and the level label pairs text with an icon name.
 */
#include "game_texts.h"

QString localPlayerName(GameMode mode, int player) {
  if (mode == GameMode::humanVsComputer)
    return player == 1 ? QStringLiteral("أنت") : QStringLiteral("الكمبيوتر");
  return player == 1 ? QStringLiteral("البعرات") : QStringLiteral("العيدان");
}

QString localTurnText(GameMode mode, int currentPlayer, bool aiThinking) {
  // While the computer is thinking, that text is shown whatever the mode or side.
  if (aiThinking) return QStringLiteral("الكمبيوتر يفكّر…");
  if (mode == GameMode::humanVsComputer)
    return currentPlayer == 2 ? QStringLiteral("دور الكمبيوتر") : QStringLiteral("دورك");
  return currentPlayer == 1 ? QStringLiteral("دور البعرات") : QStringLiteral("دور العيدان");
}

QString localResultText(GameMode mode, const GameController& controller) {
  // A draw is recognised by the draw flag or by a winner of 0.
  if (controller.isDraw || controller.winner == 0) return QStringLiteral("تعادل");
  if (mode == GameMode::humanVsComputer)
    return controller.winner == 2 ? QStringLiteral("فاز الكمبيوتر") : QStringLiteral("فُزت!");
  return controller.winner == 1 ? QStringLiteral("فازت البعرات") : QStringLiteral("فاز العيدان");
}

GameOutcome localOutcome(GameMode mode, const GameController& controller) {
  const QString result = localResultText(mode, controller);
  // Losing to the computer is the second case that sets winSound false; every other win sets it
  // true.
  if (controller.isDraw || controller.winner == 0)
    return {QStringLiteral("🤝 ") + result, QStringLiteral("مباراة متكافئة لم تُحسَم — تعادلتما!"), false};
  if (mode == GameMode::humanVsComputer && controller.winner == 2)
    return {QStringLiteral("🙁 ") + result, QStringLiteral("حظًّا أوفر في المرة القادمة"), false};
  // Any win not by the computer takes the controller's own win message as its second line.
  return {QStringLiteral("🏆 ") + result, controller.winMessage(), true};
}

LevelLabel localLevelLabel(AiLevel level) {
  switch (level) {
    case AiLevel::easy:
      return {QStringLiteral("المستوى: عادي"), QStringLiteral("sentiment_satisfied_alt")};
    case AiLevel::medium:
      return {QStringLiteral("المستوى: متوسط"), QStringLiteral("bolt")};
    case AiLevel::hard:
      break;
  }
  return {QStringLiteral("المستوى: قوي"), QStringLiteral("local_fire_department")};
}

QString mustCaptureText() {
  return QStringLiteral("الأكل إجباري: العب بإحدى القطع المحدَّدة");
}

QString hintText() {
  return QStringLiteral("تلميح: أفضل حركة لك مبيَّنة على الرقعة");
}
