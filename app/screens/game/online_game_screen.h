#pragma once
// The game screen in online mode: one game, or a series of rounds, against a remote player through the
// game server. Taps play the local player's turns exactly as in local play and each completed turn goes
// to the server; the opponent's moves, round results, timeouts and the end arrive as server messages.
// The server referees: a move that does not fit the local position is never played, the screen asks for
// the server's position instead. Around the board: avatars, the series bar with the move countdown,
// chat, reactions, gifts, voice chat, the friend badge, the room banner, and banners while either
// connection is away.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <optional>

#include "game_screen.h"
#include "online_fx/chat_msg.h"
#include "online_fx/oud_gift_dialog.h"
#include "resign_dialog.h"
#include "screens/friends/confirm_dialog.h"
#include "services/app_session.h"

class ChatSheet;
class QPushButton;
class FlightLayer;
class FloatBubble;
class FriendBadge;
class GiftBar;
class GiftBurst;
class Messenger;
class OnlineService;
class ReactionBar;
class RoomBanner;
class SeriesBar;
class StatusBanner;
class VoiceService;
struct GiftItem;

class OnlineGameScreen : public GameScreen {
  Q_OBJECT
 public:
  // `session` gives the identity, the profile mirror (friends) and the connection; null is the program's
  // session. `env` replaces the sound service and the notification inbox in tests and pictures.
  explicit OnlineGameScreen(GameConfig config, AppSession* session = nullptr, GameScreenEnv env = {},
                            QWidget* parent = nullptr);
  ~OnlineGameScreen() override;

  bool onlineEnded() const { return _onlineEnded; }
  int round() const { return _round; }
  int myScore() const { return _myScore; }
  int opponentScore() const { return _opponentScore; }
  std::optional<int> secondsLeft() const { return _secondsLeft; }
  // The countdown holds still while the opponent's connection is away.
  bool countdownRunning() const { return _countdown.isActive(); }
  // The board waits for the server's position after a move that did not fit it.
  bool awaitingState() const { return _awaitingState; }
  bool opponentAway() const { return _awaySeconds.has_value(); }
  int unreadChat() const { return _unreadChat; }
  const QList<ChatMsg>& chatMessages() const { return _chat; }
  bool friendRequestSent() const { return _friendRequestSent; }
  bool reactionsOpen() const { return _showReactions; }
  bool giftsOpen() const { return _showGifts; }
  // Gifts fly at this size; reactions smaller.
  static constexpr double kGiftSize = 64;

  SeriesBar* seriesBar() const { return _series; }
  FloatBubble* floatBubble() const { return _float; }
  // Null unless the game is in a known room style.
  RoomBanner* roomBanner() const { return _roomBanner; }
  StatusBanner* statusBanner() const { return _status; }
  FriendBadge* friendBadge() const { return _friendBadge; }
  // Beside the friend badge: blocks the opponent after a question; disabled once blocked.
  QPushButton* blockButton() const { return _blockButton; }
  ConfirmDialog* blockDialog() const { return _blockDialog; }
  void askBlock();
  ControlTile* reactionsTile() const { return _reactionsTile; }
  ControlTile* giftsTile() const { return _giftsTile; }
  ControlTile* chatTile() const { return _chatTile; }
  ControlTile* voiceTile() const { return _voiceTile; }
  // Shown only while voice is on: mutes the opponent here.
  ControlTile* opponentVoiceTile() const { return _opponentVoiceTile; }
  VoiceService* voice() const { return _voice; }
  // Voice was joined by itself: its failures and refusals are not reported until the player taps the
  // microphone.
  bool voiceQuiet() const { return _voiceQuiet; }
  // Whether each game joins voice by itself; absent means yes.
  static inline const QString kVoiceAutoKey = QStringLiteral("voice_auto");
  ReactionBar* reactionBar() const { return _reactionBar; }
  GiftBar* giftBar() const { return _giftBar; }
  // The question of how much oud to give; null while not asked.
  OudGiftDialog* oudGiftDialog() const { return _oudDialog; }
  ChatSheet* chatSheet() const { return _chatSheet; }
  FlightLayer* flightLayer() const { return _flights; }
  GiftBurst* giftBurst() const { return _burst; }
  Messenger* snack() const { return _snack; }
  // The question asked before leaving a running game; null while not asked.
  ResignDialog* resignDialog() const { return _resignDialog; }

  bool inputLocked() const override;
  // Asks the server for the whole position (board, side to move, round, scores, clock) and holds the board
  // until it comes: a screen opened after the game's first messages went by.
  void resync();
  // How long after our line returns the server has to announce the game again.
  static constexpr int kReturnCheckMs = 6000;
  bool checkingReturn() const { return _returnCheck.isActive(); }
  // Before the end: asks whether to resign; after it: leaves.
  void leave() override;

  // One server message, as the connection's stream delivers it.
  void handleMessage(const QJsonObject& message);
  // The floating message bubble at the top of the screen body.
  void floatMessage(const QString& text);

 protected:
  void rebuildExtras() override;
  void afterTap() override;
  void afterFirstFrame() override;
  void onGameOver() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  OnlineService& _online() const;
  void _buildControls();
  void _buildExtras();
  void _placeOverlays();
  void _updateExtras();
  void _updateFriendBadge();
  void _updateStatus();
  void _readScores(const QJsonObject& m);
  void _resetTurnTimer(std::optional<int> from = std::nullopt);
  void _tick();
  void _endOnline(int winner, const QString& reason);
  // The end dialog's "استعراض المباراة": the game closes and the series' replay opens in its place.
  void _openReview();
  void _resignAndLeave();
  void _closeResignDialog();
  void _toggleReactions();
  void _toggleGifts();
  void _buildGiftBar(QLayout* column);
  void _pickGift(const QString& giftId);
  void _pickOudGift();
  void _askOudAmount();
  void _giveOud(qint64 amount);
  void _openChat();
  void _flyEmoji(const QString& emoji, bool mine, double size, std::function<void()> onArrive = {});
  void _showGift(const QString& from, const GiftItem& item);
  void _buildVoiceControls();
  void _updateVoice();
  void _onVoiceChanged();
  void _onVoiceToken(const QJsonObject& m);
  void _tapVoice();
  void _longPressVoice();
  void _voiceNotice(const QString& text);

  // The messages, one handler per type.
  void _onMoveApplied(const QJsonObject& m);
  void _onState(const QJsonObject& m);
  void _onRoundStart(const QJsonObject& m);
  void _onGameOver(const QJsonObject& m);
  void _onGiftReceived(const QJsonObject& m);
  void _onChat(const QJsonObject& m);
  void _onOpponentAway(const QJsonObject& m);
  void _onOpponentBack(const QJsonObject& m);

  // Lives as long as the process in the program; a test may end it first.
  QPointer<AppSession> _session;
  bool _onlineEnded = false;
  bool _resigned = false;
  int _round = 1;
  int _myScore = 0;
  int _opponentScore = 0;
  std::optional<int> _secondsLeft;
  QTimer _countdown;
  bool _awaitingState = false;
  std::optional<int> _awaySeconds;
  QTimer _awayTimer;
  bool _connectionLost = false;
  QTimer _returnCheck;
  bool _showReactions = false;
  bool _showGifts = false;
  QList<ChatMsg> _chat;
  int _unreadChat = 0;
  bool _friendRequestSent = false;

  SeriesBar* _series = nullptr;
  ReactionBar* _reactionBar = nullptr;
  GiftBar* _giftBar = nullptr;
  QPointer<OudGiftDialog> _oudDialog;
  FloatBubble* _float = nullptr;
  RoomBanner* _roomBanner = nullptr;
  StatusBanner* _status = nullptr;
  FriendBadge* _friendBadge = nullptr;
  QPushButton* _blockButton = nullptr;
  QPointer<ConfirmDialog> _blockDialog;
  ControlTile* _reactionsTile = nullptr;
  ControlTile* _giftsTile = nullptr;
  ControlTile* _chatTile = nullptr;
  ControlTile* _voiceTile = nullptr;
  ControlTile* _opponentVoiceTile = nullptr;
  VoiceService* _voice = nullptr;
  bool _voiceQuiet = false;
  ChatSheet* _chatSheet = nullptr;
  FlightLayer* _flights = nullptr;
  GiftBurst* _burst = nullptr;
  Messenger* _snack = nullptr;
  QPointer<ResignDialog> _resignDialog;
};

// The online game screen for `config`, pushed on the outermost navigator above `from`, over every other
// screen. Null when `from` is not inside the app shell.
OnlineGameScreen* openOnlineGameScreen(QWidget* from, const GameConfig& config,
                                       AppSession* session = nullptr);
