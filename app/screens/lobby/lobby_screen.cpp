/*
 * Builds the lobby's five views and shows one at a time, fading out the one it leaves. Server
 * messages and connection changes from the session's OnlineService move the screen between views.
 * Dialogs from the menu report back through slots that check the connection again before sending.
 * The searching view has a clock that restarts on each entry and a one-second tick. Profile events
 * show as notices only while the lobby is on top.
 */
#include "screens/lobby/lobby_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app.h"
#include "elements/desert_scaffold.h"
#include "elements/outside_text.h"
#include "elements/scroll_page.h"
#include "messenger.h"
#include "models/json_read.h"
#include "navigator.h"
#include "screens/lobby/join_room_dialog.h"
#include "screens/lobby/lobby_links.h"
#include "screens/lobby/name_dialog.h"
#include "screens/lobby/private_room_chooser.h"
#include "screens/lobby/room_settings_dialog.h"
#include "services/app_session.h"

namespace {

// The view that is going away, painted over the new one while it fades out.
class ViewFader : public QWidget {
 public:
  // Fades from 1 to 0 over kFadeMs, then deletes itself; it ignores the mouse so the new view
  // beneath can be used during the fade.
  ViewFader(const QPixmap& picture, QWidget* parent) : QWidget(parent), _picture(picture) {
    setObjectName(QStringLiteral("lobbyFader"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(LobbyScreen::kFadeMs);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      _opacity = v.toDouble();
      update();
    });
    connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
    fade->start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setOpacity(_opacity);
    p.drawPixmap(0, 0, _picture);
  }

 private:
  QPixmap _picture;
  double _opacity = 1.0;
};

}  // namespace

LobbyScreen::LobbyScreen(AppSession* session, QWidget* parent)
    : QWidget(parent), _session(session ? session : &AppSession::instance()) {
  setObjectName(QStringLiteral("lobbyScreen"));

  auto* page = new QWidget;
  auto* across = new QHBoxLayout(page);
  across->setContentsMargins(10, 8, 10, 24);
  _content = new QWidget(page);
  _content->setObjectName(QStringLiteral("lobbyContent"));
  // The content is capped at kContentWidth; the 1:100 stretches keep it centred once the page is
  // wider.
  _content->setMaximumWidth(kContentWidth);
  across->addStretch(1);
  across->addWidget(_content, 100);
  across->addStretch(1);
  auto* col = new QVBoxLayout(_content);
  col->setContentsMargins(0, 0, 0, 0);
  col->addStretch(1);
  // Each view is stored at its View's index, so _setView can find it by casting the enum.
  _views[int(View::connecting)] = _buildConnecting();
  _views[int(View::menu)] = _buildMenu();
  _views[int(View::searching)] = _buildSearching();
  _views[int(View::waitingRoom)] = _buildWaitingRoom();
  _views[int(View::failed)] = _buildFailed();
  for (QWidget* v : _views) {
    v->setParent(_content);
    v->hide();
    col->addWidget(v);
  }
  // The stretches above and below centre the one visible view vertically.
  col->addStretch(1);
  _views[int(View::connecting)]->show();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(
      new DesertScaffold(QStringLiteral("اللعب أونلاين"), transparentScrollArea(page), -1, true, {}, this));

  _searchTick.setInterval(1000);
  // Only the elapsed label changes each second; the clock itself is restarted by _setView.
  connect(&_searchTick, &QTimer::timeout, this, [this] { _elapsedLabel->setText(elapsedText()); });

  OnlineService& online = _session->online();
  connect(&online, &OnlineService::messages, this, &LobbyScreen::handleMessage);
  connect(&online, &OnlineService::connection, this, &LobbyScreen::_onConnection);
  // The profile notice comes after the refresh, so what it reports is already on screen.
  connect(&_session->profile(), &ProfileState::changed, this, [this] {
    _refreshProfile();
    _showProfileEvent();
  });
  connect(_session, &AppSession::identityRevisionChanged, this, [this] { _refreshName(); });
  _refreshProfile();
  _refreshName();
  // Connecting comes last, because it changes views and the views must exist first.
  connectToServer();
}

LobbyScreen* openLobbyScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  LobbyScreen* screen = nullptr;
  // screen is set only if the navigator calls the factory before push returns; otherwise null is
  // returned.
  nav->push([&]() -> QWidget* { return screen = new LobbyScreen(session); });
  return screen;
}

void LobbyScreen::connectToServer() {
  _setView(View::connecting);
  QPointer<LobbyScreen> self(this);
  // The session may answer after the lobby is gone; the QPointer makes the callback do nothing
  // then.
  _session->start([self] {
    if (self) self->_setView(self->_session->online().isConnected() ? View::menu : View::failed);
  });
}

// With no connection the failed view is shown, and the caller sends nothing.
bool LobbyScreen::_requireConnection() {
  if (_session->online().isConnected()) return true;
  _setView(View::failed);
  return false;
}

void LobbyScreen::playFriendly() {
  if (!_requireConnection()) return;
  _rankedSearch = false;
  _session->online().queueRandom();
  _setView(View::searching);
}

void LobbyScreen::playRanked() {
  QPointer<LobbyScreen> self(this);
  // The gate may call back much later, after a sign-in, so both the lobby's survival and the
  // connection are checked again there.
  lobby_links::passRankedAccountGate(this, _session, [self] {
    if (!self || !self->_requireConnection()) return;
    self->_rankedSearch = true;
    self->_session->online().queueRandom(true);
    self->_setView(View::searching);
  });
}

void LobbyScreen::cancelSearch() {
  _session->online().cancelQueue();
  _setView(View::menu);
}

void LobbyScreen::openPrivateRoom() {
  // The chooser is parented to the lobby and not kept; its two choices lead on to the create or
  // join dialog.
  auto* chooser = new PrivateRoomChooser(this);
  connect(chooser, &PrivateRoomChooser::createChosen, this, &LobbyScreen::createRoom);
  connect(chooser, &PrivateRoomChooser::joinChosen, this, &LobbyScreen::joinRoom);
}

void LobbyScreen::createRoom() {
  if (!_requireConnection()) return;
  auto* dialog = new RoomSettingsDialog(_session->profile(), this);
  connect(dialog, &RoomSettingsDialog::accepted, this, &LobbyScreen::_sendCreate);
}

void LobbyScreen::_sendCreate(const RoomSettings& settings) {
  // The connection may have gone while the dialog was open.
  if (!_requireConnection()) return;
  // The password is kept because room_created carries only the code; the waiting room shows this
  // stored password.
  _password = settings.password;
  _session->online().createRoom(settings.password, settings.roomId, settings.rounds, settings.secondsPerMove);
}

void LobbyScreen::joinRoom() {
  if (!_requireConnection()) return;
  auto* dialog = new JoinRoomDialog(this);
  connect(dialog, &JoinRoomDialog::accepted, this, &LobbyScreen::_sendJoin);
}

void LobbyScreen::_sendJoin(const QString& code, const QString& password) {
  // Spaces and letter case from pasting are removed; an empty code sends nothing.
  const QString cleanCode = code.trimmed().toUpper();
  if (cleanCode.isEmpty() || !_requireConnection()) return;
  _session->online().joinRoom(cleanCode, password.trimmed());
}

void LobbyScreen::leaveWaitingRoom() {
  _setView(View::menu);
}

void LobbyScreen::editName() {
  auto* dialog = new NameDialog(nameShown(), this);
  connect(dialog, &NameDialog::accepted, this, [this](const QString& name) {
    _session->setName(name);
    _refreshName();
  });
}

void LobbyScreen::openLeaderboard() {
  lobby_links::openLeaderboard(this, _session);
}

void LobbyScreen::openSpectate() {
  lobby_links::openSpectate(this, _session);
}

void LobbyScreen::openProfile() {
  lobby_links::openProfile(this, _session);
}

void LobbyScreen::copyCode() {
  // The copied code is the cleaned one shown on screen, not the raw server text.
  QApplication::clipboard()->setText(codeShown());
  lobby_links::showNotice(this, QStringLiteral("نُسخ"), kNoticeMs);
}

void LobbyScreen::copyPassword() {
  QApplication::clipboard()->setText(_password);
  lobby_links::showNotice(this, QStringLiteral("نُسخ"), kNoticeMs);
}

QString LobbyScreen::friendPlayingText(const QJsonValue& name) {
  QString shown = outside_text::cleaned(json_read::textOf(name), outside_text::kNameChars).trimmed();
  // A name that is empty after cleaning gives "صديقك يلعب الآن".
  if (shown.isEmpty()) shown = QStringLiteral("صديقك");
  // Isolated, so a name written left to right keeps its place at the start of the line.
  return outside_text::isolated(shown) + QStringLiteral(" يلعب الآن");
}

QString LobbyScreen::errorText(const QJsonValue& message) {
  const QString shown = outside_text::cleaned(json_read::textOf(message), outside_text::kLineChars);
  // A message that is only spaces, or missing, shows the generic "خطأ".
  return shown.trimmed().isEmpty() ? QStringLiteral("خطأ") : shown;
}

void LobbyScreen::handleMessage(const QJsonObject& message) {
  const QString type = message.value(QLatin1String("type")).toString();
  if (type == u"room_created") {
    // The code from the server is kept raw; codeShown() cleans it for display and copying.
    _code = json_read::text(message, QStringLiteral("code"));
    _codeValue->setText(codeShown());
    _passwordValue->setText(_password);
    _setView(View::waitingRoom);
  } else if (type == u"match_found") {
    _setView(View::menu);
  } else if (type == u"friend_playing") {
    const QString gameId = json_read::text(message, QStringLiteral("gameId"));
    // The spectate offer appears only in the menu view and only when there is a game to open.
    if (_view != View::menu || gameId.isEmpty()) return;
    Messenger* notices = lobby_links::noticesFor(this);
    if (!notices) return;
    QPointer<LobbyScreen> self(this);
    notices->showActionNotice(friendPlayingText(message.value(QLatin1String("name"))), QStringLiteral("شاهد"),
                              [self, gameId] {
                                if (self) lobby_links::openSpectate(self, self->_session, gameId);
                              });
  } else if (type == u"error") {
    lobby_links::showNotice(this, errorText(message.value(QLatin1String("message"))), kNoticeMs);
    // Any server error ends waiting, searching or a join attempt by returning to the menu.
    _setView(View::menu);
  }
}

// Sets the screen's state straight, without the server, so a view can be shown with given values.
void LobbyScreen::showSample(View view, const QString& code, const QString& password, bool ranked) {
  _code = code;
  _password = password;
  _rankedSearch = ranked;
  _codeValue->setText(codeShown());
  _passwordValue->setText(_password);
  _setView(view);
  // A picture shows the view settled.
  for (QWidget* fader :
       _content->findChildren<QWidget*>(QStringLiteral("lobbyFader"), Qt::FindDirectChildrenOnly))
    delete fader;
}

void LobbyScreen::_onConnection(ConnState state) {
  // A drop moves to the failed view from any view, searching or the waiting room included.
  if (state == ConnState::disconnected) {
    _setView(View::failed);
  } else if (state == ConnState::connected && _view == View::failed) {
    // The session reconnects by itself after a drop: no need to wait for the retry button then.
    _setView(View::menu);
  }
}

bool LobbyScreen::_isTop() const {
  // Under a navigator only the current screen counts; without one, being visible is enough.
  if (const Navigator* nav = Navigator::of(this)) return nav->current() == this;
  return isVisible();
}

void LobbyScreen::_showProfileEvent() {
  const std::optional<ProfileEvent>& event = _session->profile().event();
  // An event not shown now stays in the profile until showEvent finds the lobby on top again.
  if (!event || !_isTop()) return;
  lobby_links::showNotice(this, event->message, kNoticeMs);
  // Clearing it means the same event is shown only once.
  _session->profile().clearEvent();
}

void LobbyScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Back on top (a game closed over the lobby): what is still pending is the lobby's to show.
  _showProfileEvent();
}

QString LobbyScreen::formatElapsed(qint64 ms) {
  // Negative times count as zero; 75,500 ms gives 75 s and "01:15". Minutes past 99 simply take
  // more digits.
  const qint64 seconds = std::max<qint64>(0, ms) / 1000;
  return QStringLiteral("%1:%2")
      .arg(seconds / 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString LobbyScreen::elapsedText() const {
  // Before any search the clock is invalid and the text is "00:00".
  return formatElapsed(_searchClock.isValid() ? _searchClock.elapsed() : 0);
}

QString LobbyScreen::searchingText() const {
  return _rankedSearch ? QStringLiteral("نبحث لك عن خصم مصنّف…") : QStringLiteral("نبحث لك عن خصم…");
}

QString LobbyScreen::nameShown() const {
  const Identity* id = _session->identity();
  return id ? id->name : QStringLiteral("ضيف");
}

QString LobbyScreen::codeShown() const {
  return outside_text::cleaned(_code, outside_text::kNameChars);
}

void LobbyScreen::_setView(View view) {
  // This runs before the same-view check, so entering searching again restarts the clock and the
  // label.
  if (view == View::searching) {
    _searchingLabel->setText(searchingText());
    _searchClock.start();
    _elapsedLabel->setText(elapsedText());
    _searchTick.start();
  } else {
    _searchTick.stop();
  }
  if (view == _view) return;
  QWidget* from = _views[int(_view)];
  _view = view;
  // The picture is taken while the old view is still showing; hiding it first would leave nothing
  // to fade.
  _crossFade(from);
  from->hide();
  _views[int(view)]->show();
  emit viewChanged(view);
}

void LobbyScreen::_crossFade(QWidget* from) {
  // A hidden or empty view (before the screen is first shown) gets no fade.
  if (!from->isVisible() || from->size().isEmpty()) return;
  // Only the view itself, over a clear picture: the page's background stays beneath it.
  const qreal dpr = devicePixelRatioF();
  // The picture has device pixels: a 400×300 view at ratio 2 gives an 800×600 pixmap, so the fade
  // stays sharp.
  QPixmap picture(from->size() * dpr);
  picture.setDevicePixelRatio(dpr);
  picture.fill(Qt::transparent);
  // DrawChildren without DrawWindowBackground leaves the background out of the picture.
  from->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  auto* fader = new ViewFader(picture, _content);
  // The fader covers exactly the old view's box in _content and is raised over the new view.
  fader->setGeometry(from->geometry());
  fader->show();
  fader->raise();
}
