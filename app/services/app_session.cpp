/*
 * Ties the local identity, the server connection and the account service together for the whole
 * process. The identity is loaded lazily and shared with OnlineService. start() subscribes the
 * message handlers once, connects, then requests the profile, daily reward and inbox. A
 * single-shot timer paced by the backoff reconnects after drops, and the backoff resets on each
 * "welcome". Every setter writes the store first and touches the in-memory record only when the
 * store accepts. Account calls go through AuthService, and their answers reach callers through a
 * context guard.
 */
#include "services/app_session.h"

#include <QNetworkInformation>
#include <QPointer>

#include "models/json_read.h"
#include "models/wilaya.h"

AppSession& AppSession::instance() {
  // Never destroyed: screens keep references to its services until the very end of the process.
  static AppSession* session = new AppSession();
  return *session;
}

AppSession::AppSession(IdentityService identities, QObject* parent)
    : QObject(parent), _ids(std::move(identities)), _online(this), _profile(this), _notifications(this) {
  // One attempt per drop: _onConnection() re-arms the timer after each failure.
  _retry.setSingleShot(true);
  connect(&_retry, &QTimer::timeout, this, [this] { start(); });
}

Identity& AppSession::_ensureIdentity() {
  // The store is read only on the first call. The same record then serves every later call and is
  // shared with the connection for its hello.
  if (!_identity) {
    _identity = std::make_shared<Identity>(_ids.load());
    _online.setIdentity(_identity);
    ++_identityRevision;
    emit identityRevisionChanged(_identityRevision);
  }
  return *_identity;
}

void AppSession::start(std::function<void()> done) {
  _ensureIdentity();
  // Guarded so that repeated starts never connect a handler twice, which would run it twice for
  // each message.
  if (!_subscribed) {
    _subscribed = true;
    // Order matters: the profile sees every message first, then the inbox, then the identity.
    connect(&_online, &OnlineService::messages, &_profile, &ProfileState::handle);
    connect(&_online, &OnlineService::messages, &_notifications, &NotificationsState::handle);
    connect(&_online, &OnlineService::messages, this, &AppSession::_handleIdentityMsg);
    connect(&_online, &OnlineService::messages, this, &AppSession::_trackMatch);
    connect(&_online, &OnlineService::connection, this, &AppSession::_onConnection);
    _watchNetwork();
  }
  if (_online.isConnected()) {
    // Already connected: `done` runs synchronously, before start() returns.
    if (done) done();
    return;
  }
  // Queued waiters run after this session's attempt ends, whether it succeeded or not.
  if (done) _startWaiters.append(std::move(done));
  // A start made while ours is under way waits for it, so the requests go out once per connect.
  if (_connecting) return;
  _connecting = true;
  // Any pending reconnection is cancelled, since an attempt is starting now.
  _retry.stop();
  _online.connect([this](bool ok, const QString&) {
    _connecting = false;
    if (ok) {
      _online.getProfile();
      _online.claimDaily();
      _online.getNotifications();
    }
    // Swapped out before calling, so a waiter that calls start() again appends to a fresh list
    // rather than the one being walked.
    const auto waiters = std::exchange(_startWaiters, {});
    for (const auto& w : waiters) w();
  });
}

void AppSession::networkReturned() {
  // Does nothing before the first start(), or while a connection exists or is being made.
  if (!_subscribed || _online.isConnected() || _online.isConnecting()) return;
  _backoff.reset();
  start();
}

void AppSession::_onConnection(ConnState state) {
  // A new connection announces the game again, so the pending match is dropped on every
  // disconnect.
  if (state == ConnState::disconnected) _pendingMatch.reset();
  // A drop, or an attempt that failed or timed out: another attempt once the pause is over.
  if (state != ConnState::disconnected || _online.isConnected() || _online.isConnecting()) return;
  _retry.start(_backoff.next());
}

void AppSession::_watchNetwork() {
  // Without a reachability backend (none on this system, or none loads) the pauses alone reconnect.
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
  QNetworkInformation* info = QNetworkInformation::instance();
  if (!info) return;
  // Any reachable state, meaning neither Disconnected nor Unknown, triggers an immediate
  // reconnection attempt.
  connect(info, &QNetworkInformation::reachabilityChanged, this, [this](QNetworkInformation::Reachability r) {
    if (r != QNetworkInformation::Reachability::Disconnected &&
        r != QNetworkInformation::Reachability::Unknown)
      networkReturned();
  });
}

void AppSession::_handleIdentityMsg(const QJsonObject& message) {
  if (json_read::text(message, "type") != QLatin1String("welcome")) return;
  // The server answered: the next drop starts again from the shortest pause.
  _backoff.reset();
  if (json_read::flag(message, "resetGender")) _clearGenderLocal();
  if (json_read::flag(message, "authInvalid")) _clearAuthLocal();
}

void AppSession::_trackMatch(const QJsonObject& message) {
  const QString type = json_read::text(message, "type");
  // A newer "match_found" replaces any earlier one not yet taken.
  if (type == QLatin1String("match_found")) {
    _pendingMatch = message;
  } else if (_pendingMatch &&
             (type == QLatin1String("game_over") || type == QLatin1String("opponent_disconnected"))) {
    // Only the end of that game drops it; a message naming another game leaves it be.
    const QString id = json_read::text(message, "gameId");
    // An end message with no gameId also drops the pending match.
    if (id.isEmpty() || id == json_read::text(*_pendingMatch, "gameId")) _pendingMatch.reset();
  }
}

void AppSession::_clearAuthLocal() {
  // With no token nothing happens, neither a store write nor a revision bump. If the store
  // refuses, the token stays.
  if (!_identity || !_identity->token) return;
  if (!_ids.clearAuth()) return;
  _identity->token.reset();
  _identity->username.reset();
  // The server is not told here. Logout and account deletion send hello themselves afterwards.
  _identityChanged(false);
}

void AppSession::_clearGenderLocal() {
  if (!_identity || !_identity->gender) return;
  if (!_ids.saveGender(std::nullopt)) return;
  _identity->gender.reset();
  _identityChanged(false);
}

void AppSession::_identityChanged(bool tellServer) {
  if (tellServer) _online.sendHello();
  ++_identityRevision;
  emit identityRevisionChanged(_identityRevision);
}

bool AppSession::enterAsGuest() {
  Identity& id = _ensureIdentity();
  if (!_ids.setEntered()) return false;
  id.entered = true;
  _identityChanged(false);
  return true;
}

bool AppSession::setName(const QString& name) {
  Identity& id = _ensureIdentity();
  // The record takes the form the store returned, not the raw argument.
  const auto stored = _ids.saveName(name);
  if (!stored) return false;
  id.name = *stored;
  _identityChanged(true);
  return true;
}

namespace {
std::optional<QString> nonEmpty(const std::optional<QString>& v) {
  // An empty string counts as none. For example, "" gives nullopt, while "a" is kept.
  return v && !v->isEmpty() ? v : std::nullopt;
}
}  // namespace

bool AppSession::setAvatar(const std::optional<QString>& avatar) {
  Identity& id = _ensureIdentity();
  if (!_ids.saveAvatar(avatar)) return false;
  id.avatar = nonEmpty(avatar);
  _identityChanged(true);
  return true;
}

bool AppSession::setTitle(const std::optional<QString>& title) {
  Identity& id = _ensureIdentity();
  if (!_ids.saveTitle(title)) return false;
  id.title = nonEmpty(title);
  _identityChanged(true);
  return true;
}

bool AppSession::setGender(const QString& gender) {
  Identity& id = _ensureIdentity();
  // Refused when a gender is already set, or for any value other than these two.
  if (id.gender || (gender != QLatin1String("male") && gender != QLatin1String("female"))) return false;
  if (!_ids.saveGender(gender)) return false;
  id.gender = gender;
  _identityChanged(true);
  return true;
}

bool AppSession::setWilaya(const QString& code) {
  Identity& id = _ensureIdentity();
  if (id.wilaya || !isValidWilaya(code)) return false;
  if (!_ids.saveWilaya(code)) return false;
  id.wilaya = code;
  _identityChanged(true);
  return true;
}

bool AppSession::setBoardTheme(const QString& themeId) {
  Identity& id = _ensureIdentity();
  if (!_ids.saveBoardTheme(themeId)) return false;
  id.boardTheme = themeId;
  // false: the board theme stays local, so no hello is sent.
  _identityChanged(false);
  return true;
}

bool AppSession::setStickSkin(const QString& skinId) {
  Identity& id = _ensureIdentity();
  if (!_ids.saveStickSkin(skinId)) return false;
  id.stickSkin = skinId;
  _identityChanged(true);
  return true;
}

bool AppSession::setDungSkin(const QString& skinId) {
  Identity& id = _ensureIdentity();
  if (!_ids.saveDungSkin(skinId)) return false;
  id.dungSkin = skinId;
  _identityChanged(true);
  return true;
}

bool AppSession::setFrame(const QString& frameId) {
  Identity& id = _ensureIdentity();
  if (!_ids.saveFrame(frameId)) return false;
  id.frame = frameId;
  _identityChanged(true);
  return true;
}

// ---- Account ------------------------------------------------------------------------------------------

namespace {

// The caller's `done`, called only while its context lives (a null context never stops it).
AuthService::Done forCaller(QObject* context, AuthService::Done done) {
  // `guarded` separates a null context, which always answers, from a destroyed one, whose QPointer
  // has gone null and answers nothing.
  return [guarded = context != nullptr, guard = QPointer<QObject>(context),
          done = std::move(done)](const AuthResult& r) {
    if (done && (!guarded || guard)) done(r);
  };
}

AuthResult failure(const QString& message) {
  AuthResult r;
  // Only the message is filled in. Every other field keeps its default.
  r.message = message;
  return r;
}

}  // namespace

bool AppSession::hasAccount() const {
  return _identity && _identity->token && !_identity->token->isEmpty();
}

void AppSession::phoneAuth(const QString& idToken, const QString& password, QObject* context,
                           AuthService::Done done) {
  auto answer = forCaller(context, std::move(done));
  if (!_identity) {
    // Answered later, as every other outcome is.
    QTimer::singleShot(0, this, [answer] { answer(failure(QStringLiteral("لم تُحمَّل الهوية بعد"))); });
    return;
  }
  AuthService::phoneLogin(_identity->guestId, idToken, _identity->name, password, this,
                          [this, answer](const AuthResult& r) {
                            // The session is updated before the caller's answer, so the callback
                            // already sees the signed-in identity.
                            if (r.ok) _applyAuth(r);
                            answer(r);
                          });
}

void AppSession::loginWithPhone(const QString& phone, const QString& password, QObject* context,
                                AuthService::Done done) {
  AuthService::loginWithPhone(phone, password, this,
                              [this, answer = forCaller(context, std::move(done))](const AuthResult& r) {
                                if (r.ok) _applyAuth(r);
                                answer(r);
                              });
}

void AppSession::deleteAccount(const QString& password, QObject* context, AuthService::Done done) {
  auto answer = forCaller(context, std::move(done));
  if (!hasAccount()) {
    QTimer::singleShot(0, this, [answer] { answer(failure(QStringLiteral("لست مسجّل الدخول"))); });
    return;
  }
  AuthService::deleteAccount(password, *_identity->token, this, [this, answer](const AuthResult& r) {
    if (r.ok) {
      // After deletion the device becomes a guest: the token is cleared, then hello and a profile
      // refresh follow.
      _clearAuthLocal();
      _online.sendHello();
      _online.getProfile();
    }
    answer(r);
  });
}

void AppSession::logoutAccount() {
  // The server logout is only sent. Local sign-out follows without waiting for any answer.
  if (hasAccount()) AuthService::logout(*_identity->token);
  _clearAuthLocal();
  _online.sendHello();
  _online.getProfile();
}

void AppSession::_applyAuth(const AuthResult& result) {
  // A result lacking a non-empty token or a username changes nothing.
  if (!_identity || !result.token || result.token->isEmpty() || !result.username) return;
  _identity->token = result.token;
  _identity->username = result.username;
  // Kept for this run even if the store refuses it; the next start then asks the player to sign in again.
  (void)_ids.saveAuth(*result.token, *result.username);
  // A name returned by the account service is stored only when it is not blank after trimming.
  if (result.name && !result.name->trimmed().isEmpty()) {
    if (const auto stored = _ids.saveName(*result.name)) _identity->name = *stored;
  }
  _online.sendHello();
  _online.getProfile();
  // The revision is bumped directly rather than through _identityChanged(), because hello has
  // already been sent above.
  ++_identityRevision;
  emit identityRevisionChanged(_identityRevision);
}

LocalRecords& AppSession::localRecords() {
  // Created on first use, so the default folder is looked up only then, unless
  // setLocalRecordsDir() came first.
  if (!_localRecords) _localRecords.emplace(LocalRecords::defaultDir());
  return *_localRecords;
}
