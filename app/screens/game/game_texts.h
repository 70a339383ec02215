#pragma once
// The words of the local game screen: the names of the two sides, the turn indicator and the end dialog's
// title and text for each way a local game can end.

#include <QString>

#include "game_controller.h"
#include "models/game_config.h"

// The name shown on player `player`'s bar in a local game.
QString localPlayerName(GameMode mode, int player);

// The turn indicator's text in a local game that is still running.
QString localTurnText(GameMode mode, int currentPlayer, bool aiThinking);
// What the turn indicator says once a local game is over: its result, the end dialog's title without the
// emoji ("فُزت!", "فاز الكمبيوتر", "فازت البعرات", "فاز العيدان", "تعادل").
QString localResultText(GameMode mode, const GameController& controller);

struct GameOutcome {
  QString title;
  QString text;
  bool winSound = false;  // the jingle plays for every result except the computer beating the player

  friend bool operator==(const GameOutcome&, const GameOutcome&) = default;
};

// The end dialog of a local game that is over (a draw, or a win of `controller.winner`).
GameOutcome localOutcome(GameMode mode, const GameController& controller);

// The computer's strength as its bar shows it during play: the strength chooser's name and icon.
struct LevelLabel {
  QString text;  // "المستوى: قوي"
  QString icon;  // material icon name
};
LevelLabel localLevelLabel(AiLevel level);

// The line shown when the player taps a piece that may not move because another must capture.
QString mustCaptureText();
// The line shown while a hint is on the board.
QString hintText();
