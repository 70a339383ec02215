/*
 * Builds and runs the home screen. Phone size gives a scrolling column of top bar, logo, player
 * card and play buttons over a bottom bar; desktop size gives a side rail and a card row over the
 * play area with live panels. The page is rebuilt whenever a resize switches between the two.
 * Signals from the session's profile, connection, identity and server messages refresh the card,
 * show profile events as notices and open games or challenges. A looping animation drives the
 * pulse of whichever online button or tile exists. _maybeAskGender is tried from many places and
 * asks only when nothing else is in front.
 */
#include "home_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app.h"
#include "challenge_dialog.h"
#include "desktop_play_area.h"
#include "elements/custom_bottom_bar.h"
#include "elements/desert_background.h"
#include "elements/desktop_rail.h"
#include "elements/gold_button.h"
#include "elements/logo_header.h"
#include "elements/player_avatar.h"
#include "elements/player_card.h"
#include "elements/scroll_page.h"
#include "gender_dialog.h"
#include "home_menu.h"
#include "live_panels.h"
#include "messenger.h"
#include "models/game_config.h"
#include "navigator.h"
#include "play_tile.h"
#include "pulse_effect.h"
#include "screens/friends/friends_screen.h"
#include "screens/game/ai_level_screen.h"
#include "screens/game/game_controls.h"
#include "screens/game/game_screen.h"
#include "screens/history/history_screen.h"
#include "screens/lobby/lobby_links.h"
#include "screens/lobby/lobby_screen.h"
#include "screens/notifications/notification_bell.h"
#include "screens/settings/settings_screen.h"
#include "screens/store/store_screen.h"
#include "screens/tournaments/tournaments_screen.h"
#include "screens/update/update_check.h"
#include "services/app_session.h"
#include "theme.h"

namespace {

// How long a profile event's notice stays, in milliseconds.
constexpr int kProfileEventMs = 2000;

const char* playIcon(PlayWay way) {
  switch (way) {
    case PlayWay::online:
      return "public";
    case PlayWay::friend_:
      return "group_add";
    case PlayWay::twoPlayers:
      return "people";
    case PlayWay::computer:
      return "computer";
  }
  return "";
}

QScrollArea* scrolling(QWidget* content) {
  return transparentScrollArea(content);
}

}  // namespace

HomeScreen::HomeScreen(AppSession* session, QWidget* parent)
    : QWidget(parent), _session(session ? session : &AppSession::instance()) {
  setObjectName(QStringLiteral("homeScreen"));
  _pulse.setStartValue(0.0);
  _pulse.setEndValue(1.0);
  _pulse.setDuration(2 * kPulseMs);  // up and back down
  // A loop count of −1 repeats the animation without end.
  _pulse.setLoopCount(-1);
  connect(&_pulse, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { _onPulse(v.toDouble()); });
  _pulse.start();

  _session->start();
  connect(&_session->profile(), &ProfileState::changed, this, [this] {
    _refreshCard();
    // Profile changes also carry events such as rewards, shown as notices by _onProfileChanged.
    _onProfileChanged();
  });
  connect(&_session->online(), &OnlineService::connection, this, [this] { _refreshCard(); });
  connect(_session, &AppSession::identityRevisionChanged, this, [this] {
    _refreshCard();
    _maybeAskGender();
  });
  connect(&_session->online(), &OnlineService::messages, this, &HomeScreen::handleMessage);
  // The layout kind is fixed before the first build. resizeEvent compares against it to decide on
  // a rebuild.
  _desktop = isDesktopLayout(this);
  _build();
}

HomeScreen::~HomeScreen() {
  _pulse.stop();
  // An open gender question is scheduled for deletion along with the screen.
  if (_genderDialog) _genderDialog->deleteLater();
}

QString HomeScreen::playTitle(PlayWay way) {
  switch (way) {
    case PlayWay::online:
      return QStringLiteral("اللعب أونلاين");
    case PlayWay::friend_:
      return QStringLiteral("العب مع صديق");
    case PlayWay::twoPlayers:
      return QStringLiteral("لاعبان على جهاز");
    case PlayWay::computer:
      return QStringLiteral("العب مع الكمبيوتر");
  }
  return {};
}

QString HomeScreen::playSubtitle(PlayWay way) {
  switch (way) {
    case PlayWay::online:
      return QStringLiteral("العب ضد لاعبين حقيقيين");
    case PlayWay::friend_:
      return QStringLiteral("ادعُ صديقاً لمباراة");
    case PlayWay::twoPlayers:
      return QStringLiteral("تحدَّ من بجانبك");
    case PlayWay::computer:
      return QStringLiteral("اختر مستوى الصعوبة");
  }
  return {};
}

bool HomeScreen::isTop() const {
  const Navigator* nav = Navigator::of(this);
  // Without a navigator, being visible counts as on top. With one, the current route must be this
  // screen or contain it.
  if (!nav) return isVisible();
  const QWidget* top = nav->current();
  return top && (top == this || top->isAncestorOf(this));
}

void HomeScreen::play(PlayWay way) {
  switch (way) {
    case PlayWay::twoPlayers:
      openGameScreen(this, GameConfig::twoPlayers());
      break;
    case PlayWay::computer:
      openAiLevelScreen(this);
      break;
    case PlayWay::online:
      openLobbyScreen(this, _session);
      break;
    case PlayWay::friend_:
      onTab(FriendsScreen::kSection);
      break;
  }
}

void HomeScreen::onTab(int index) {
  // Index 0 is home itself. Only 1 to 4 open a section; anything else is ignored.
  if (index <= 0 || index > 4) return;
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  // The tab is highlighted before the section is pushed. _watchRoutes puts home back once every
  // section is closed.
  _selectedTab = index;
  _refreshNav();
  _watchRoutes();
  // Any index in range that is not friends, store or tournaments opens settings.
  if (index == FriendsScreen::kSection)
    nav->push(new FriendsScreen(_session));
  else if (index == StoreScreen::kSection)
    nav->push(new StoreScreen(_session));
  else if (index == TournamentsScreen::kSection)
    nav->push(new TournamentsScreen(_session));
  else
    nav->push(new SettingsScreen);
}

void HomeScreen::_watchRoutes() {
  Navigator* nav = Navigator::of(this);
  // The routes are watched once per screen, however many tabs are tapped.
  if (_watchingRoutes || !nav) return;
  _watchingRoutes = true;
  // A section may replace itself with another; home is highlighted again once none is open.
  connect(nav, &Navigator::routesChanged, this, [this, nav] {
    // Depth 1 or less means only home is left.
    if (nav->depth() <= 1 && _selectedTab != 0) {
      _selectedTab = 0;
      _refreshNav();
    }
    // Every route change is a chance for the gender question, which needs home in front.
    _maybeAskGender();
  });
}

QString HomeScreen::cardName() const {
  const Identity* id = _session->identity();
  // A non-blank name from the identity wins; otherwise the profile's name is used.
  if (id && !id->name.trimmed().isEmpty()) return id->name;
  return _session->profile().name();
}

QString HomeScreen::cardSubtitle() const {
  const Identity* id = _session->identity();
  // The achievement title comes first, then the public id, then a prompt to set up the account.
  if (id && id->title && !id->title->isEmpty()) return ProfileState::achievementLabel(*id->title);
  if (!_session->profile().publicId().isEmpty()) return _session->profile().publicId();
  return QStringLiteral("اضغط لإعداد حسابك");
}

void HomeScreen::_build() {
  if (_page) {
    _page->hide();
    // The old page is hidden at once and freed later, since it may hold the widget whose signal
    // led here.
    _page->deleteLater();
  }
  // A widget takes only one layout, so the old one must go before the new QVBoxLayout can be set
  // on this screen.
  delete layout();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Each build makes a new card holder and nav holder, which the two refresh calls then fill.
  _page = _desktop ? _buildDesktop() : _buildPhone();
  outer->addWidget(_page);
  _refreshCard();
  _refreshNav();
  // Set only after the first build, so resize events during construction cannot start a rebuild.
  _built = true;
  // Raised on each rebuild, because the new page would otherwise cover the open question.
  if (_genderDialog) _genderDialog->raise();  // the new page would cover the open question
}

QWidget* HomeScreen::_buildCard() {
  _cardHolder = new QWidget;
  auto* box = new QHBoxLayout(_cardHolder);
  // Room for the card's glow and shadow, which a holder clips at its own edges.
  box->setContentsMargins(kCardShadowRoom);
  return _cardHolder;
}

QWidget* HomeScreen::_buildBell() {
  auto* bell = new NotificationBell(argb(TazraPalette::lightGold), false, &_session->notifications());
  bell->setOnline(&_session->online());
  bell->setObjectName(QStringLiteral("homeBell"));
  return bell;
}

QWidget* HomeScreen::_buildHistoryButton() {
  auto* button = new BarIconButton(QStringLiteral("history"), QStringLiteral("سجل المباريات"));
  button->setObjectName(QStringLiteral("homeHistory"));
  connect(button, &QAbstractButton::clicked, this, [this] { openHistoryScreen(this, _session); });
  return button;
}

QWidget* HomeScreen::_buildPhone() {
  auto* page = new QWidget;
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  auto* content = new QWidget;
  auto* body = new QVBoxLayout(content);
  // No side margins of the page's own: the card's holder keeps its glow's room there, the rest keeps 18.
  body->setContentsMargins(0, 8, 0, 12);
  body->setSpacing(2);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(18, 0, 18, 0);
  top->addWidget(new HomeMenuButton(content));  // the start: the right in Arabic
  top->addStretch(1);
  top->addWidget(_buildHistoryButton());
  top->addWidget(_buildBell());  // the far corner: the left in Arabic
  body->addLayout(top);
  body->addWidget(new LogoHeader(QStringLiteral("تازرا"), QStringLiteral("assets/images/logo.png"), content),
                  0, Qt::AlignHCenter);
  body->addWidget(_buildCard());
  auto* buttons = new QVBoxLayout;
  buttons->setContentsMargins(18, 0, 18, 0);
  buttons->setSpacing(2);
  body->addLayout(buttons);
  for (PlayWay way : {PlayWay::online, PlayWay::friend_, PlayWay::twoPlayers, PlayWay::computer}) {
    auto* button = new GoldButton(
        playTitle(way), QString::fromLatin1(playIcon(way)), [this, way] { play(way); }, 60, content);
    button->setObjectName(QStringLiteral("play%1").arg(int(way)));
    if (way == PlayWay::online) {
      // Only the online button gets the scale effect that _onPulse drives.
      _onlinePulse = new ScaleEffect(button);
      button->setGraphicsEffect(_onlinePulse);
    }
    buttons->addWidget(button);
  }
  body->addStretch(1);
  col->addWidget(scrolling(content), 1);

  _navHolder = new QWidget;
  auto* nav = new QHBoxLayout(_navHolder);
  nav->setContentsMargins(0, 0, 0, 0);
  col->addWidget(_navHolder);
  return page;
}

QWidget* HomeScreen::_buildDesktop() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _navHolder = new QWidget;
  _navHolder->setFixedWidth(DesktopRail::kWidth);
  auto* nav = new QVBoxLayout(_navHolder);
  nav->setContentsMargins(0, 0, 0, 0);
  row->addWidget(_navHolder);

  auto* main = new QWidget;
  auto* col = new QVBoxLayout(main);
  col->setContentsMargins(24, 4, 24, 16);  // the card's own room for its glow makes up the top
  col->setSpacing(12);
  auto* cardRow = new QHBoxLayout;
  cardRow->addStretch(1);
  QWidget* card = _buildCard();
  card->setMaximumWidth(kCardMaxWidth);
  cardRow->addWidget(card, 100);
  cardRow->addWidget(_buildHistoryButton(), 0, Qt::AlignVCenter);
  cardRow->addWidget(_buildBell(), 0, Qt::AlignVCenter);
  cardRow->addWidget(new HomeMenuButton(main), 0, Qt::AlignVCenter);
  cardRow->addStretch(1);
  col->addLayout(cardRow);

  QList<QWidget*> tiles;
  int order = 0;
  for (PlayWay way : {PlayWay::online, PlayWay::friend_, PlayWay::twoPlayers, PlayWay::computer}) {
    // `order` gives the tiles 0 to 3 in the order of the loop.
    auto* tile = new PlayTile(playTitle(way), playSubtitle(way), QString::fromLatin1(playIcon(way)), order++);
    tile->setObjectName(QStringLiteral("tile%1").arg(int(way)));
    connect(tile, &PlayTile::clicked, this, [this, way] { play(way); });
    if (way == PlayWay::online) _onlineTile = tile;
    tiles.append(tile);
  }
  auto* panels = new LivePanels(&_session->online());
  connect(panels, &LivePanels::showAllLeaders, this,
          [this] { lobby_links::openLeaderboard(this, _session); });
  connect(panels, &LivePanels::showAllGames, this, [this] { lobby_links::openSpectate(this, _session); });
  connect(panels, &LivePanels::gameTapped, this,
          [this](const QString& gameId) { lobby_links::openSpectate(this, _session, gameId); });
  // The tiles are passed online, friend, two players, computer, the order DesktopPlayArea lays
  // out.
  col->addWidget(new DesktopPlayArea(tiles, panels), 1);
  row->addWidget(scrolling(main), 1);
  return page;
}

void HomeScreen::_refreshCard() {
  // Before a page is built there is nowhere to put a card, so identity or profile signals arriving
  // then are ignored.
  if (!_cardHolder) return;
  // The card is replaced whole on every refresh, never updated in place.
  if (_card) {
    _card->hide();
    _card->deleteLater();
  }
  const Identity* id = _session->identity();
  const ProfileState& profile = _session->profile();
  PlayerCardData data;
  data.name = cardName();
  data.subtitle = cardSubtitle();
  data.loaded = profile.loaded();
  // Counts as connecting while the connection is being made and while it is up.
  data.connecting = _session->online().isConnecting() || _session->online().isConnected();
  data.baraa = profile.baraa();
  data.oud = profile.oud();
  // The avatar is 30 in size. An identity without an avatar gives an empty path.
  auto* avatar = new PlayerAvatar(id && id->avatar ? *id->avatar : QString(), 30, id ? id->frame : QString());
  auto* card = new PlayerCard(
      data, avatar, [this] { lobby_links::openProfile(this, _session); }, _cardHolder);
  card->setObjectName(QStringLiteral("playerCard"));
  _card = card;
  _cardHolder->layout()->addWidget(card);
}

void HomeScreen::_refreshNav() {
  // No page yet means no holder, and so no bar.
  if (!_navHolder) return;
  if (_nav) {
    // The old bar may be the sender of the tap that got us here: detach it now, free it later.
    _nav->hide();
    _nav->setParent(nullptr);
    _nav->deleteLater();
  }
  if (_desktop) {
    // The rail or bar is built with the current tab already selected, so a tab change is shown by
    // rebuilding it.
    auto* rail = new DesktopRail(_selectedTab, _navHolder);
    connect(rail, &DesktopRail::tapped, this, &HomeScreen::onTab);
    _nav = rail;
  } else {
    auto* bar = new CustomBottomBar(_selectedTab, _navHolder);
    connect(bar, &CustomBottomBar::tapped, this, &HomeScreen::onTab);
    _nav = bar;
  }
  _nav->setObjectName(QStringLiteral("homeNav"));
  _navHolder->layout()->addWidget(_nav);
}

void HomeScreen::_onPulse(double progress) {
  _pulseValue = pulseValue(progress);
  // The button grows by 4% of the pulse value: 0.5 gives a scale of 1.02.
  if (_onlinePulse) _onlinePulse->setScale(1.0 + 0.04 * _pulseValue);
  if (_onlineTile) _onlineTile->setBreath(_pulseValue);
}

void HomeScreen::_onProfileChanged() {
  ProfileState& profile = _session->profile();
  // An event is only taken while home is in front. Otherwise it waits for a later call, such as
  // the one after the first show.
  if (!profile.event() || !isTop()) return;
  const QString text = profile.event()->message;
  // Cleared before the notice, so the event is shown once. Without a messenger it is dropped.
  profile.clearEvent();
  if (Messenger* m = rootMessengerKey().currentState()) m->showNotice(text, kProfileEventMs);
}

void HomeScreen::_maybeAskGender() {
  const Identity* id = _session->identity();
  // The question waits while the identity is missing or already has a gender, a game or challenge
  // is open, a question is already up, or home is not in front and visible.
  if (!id || id->gender || _inGame || _challenge || _genderDialog || !isTop() || !isVisible()) return;
  auto* dialog = new GenderDialog(this);
  _genderDialog = dialog;
  QPointer<HomeScreen> self(this);
  // The dialog emits finished before its deferred deletion, so its answer() can still be read
  // here.
  connect(dialog, &GenderDialog::finished, this, [self, dialog] {
    if (!self) return;
    const QString answer = dialog->answer();
    // Cleared first, so the retry below is not blocked by the closing dialog.
    self->_genderDialog = nullptr;
    if (!answer.isEmpty()) self->_session->setGender(answer);
    // Without an answer (or a refused write) the question comes back at once.
    QTimer::singleShot(0, self, [self] {
      if (self) self->_maybeAskGender();
    });
  });
}

void HomeScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DesertBackground::paint(&p, rect());
}

void HomeScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool desktop = isDesktopLayout(this);
  // The page is rebuilt only after the first build, and only when a resize switches between phone
  // and desktop.
  if (_built && desktop != _desktop) {
    _desktop = desktop;
    _build();
  }
}

void HomeScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show does this work. Later shows return at once.
  if (_firstShown) return;
  _firstShown = true;
  scheduleUpdateCheck(this);
  // After the first frame: show a profile event that came while no home was there to show it (the first
  // daily reward arrives under the welcome screen); once the session has started, ask a new player's
  // gender.
  QPointer<HomeScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    // A game the server announced before this screen existed (a restart in the middle of a game).
    if (std::optional<QJsonObject> match = self->_session->takePendingMatch())
      self->_onMatchFound(*match, true);
    self->_onProfileChanged();
    self->_session->start([self] {
      if (self) self->_maybeAskGender();
    });
  });
}
