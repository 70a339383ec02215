// The home screen's answers to the server messages that can come at any time: a match found opens the
// online game above every screen, a friend's challenge asks the player.
#include <QTimer>

#include "challenge_dialog.h"
#include "home_screen.h"
#include "models/game_config.h"
#include "models/json_read.h"
#include "navigator.h"
#include "screens/game/online_game_screen.h"
#include "services/app_session.h"

void HomeScreen::handleMessage(const QJsonObject& message) {
  const QString type = message.value(QStringLiteral("type")).toString();
  if (type == u"match_found") {
    _session->takePendingMatch();  // answered here, whether it opens a game or names the open one
    _onMatchFound(message);
  } else if (type == u"challenge")
    _onChallenge(message);
}

void HomeScreen::_onMatchFound(const QJsonObject& message, bool late) {
  // A reconnection re-announces the game already open; that screen picks up the rest itself.
  if (_inGame) return;
  const std::optional<GameConfig> config = GameConfig::fromMatchFound(message, &_session->online());
  if (!config) return;
  // The match answers the question: a challenge still on screen is moot.
  if (_challenge) _challenge->close();
  _inGame = true;
  OnlineGameScreen* game = openOnlineGameScreen(this, *config, _session);
  if (!game) {
    _inGame = false;
    return;
  }
  _game = game;
  if (late) game->resync();
  QPointer<HomeScreen> self(this);
  connect(game, &QObject::destroyed, this, [self] {
    if (!self) return;
    self->_inGame = false;
    // The navigator has dropped the game by now; the gender question waits for the home to be in front.
    QTimer::singleShot(0, self, [self] {
      if (self) self->_maybeAskGender();
    });
  });
}

void HomeScreen::_onChallenge(const QJsonObject& message) {
  const QString code = json_read::text(message, QStringLiteral("code"));
  if (_inGame || code.isEmpty()) return;
  // A newer challenge takes the place of one still unanswered.
  if (_challenge) _challenge->close();
  QWidget* host = this;
  if (Navigator* nav = Navigator::of(this)) host = nav;  // above whatever screen is in front
  auto* dialog = new ChallengeDialog(json_read::text(message, QStringLiteral("fromName")), code, host);
  _challenge = dialog;
  QPointer<HomeScreen> self(this);
  connect(dialog, &ChallengeDialog::accepted, this, [self](const QString& c) {
    if (self) self->_session->online().joinInvite(c);
  });
  connect(dialog, &QObject::destroyed, this, [self] {
    if (self)
      QTimer::singleShot(0, self, [self] {
        if (self) self->_maybeAskGender();
      });
  });
}
