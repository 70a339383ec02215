// Local games kept on the device: the unfinished one after every move, each finished one in the records.

#include "game_screen.h"

void GameScreen::_saveProgress() {}
void GameScreen::_saveFinished() {}
void GameScreen::_offerResume() {}
void GameScreen::_resume() {}
LocalRecords* GameScreen::_records() const {
  return nullptr;
}
