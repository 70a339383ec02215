/*
 * Builds the online game screen on top of the local GameScreen. The constructor creates the
 * avatars, the friend badge, the extras column, the control tiles, the overlays and the voice
 * controls, then wires up the connection's messages and state, the profile's changes and three
 * timers. Completed local turns go to the server through controller().onTurnComplete, and server
 * messages arrive in handleMessage. The flag _onlineEnded is set by _endOnline or _resignAndLeave;
 * once set, it stops the clocks, locks input, keeps the reactions bar from opening and turns
 * leave() into a plain exit. _placeOverlays places the status banner, bubble and room banner by
 * hand over the board, so it must run again after any change in size, text or extras.
 */
#include "online_game_screen.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "elements/outside_text.h"
#include "elements/player_avatar.h"
#include "end_dialog.h"
#include "framed_board.h"
#include "friend_badge.h"
#include "game_controls.h"
#include "messenger.h"
#include "navigator.h"
#include "online_fx/chat_sheet.h"
#include "online_fx/flight_layer.h"
#include "online_fx/gift_bar.h"
#include "online_fx/gift_burst.h"
#include "online_fx/oud_gift_dialog.h"
#include "online_fx/reaction_bar.h"
#include "online_overlays.h"
#include "online_texts.h"
#include "player_bar.h"
#include "resign_dialog.h"
#include "screens/friends/friend_rows.h"
#include "screens/friends/friends_screen.h"
#include "screens/history/replay_screen.h"
#include "series_bar.h"
#include "services/app_session.h"
#include "services/recent_opponents.h"
#include "services/sound_service.h"
#include "services/voice_service.h"
#include "theme.h"
#include "turn_indicator.h"

namespace {
// kAvatarRadius is the size given to both player avatars; kReactionSize is the flight size of
// reactions, smaller than kGiftSize (64).
constexpr double kAvatarRadius = 14;
constexpr double kReactionSize = 46;

// The session's identity, as the base screen reads it.
GameScreenEnv withSession(GameScreenEnv env, AppSession* session) {
  // Fills in only what the caller left empty, so a test's env keeps its own identity and inbox.
  // The lambda reads the session on each call, so a later identity change is seen without
  // rebuilding the env.
  if (!env.identity)
    env.identity = [session]() -> std::optional<Identity> {
      if (const Identity* id = session->identity()) return *id;
      return std::nullopt;
    };
  if (!env.notifications) env.notifications = &session->notifications();
  return env;
}
}  // namespace

// The null check on session is repeated because the base class is built before _session, so
// withSession cannot read the member.
OnlineGameScreen::OnlineGameScreen(GameConfig cfg, AppSession* session, GameScreenEnv env, QWidget* parent)
    : GameScreen(std::move(cfg), withSession(std::move(env), session ? session : &AppSession::instance()),
                 parent),
      _session(session ? session : &AppSession::instance()) {
  setObjectName(QStringLiteral("onlineGameScreen"));
  // Both timers fire once a second: _countdown drives _tick for the move clock, and _awayTimer
  // counts down the opponent's grace seconds.
  _countdown.setInterval(1000);
  connect(&_countdown, &QTimer::timeout, this, &OnlineGameScreen::_tick);
  _awayTimer.setInterval(1000);
  connect(&_awayTimer, &QTimer::timeout, this, [this] {
    // Counts 3 → 2 → 1 → 0 and then stops itself, or stops as soon as the away count is cleared;
    // each new value is shown in the status banner.
    if (_awaySeconds && *_awaySeconds > 0) *_awaySeconds -= 1;
    if (!_awaySeconds || *_awaySeconds == 0) _awayTimer.stop();
    _updateStatus();
  });

  // Each completed turn goes to the server, which referees it.
  controller().onTurnComplete = [this](const Move& move) { _online().sendMove(move); };

  // A missing identity yields a default Identity, so the avatar gets an empty picture rather than
  // none.
  const Identity me = identity().value_or(Identity{});
  bottomBar()->setLeadingWidget(new PlayerAvatar(me.avatar.value_or(QString()), kAvatarRadius, me.frame));
  topBar()->setLeadingWidget(new PlayerAvatar(config().opponentAvatar.value_or(QString()), kAvatarRadius,
                                              config().opponentFrame.value_or(QString())));
  // The friend badge and the block button share one zero-margin row, which is set as the top bar's
  // badge widget.
  auto* badges = new QWidget;
  auto* badgeRow = new QHBoxLayout(badges);
  badgeRow->setContentsMargins(0, 0, 0, 0);
  badgeRow->setSpacing(2);
  _friendBadge = new FriendBadge(badges);
  _blockButton = friend_rows::iconButton(QStringLiteral("block"), QStringLiteral("حظر"),
                                         QStringLiteral("gameBlockButton"), 0xFFCDBE9E, badges);
  _blockButton->setFixedSize(28, 28);
  _blockButton->setFont(iconFont(18));
  connect(_blockButton, &QPushButton::clicked, this, &OnlineGameScreen::askBlock);
  badgeRow->addWidget(_friendBadge);
  badgeRow->addWidget(_blockButton);
  topBar()->setBadgeWidget(badges);
  connect(_friendBadge, &FriendBadge::clicked, this, [this] {
    // Only the add look sends a request, and only when the opponent has a public id. The sent flag
    // then gives the badge its sent look, so a second tap returns here without sending.
    if (_friendBadge->look() != FriendBadge::Look::add || !config().opponentPublicId) return;
    _online().friendRequest(*config().opponentPublicId);
    _friendRequestSent = true;
    _updateFriendBadge();
    _snack->showNotice(QStringLiteral("أُرسل طلب صداقة إلى ") + outside_text::isolated(config().opponentName),
                       2000);
  });

  // _buildExtras reaches _placeOverlays before _float exists, and the null check on _float makes
  // that call do nothing. Likewise _updateExtras runs before the control tiles exist, hence its
  // null checks on them.
  _buildExtras();
  _buildControls();
  _status = new StatusBanner(this);
  // The room banner exists only when the config names a room that roomStyleOf knows; otherwise
  // _roomBanner stays null.
  if (config().room)
    if (const auto style = roomStyleOf(*config().room)) {
      _roomBanner = new RoomBanner(*style, RoomBanner::nameFor(*config().room), this);
      _roomBanner->start();
    }
  _float = new FloatBubble(this);
  _chatSheet = new ChatSheet(this);
  // Our own line goes into the local list, marked as ours, as soon as it is sent.
  connect(_chatSheet, &ChatSheet::sendRequested, this, [this](const QString& text) {
    _online().sendChat(text);
    _chat.append({QStringLiteral("أنت"), text, true});
    _chatSheet->setMessages(_chat);
  });
  _flights = new FlightLayer(this);
  _burst = new GiftBurst(this);
  // The friend-badge handler above uses _snack; this works because clicks only arrive after the
  // constructor has finished.
  _snack = new Messenger(this);

  OnlineService& online = _online();
  connect(&online, &OnlineService::messages, this, &OnlineGameScreen::handleMessage);
  // After our line comes back the server announces the game again at once; when it does not, the game
  // ended while we were away (the grace period ran out) and waiting longer would hang the screen.
  _returnCheck.setSingleShot(true);
  _returnCheck.setInterval(kReturnCheckMs);
  connect(&_returnCheck, &QTimer::timeout, this, [this] {
    // 3 - yourPlayer names the other of players 1 and 2. For example, with yourPlayer 1 the winner
    // passed is 2, a loss by disconnect.
    if (!_onlineEnded) _endOnline(3 - config().yourPlayer, QStringLiteral("disconnect"));
  });
  connect(&online, &OnlineService::connection, this, [this](ConnState state) {
    // A drop after the game has ended does not count as a lost connection, so no banner and no
    // return check follow.
    if (state == ConnState::disconnected) _connectionLost = !_onlineEnded;
    if (state == ConnState::connected && _connectionLost) {
      _connectionLost = false;
      // Reconnecting arms the single-shot check; after kReturnCheckMs (6000 ms) its timeout ends
      // the game unless it has already ended.
      if (!_onlineEnded) _returnCheck.start();
    }
    _updateStatus();
  });
  // Two handlers on the same signal: changes to friends or blocks refresh the badge, and the oud
  // balance reaches an open gift dialog.
  connect(&_session->profile(), &ProfileState::changed, this, &OnlineGameScreen::_updateFriendBadge);
  connect(&_session->profile(), &ProfileState::changed, this, [this] {
    if (_oudDialog) _oudDialog->setBalance(_session->profile().oud());
  });
  connect(_session.data(), &AppSession::identityRevisionChanged, this, [this] { rebuild(); });

  // Starts the first move's clock at secondsPerMove, or leaves it empty when moves are untimed.
  _resetTurnTimer();
  online.getFriends();
  // The opponent is recorded among recent opponents only when they have a public id.
  if (config().opponentPublicId) RecentOpponents().record(*config().opponentPublicId, config().opponentName);
  _updateFriendBadge();
  rebuild();
  _placeOverlays();
}

OnlineGameScreen::~OnlineGameScreen() {
  // The room is let go in the background; the service says nothing more to this screen.
  disconnect(_voice, nullptr, this, nullptr);
  _voice->dispose();
  // Closing the screen any other way than through leave() still gives the game up.
  if (!_onlineEnded && !_resigned && _session) _online().resign();
}

OnlineService& OnlineGameScreen::_online() const {
  return _session->online();
}

void OnlineGameScreen::_buildExtras() {
  auto* column = new QVBoxLayout(extrasHost());
  column->setContentsMargins(0, 2, 0, 2);
  column->setSpacing(4);
  _series = new SeriesBar(extrasHost());
  // Rounds 1 with secondsPerMove 0 hides the series bar; the extras host then hides too unless one
  // of the bars is open.
  _series->setVisible(config().rounds > 1 || config().secondsPerMove > 0);
  column->addWidget(_series);
  _reactionBar = new ReactionBar(extrasHost());
  _reactionBar->hide();
  column->addWidget(_reactionBar, 0, Qt::AlignHCenter);
  // A picked reaction is sent, flown from our bar to theirs, and the bar closes.
  connect(_reactionBar, &ReactionBar::picked, this, [this](const QString& emoji) {
    _online().sendReaction(emoji);
    _flyEmoji(emoji, true, kReactionSize);
    _showReactions = false;
    _updateExtras();
  });
  _buildGiftBar(column);
  _updateExtras();
}

void OnlineGameScreen::_buildControls() {
  // The tiles are added in this order: reactions, gifts, chat, then the voice tiles.
  _reactionsTile = new ControlTile(QStringLiteral("insert_emoticon"), QStringLiteral("ردود"));
  _reactionsTile->setObjectName(QStringLiteral("reactionsTile"));
  connect(_reactionsTile, &ControlTile::clicked, this, &OnlineGameScreen::_toggleReactions);
  addControl(_reactionsTile);
  _giftsTile = new ControlTile(QStringLiteral("card_giftcard"), QStringLiteral("هدايا"));
  _giftsTile->setObjectName(QStringLiteral("giftsTile"));
  connect(_giftsTile, &ControlTile::clicked, this, &OnlineGameScreen::_toggleGifts);
  addControl(_giftsTile);
  _chatTile = new ControlTile(QStringLiteral("chat"), QStringLiteral("دردشة"));
  _chatTile->setObjectName(QStringLiteral("chatTile"));
  connect(_chatTile, &ControlTile::clicked, this, &OnlineGameScreen::_openChat);
  addControl(_chatTile);
  _buildVoiceControls();
}

void OnlineGameScreen::_updateExtras() {
  _reactionBar->setVisible(_showReactions);
  _giftBar->setVisible(_showGifts);
  if (_reactionsTile) _reactionsTile->setActive(_showReactions);
  if (_giftsTile) _giftsTile->setActive(_showGifts);
  // isVisibleTo asks whether the series bar itself is shown. Plain isVisible would report false
  // while the host is hidden, so a hidden host could never show again.
  extrasHost()->setVisible(_series->isVisibleTo(extrasHost()) || _showReactions || _showGifts);
  // The layout is activated before relayout, so the board area is measured with the host's new
  // height and the overlays are placed on that.
  extrasHost()->layout()->activate();
  relayout();
  _placeOverlays();
}

void OnlineGameScreen::_toggleReactions() {
  // Once the game has ended, the bar can still be closed but not opened.
  if (_onlineEnded && !_showReactions) return;
  _showReactions = !_showReactions;
  // At most one of the two bars is open.
  if (_showReactions) _showGifts = false;
  _updateExtras();
}

void OnlineGameScreen::_openChat() {
  // Opening the chat counts every message as read.
  _unreadChat = 0;
  _chatTile->setBadge(0);
  _chatSheet->setMessages(_chat);
  _chatSheet->open();
}

void OnlineGameScreen::askBlock() {
  const auto& pid = config().opponentPublicId;
  // Does nothing without a non-empty opponent id, or when the opponent is already blocked. Any
  // open question is closed first, so only one is ever shown.
  if (!pid || pid->isEmpty() || _session->profile().isBlocked(*pid)) return;
  if (_blockDialog) _blockDialog->close();
  _blockDialog =
      new ConfirmDialog(QStringLiteral("حظر لاعب"), FriendsScreen::blockQuestion(config().opponentName),
                        QStringLiteral("حظر"), this);
  // The id is copied into the handler, so a confirmation blocks the player who was asked about.
  // With no session or no connection, the confirmation does nothing.
  const QString id = *pid;
  connect(_blockDialog, &ConfirmDialog::confirmed, this, [this, id] {
    if (!_session || !_online().isConnected()) return;
    _online().friendBlock(id);
    _snack->showNotice(QStringLiteral("تمّ الحظر"), 2000);
  });
}

void OnlineGameScreen::_updateFriendBadge() {
  if (!_friendBadge) return;
  const auto& pid = config().opponentPublicId;
  FriendBadge::Look look = FriendBadge::Look::none;
  const auto& friends = _session->profile().friends();
  const bool blocked = pid && _session->profile().isBlocked(*pid);
  // The block button shows only for a non-empty id and is disabled once the opponent is blocked.
  _blockButton->setVisible(pid && !pid->isEmpty());
  _blockButton->setEnabled(!blocked);
  _blockButton->setToolTip(blocked ? QStringLiteral("محظور") : QStringLiteral("حظر"));
  // Looks in priority order: blocked gives none, an existing friend gives friendMark, a non-empty
  // id gives add or sent, and anything else gives none.
  if (blocked)
    look = FriendBadge::Look::none;
  else if (pid &&
           std::any_of(friends.begin(), friends.end(), [&](const Friend& f) { return f.publicId == *pid; }))
    look = FriendBadge::Look::friendMark;
  else if (pid && !pid->isEmpty())
    look = _friendRequestSent ? FriendBadge::Look::sent : FriendBadge::Look::add;
  _friendBadge->setLook(look);
}

void OnlineGameScreen::_updateStatus() {
  if (!_status) return;
  // A lost connection takes precedence over the opponent's away count; after the end, the text is
  // cleared.
  if (_connectionLost && !_onlineEnded)
    _status->setText(connectionLostText());
  else if (_awaySeconds && !_onlineEnded)
    _status->setText(opponentAwayText(*_awaySeconds));
  else
    _status->setText(QString());
  // The banner's text changes its width and the bubble's place, so the overlays are placed again.
  _placeOverlays();
}

bool OnlineGameScreen::inputLocked() const {
  // While the server's position is on its way a tap would be played on a board about to be replaced.
  return _onlineEnded || _awaitingState || GameScreen::inputLocked();
}

void OnlineGameScreen::resync() {
  if (_onlineEnded) return;
  // While _awaitingState is set, inputLocked() keeps the board from taking taps.
  _awaitingState = true;
  _online().getState();
}

void OnlineGameScreen::rebuildExtras() {
  const Identity me = identity().value_or(Identity{});
  const auto label = [](const std::optional<QString>& title) {
    // A missing or empty title gives an empty subtitle.
    return title && !title->isEmpty() ? ProfileState::achievementLabel(*title) : QString();
  };
  bottomBar()->setGender(me.gender);
  bottomBar()->setSubtitle(label(me.title));
  topBar()->setGender(config().opponentGender);
  topBar()->setSubtitle(label(config().opponentTitle));
  // For example, yourPlayer 2 with currentPlayer 2 shows the text for our turn.
  const bool myTurn = controller().state.currentPlayer == config().yourPlayer;
  turnIndicator()->setText(onlineTurnText(myTurn, config().opponentName), false);
  if (_series) _series->setSeries(_round, config().rounds, _myScore, _opponentScore);
  _updateVoice();
}

void OnlineGameScreen::afterTap() {
  // The local turn is over: the opponent's clock starts.
  if (controller().state.currentPlayer != config().yourPlayer && !controller().isOver()) _resetTurnTimer();
}

void OnlineGameScreen::onGameOver() {
  // The round's result is the server's to announce; only the clock stops here.
  _countdown.stop();
  _secondsLeft.reset();
  if (_series) _series->setSecondsLeft(_secondsLeft);
  emit gameOver();
}

// from lets a caller start the clock at a remaining time it was given. For example, from -3 clamps
// to 0 and the clock stays stopped, while no from with secondsPerMove 30 gives 30 and the clock
// runs unless the opponent is away.
void OnlineGameScreen::_resetTurnTimer(std::optional<int> from) {
  _countdown.stop();
  if (config().secondsPerMove <= 0 || controller().isOver() || _onlineEnded) {
    _secondsLeft.reset();
  } else {
    _secondsLeft = std::max(0, from.value_or(config().secondsPerMove));
    // While the opponent is away the clock holds still; it starts again when they are back.
    if (!_awaySeconds && *_secondsLeft > 0) _countdown.start();
  }
  _series->setSecondsLeft(_secondsLeft);
}

void OnlineGameScreen::_tick() {
  // At zero the timer stops with 0 still shown; nothing here ends the turn.
  if (_secondsLeft && *_secondsLeft > 0) *_secondsLeft -= 1;
  if (!_secondsLeft || *_secondsLeft == 0) _countdown.stop();
  _series->setSecondsLeft(_secondsLeft);
}

void OnlineGameScreen::floatMessage(const QString& text) {
  // A closed screen ignores messages; the bubble's size changes, so the overlays are placed again.
  if (isClosed()) return;
  _float->showText(text);
  _placeOverlays();
}

void OnlineGameScreen::_flyEmoji(const QString& emoji, bool mine, double size,
                                 std::function<void()> onArrive) {
  if (emoji.isEmpty() || isClosed()) return;
  const QRect mineBar = bottomBar()->geometry();
  const QRect theirBar = topBar()->geometry();
  // Before the bars have any geometry, the emoji is shown as text in the bubble instead; onArrive
  // still runs at once, so a caller's follow-up is never dropped.
  if (mineBar.isEmpty() || theirBar.isEmpty()) {
    floatMessage(mine ? QStringLiteral("أنت ") + emoji : emoji);
    if (onArrive) onArrive();
    return;
  }
  // Ours fly from the bottom bar to the top bar, theirs the other way.
  const QPointF from = mine ? mineBar.center() : theirBar.center();
  const QPointF to = mine ? theirBar.center() : mineBar.center();
  _flights->fly(emoji, from, to, size, std::move(onArrive));
}

void OnlineGameScreen::_showGift(const QString& from, const GiftItem& item) {
  if (isClosed()) return;
  _burst->showGift(from, item);
}

void OnlineGameScreen::_endOnline(int winner, const QString& reason) {
  // Runs once; a second call returns at the flag. Voice, both clocks and the away banner all stop
  // before the result dialog opens.
  if (_onlineEnded) return;
  _onlineEnded = true;
  _voice->leave();
  _countdown.stop();
  _secondsLeft.reset();
  _series->setSecondsLeft(_secondsLeft);
  _awaySeconds.reset();
  _awayTimer.stop();
  _updateStatus();
  _closeResignDialog();
  // No gift goes to a game that is over.
  if (_oudDialog) _oudDialog->close();
  const OnlineOutcome outcome = onlineOutcome(winner, reason, config().yourPlayer, controller().winMessage(),
                                              config().rounds, _myScore, _opponentScore);
  if (outcome.won) sound().win();
  rebuild();
  showEndDialog(outcome.title, outcome.text, false);
  // The review is offered only for a game with a server id, and only when showEndDialog left a
  // dialog.
  if (config().gameId && endDialog()) {
    endDialog()->offerReview();
    connect(endDialog(), &EndDialog::reviewChosen, this, &OnlineGameScreen::_openReview);
  }
}

void OnlineGameScreen::_openReview() {
  Navigator* nav = Navigator::of(this);
  const QString id = config().gameId.value_or(QString());
  // online is held as a QPointer and id is copied because this screen is gone by the time the
  // navigator builds the replay screen. The end dialog only exists after _endOnline, so leave()
  // exits directly here.
  QPointer<OnlineService> online = _session ? &_session->online() : nullptr;
  if (!nav || id.isEmpty() || !online) return;
  leave();
  nav->push([online, id]() -> QWidget* { return new ReplayScreen(online, id); });
}

void OnlineGameScreen::leave() {
  if (isClosed()) return;
  // After the end, leave() exits directly. In a running game it asks first, and a second call
  // while the question is open does nothing.
  if (_onlineEnded) {
    GameScreen::leave();
    return;
  }
  if (_resignDialog) return;
  _resignDialog = new ResignDialog(this);
  connect(_resignDialog, &ResignDialog::cancelled, this, &OnlineGameScreen::_closeResignDialog);
  connect(_resignDialog, &ResignDialog::resignChosen, this, &OnlineGameScreen::_resignAndLeave);
}

void OnlineGameScreen::_closeResignDialog() {
  if (!_resignDialog) return;
  // The dialog may be inside its own cancelled or resignChosen signal, so deleting it at once
  // would destroy the sender mid-emission; deletion waits for the event loop.
  _resignDialog->hide();
  _resignDialog->deleteLater();
  _resignDialog = nullptr;
}

void OnlineGameScreen::_resignAndLeave() {
  _closeResignDialog();
  // Resign is sent only while the game is still running; either flag then keeps the destructor
  // from sending again.
  if (!_onlineEnded) {
    _online().resign();
    _resigned = true;
  }
  _onlineEnded = true;
  _voice->leave();
  _countdown.stop();
  _awayTimer.stop();
  GameScreen::leave();
}

void OnlineGameScreen::resizeEvent(QResizeEvent* event) {
  GameScreen::resizeEvent(event);
  _placeOverlays();
}

void OnlineGameScreen::_placeOverlays() {
  if (!_float) return;
  // The messages stand over the top of the board, clear of the player bars; the bubble goes under a
  // banner that is showing.
  const QRect board = boardArea()->geometry();
  // The banner's width is at least 260 or its size hint, and at most the board width minus 24. For
  // example, a 600 board with hint 200 gives 260, and a 250 board gives 226.
  const int w = std::min(board.width() - 24, std::max(260, _status->sizeHint().width()));
  _status->setGeometry(board.center().x() - w / 2, board.top() + 10, std::max(w, 0), 40);
  // The bubble sits 58 px below the board top under a visible banner, otherwise 12; the room
  // banner goes 46 px below the bubble's top.
  const int bubbleTop = board.top() + (_status->isVisible() ? 58 : 12);
  _float->placeAt(board.center().x(), bubbleTop, std::max(120, std::min(board.width() - 24, 460)));
  if (_roomBanner) {
    const QSize hint = _roomBanner->sizeHint();
    const int bw = std::min(hint.width(), width() - 24);
    _roomBanner->setGeometry(board.center().x() - bw / 2, bubbleTop + 46, bw, hint.height());
  }
  // Raising in this order fixes the stacking: the overlays first, then the chat sheet, the gift
  // dialog, the end dialog, and the resign dialog on top.
  for (QWidget* overlay :
       {static_cast<QWidget*>(_status), static_cast<QWidget*>(_roomBanner), static_cast<QWidget*>(_float),
        static_cast<QWidget*>(_flights), static_cast<QWidget*>(_burst)})
    if (overlay && overlay->isVisible()) overlay->raise();
  if (_chatSheet && _chatSheet->isOpen()) _chatSheet->raise();
  if (_oudDialog) _oudDialog->raise();
  if (endDialog()) endDialog()->raise();
  if (_resignDialog) _resignDialog->raise();
}

OnlineGameScreen* openOnlineGameScreen(QWidget* from, const GameConfig& config, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  // Above everything: the outermost navigator, past any inner one the caller lives in.
  while (nav)
    if (Navigator* outer = Navigator::of(nav))
      nav = outer;
    else
      break;
  // Null when from has no navigator above it.
  if (!nav) return nullptr;
  OnlineGameScreen* screen = nullptr;
  // The factory stores the new screen in screen, which is then returned.
  nav->push([&]() -> QWidget* { return screen = new OnlineGameScreen(config, session); });
  return screen;
}
