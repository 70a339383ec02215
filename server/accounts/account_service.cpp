/*
 * Turns each auth request into a JSON reply. handle parses the body and picks the operation by op.
 * Each operation checks its fields, consults the lockouts in AuthLimits and the rows in
 * AccountStore, then answers once through the Reply callback, with a status derived from the error
 * word. Password hashing and checking go through _offLoop, which runs the work on the one-thread
 * pool and posts the continuation back to this object's thread, where the store is read again
 * before anything is written. Phone accounts take three steps in order: send-code stores a hashed
 * six-digit code, check-code trades it for a short-lived idToken, and phone spends that token to
 * create the account or reset its password.
 */
#include "account_service.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>

#include "auth_crypto.h"
#include "json_fields.h"
#include "server_config.h"

namespace {

// Password bounds count QString code units, not UTF-8 bytes. A name is cut to kMaxName, and a code
// allows kCodeTries wrong guesses before check-code answers no_code.
constexpr int kMinPassword = 6;
constexpr int kMaxPassword = 128;
constexpr int kMaxName = 20;
constexpr int kCodeTries = 5;
// Hashing jobs beyond this many are refused instead of queued, so a flood cannot pile up work.
constexpr int kMaxWaiting = 32;
// A phone without an account is checked against this hash (of a random password, same parameters), so
// the answer takes as long as for a real account and does not tell which numbers have one.
const char* const kDummyHash =
    "$argon2id$v=19$m=19456,t=2,p=1$7vQ8u6ezrM6gU37XkWLkZw$zbhV2ncg4EJZaSyqoTdpVTcm/I8M8X7By/1ML2/2C1M";

qint64 now() {
  return QDateTime::currentMSecsSinceEpoch();
}

QJsonObject error(const QString& word) {
  return QJsonObject{{"ok", false}, {"error", word}};
}

// Any word not listed here, such as bad_request, wrong_code, too_soon or already_linked, falls
// through to 400.
int statusOf(const QString& word) {
  if (word == QLatin1String("unauthorized")) return 401;
  if (word == QLatin1String("too_many_attempts")) return 429;
  if (word == QLatin1String("phone_auth_disabled") || word == QLatin1String("busy")) return 503;
  if (word == QLatin1String("server_error")) return 500;
  return 400;
}

void fail(const AccountService::Reply& reply, const QString& word, QJsonObject extra = {}) {
  QJsonObject body = error(word);
  // Extra members are inserted after ok and error, so callers add fields such as retryIn or
  // triesLeft to the error body.
  for (auto it = extra.begin(); it != extra.end(); ++it) body.insert(it.key(), it.value());
  reply(statusOf(word), body);
}

// "+" and 6 to 15 digits, the first not 0.
bool isPhone(const QString& s) {
  // Compiled once on first use. "+213555123456" matches with 12 digits, "+12345" fails with only
  // 5, and "+0123456" fails on the leading 0.
  static const QRegularExpression re(QStringLiteral("^\\+[1-9][0-9]{5,14}$"));
  return re.match(s).hasMatch();
}

bool isGuestId(const QString& s) {
  if (s.isEmpty() || s.size() > 64) return false;
  for (const QChar ch : s)
    if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != '_' && ch != '-') return false;
  return true;
}

// A member that must be a string; nothing when it is absent or of another type.
std::optional<QString> str(const QJsonObject& m, const char* key, int maxLen = 1024) {
  const QJsonValue v = m.value(QLatin1String(key));
  // An over-long string is treated like a missing one, so the caller answers bad_request rather
  // than cutting it.
  if (!v.isString() || v.toString().size() > maxLen) return std::nullopt;
  return v.toString();
}

}  // namespace

AccountService::AccountService(Database& db, PlayerStore& players, const ServerConfig& cfg, QObject* parent)
    : QObject(parent),
      _store(db, players),
      _limits(db),
      _sms(SmsSender::fromConfig(cfg)),
      _codeTtlMs(cfg.codeTtlMs),
      _verifyTtlMs(cfg.verifyTtlMs),
      _codeGapMs(cfg.codeGapMs),
      _codesPerHour(cfg.codesPerHour) {
  // Calling ready() here runs sodium_init before any pool job can reach libsodium; handle asks
  // again and refuses every request if it failed.
  auth_crypto::ready();
  // One hash at a time: each takes 19 MiB and a core, and the loop keeps the other core.
  _pool.setMaxThreadCount(1);
  _sweep.setInterval(60 * 1000);
  // Each minute the store drops expired rows, and an address whose SMS times have all left the
  // hour is erased, so _codesSent does not keep every address that ever asked.
  connect(&_sweep, &QTimer::timeout, this, [this] {
    _store.sweep(now());
    for (auto it = _codesSent.begin(); it != _codesSent.end();)
      it = _pruneHour(it.value(), now()) ? _codesSent.erase(it) : std::next(it);
  });
  _sweep.start();
}

AccountService::~AccountService() {
  // clear drops jobs not yet started and waitForDone blocks until the running one returns, so no
  // hashing thread outlives the service.
  _pool.clear();
  _pool.waitForDone();
}

void AccountService::handle(const QString& op, const QByteArray& body, const QString& peer, Reply reply) {
  if (!auth_crypto::ready()) return fail(reply, QStringLiteral("server_error"));
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
  // A body that is not a JSON object, including an array or empty input, is a bad_request before
  // the op is looked at. So an unknown op with a bad body gets 400, not 404.
  if (err.error != QJsonParseError::NoError || !doc.isObject())
    return fail(reply, QStringLiteral("bad_request"));
  const QJsonObject m = doc.object();
  if (op == QLatin1String("phone")) return _phone(m, peer, std::move(reply));
  if (op == QLatin1String("login")) return _login(m, peer, std::move(reply));
  if (op == QLatin1String("logout")) return _logout(m, std::move(reply));
  if (op == QLatin1String("delete-account")) return _deleteAccount(m, peer, std::move(reply));
  if (op == QLatin1String("send-code")) return _sendCode(m, peer, std::move(reply));
  if (op == QLatin1String("check-code")) return _checkCode(m, peer, std::move(reply));
  reply(404, error(QStringLiteral("not_found")));
}

bool AccountService::_offLoop(std::function<QString()> work, std::function<void(const QString&)> then) {
  // _waiting is only touched on this object's thread. It is incremented here and decremented in
  // the posted functor, so it counts a job until its continuation runs. With 32 waiting, the 33rd
  // call returns false and the caller answers busy.
  if (_waiting >= kMaxWaiting) return false;
  ++_waiting;
  _pool.start([this, work = std::move(work), then = std::move(then)]() mutable {
    QString result = work();
    // With this as context, the functor runs on the thread the object lives in, not on the pool
    // thread, so then may use the store and the limits.
    QMetaObject::invokeMethod(
        this,
        [this, then = std::move(then), result = std::move(result)] {
          --_waiting;
          then(result);
        },
        Qt::QueuedConnection);
  });
  return true;
}

bool AccountService::_locked(const QString& phone, const QString& peer) {
  const qint64 t = now();
  // Either lock is enough: a phone locked by failures from many addresses, or an address locked by
  // guesses at many phones.
  return _limits.locked(AuthLimits::phoneKey(phone), t) || _limits.locked(AuthLimits::addrKey(peer), t);
}

void AccountService::_failed(const QString& phone, const QString& peer) {
  const qint64 t = now();
  // Each failure counts against both keys. That is what lets _locked stop guesses spread over
  // phones or over addresses.
  _limits.fail(AuthLimits::phoneKey(phone), t);
  _limits.fail(AuthLimits::addrKey(peer), t);
}

QJsonObject AccountService::_signedIn(const AccountRow& a, const QString& token) {
  return QJsonObject{
      {"ok", true}, {"token", token}, {"username", a.username}, {"publicId", a.publicId}, {"name", a.name}};
}

void AccountService::_phone(const QJsonObject& m, const QString& peer, Reply reply) {
  Q_UNUSED(peer);
  const auto idToken = str(m, "idToken", 256);
  const auto guestId = str(m, "guestId", 64);
  const auto password = str(m, "password");
  const QJsonValue nameValue = m.value(QLatin1String("name"));
  // name may be a string or absent; any other type is a bad_request. An absent name becomes an
  // empty string and takes the default below.
  if (!idToken || !guestId || !password || !(nameValue.isString() || nameValue.isUndefined()) ||
      !isGuestId(*guestId))
    return fail(reply, QStringLiteral("bad_request"));
  if (password->size() < kMinPassword || password->size() > kMaxPassword)
    return fail(reply, QStringLiteral("bad_password"));
  // Only the hash of an idToken is stored, so the one received is hashed before the lookup.
  const QString tokenHash = auth_crypto::sha256Hex(*idToken);
  const QString phone = _store.peekVerifyToken(tokenHash, now());
  if (phone.isEmpty()) return fail(reply, QStringLiteral("bad_token"));
  // A guest that already belongs to another phone keeps its token, so the player can try again.
  if (!_store.byPhone(phone)) {
    const QString player = _store.playerOfGuest(*guestId);
    if (!player.isEmpty() && !_store.phoneOfPlayer(player).isEmpty())
      return fail(reply, QStringLiteral("already_linked"));
  }
  // Refused before the token is used up, so the player can simply try again.
  if (_waiting >= kMaxWaiting) return fail(reply, QStringLiteral("busy"));
  // takeVerifyToken deletes the token inside a transaction. Comparing with phone catches a token
  // spent or expired since the peek, for example by a second request with the same idToken.
  if (_store.takeVerifyToken(tokenHash, now()) != phone) return fail(reply, QStringLiteral("bad_token"));
  // The name is cleaned and cut to kMaxName before trimming, and falls back to a fixed default
  // when nothing is left.
  QString name = jf::cutText(jf::shownText(nameValue.toString()).simplified(), kMaxName).trimmed();
  if (name.isEmpty()) name = QStringLiteral("ضيف");
  const bool queued = _offLoop([pw = *password] { return auth_crypto::hashPassword(pw); },
                               [this, phone, guest = *guestId, name, reply](const QString& hash) {
                                 if (hash.isEmpty()) return fail(reply, QStringLiteral("server_error"));
                                 const QString token = auth_crypto::randomHex(32);
                                 const QString th = auth_crypto::sha256Hex(token);
                                 std::optional<AccountRow> a;
                                 // Whether the account exists is decided again after the hash,
                                 // since another request may have created or removed it meanwhile.
                                 if (_store.byPhone(phone)) {
                                   a = _store.resetPassword(phone, hash, th, now());
                                 } else {
                                   bool linked = false;
                                   a = _store.create(phone, guest, name, hash, th, now(), &linked);
                                   // create reports a linked player apart from other failures, so
                                   // the answer is already_linked rather than server_error. The
                                   // verification token is already spent here.
                                   if (linked) return fail(reply, QStringLiteral("already_linked"));
                                 }
                                 if (!a) return fail(reply, QStringLiteral("server_error"));
                                 // Only the phone's counter is cleared; the address keeps its
                                 // failures.
                                 _limits.clear(AuthLimits::phoneKey(phone));
                                 reply(200, _signedIn(*a, token));
                               });
  if (!queued) fail(reply, QStringLiteral("busy"));
}

void AccountService::_login(const QJsonObject& m, const QString& peer, Reply reply) {
  const auto phone = str(m, "phone", 32);
  const auto password = str(m, "password");
  if (!phone || !password) return fail(reply, QStringLiteral("bad_request"));
  // A malformed phone answers wrong_credentials, the same word as a wrong password, not bad_phone.
  if (!isPhone(*phone)) return fail(reply, QStringLiteral("wrong_credentials"));
  if (_locked(*phone, peer)) return fail(reply, QStringLiteral("too_many_attempts"));
  const auto account = _store.byPhone(*phone);
  // An over-long password counts as a failure without being hashed.
  if (password->size() > kMaxPassword) {
    _failed(*phone, peer);
    return fail(reply, QStringLiteral("wrong_credentials"));
  }
  const bool queued = _offLoop(
      [hash = account ? account->pwHash : QString::fromLatin1(kDummyHash), pw = *password] {
        // _offLoop carries only a QString, so a match is "1" and a mismatch is empty.
        return auth_crypto::verifyPassword(hash, pw) ? QStringLiteral("1") : QString();
      },
      [this, phone = *phone, peer, reply](const QString& ok) {
        if (ok.isEmpty()) {
          _failed(phone, peer);
          return fail(reply, QStringLiteral("wrong_credentials"));
        }
        // Looked up again: the account may have gone while the hash ran.
        const auto a = _store.byPhone(phone);
        if (!a) {
          _failed(phone, peer);
          return fail(reply, QStringLiteral("wrong_credentials"));
        }
        const QString token = auth_crypto::randomHex(32);
        // Only the token's hash is stored; the plain token reaches the client once, in this reply.
        if (!_store.addToken(auth_crypto::sha256Hex(token), phone, now()))
          return fail(reply, QStringLiteral("server_error"));
        _limits.clear(AuthLimits::phoneKey(phone));
        reply(200, _signedIn(*a, token));
      });
  if (!queued) fail(reply, QStringLiteral("busy"));
}

void AccountService::_logout(const QJsonObject& m, Reply reply) {
  const auto token = str(m, "token", 256);
  if (!token) return fail(reply, QStringLiteral("bad_request"));
  // Revoking an unknown token deletes nothing, and the reply is still 200.
  _store.revokeToken(auth_crypto::sha256Hex(*token));
  reply(200, QJsonObject{{"ok", true}});
}

void AccountService::_deleteAccount(const QJsonObject& m, const QString& peer, Reply reply) {
  const auto token = str(m, "token", 256);
  const auto password = str(m, "password");
  if (!token || !password) return fail(reply, QStringLiteral("bad_request"));
  const QString tokenHash = auth_crypto::sha256Hex(*token);
  const auto account = _store.byToken(tokenHash);
  // The token alone picks the account; the phone in the lockout keys comes from its row.
  if (!account) return fail(reply, QStringLiteral("unauthorized"));
  if (_locked(account->phone, peer)) return fail(reply, QStringLiteral("too_many_attempts"));
  if (password->size() > kMaxPassword) {
    _failed(account->phone, peer);
    return fail(reply, QStringLiteral("wrong_credentials"));
  }
  const bool queued = _offLoop(
      [hash = account->pwHash, pw = *password] {
        return auth_crypto::verifyPassword(hash, pw) ? QStringLiteral("1") : QString();
      },
      [this, phone = account->phone, tokenHash, peer, reply](const QString& ok) {
        if (ok.isEmpty()) {
          _failed(phone, peer);
          return fail(reply, QStringLiteral("wrong_credentials"));
        }
        // The token is looked up again. A logout or password reset during the hash deletes it, and
        // a different phone means it no longer belongs to this account.
        const auto a = _store.byToken(tokenHash);
        if (!a || a->phone != phone) return fail(reply, QStringLiteral("unauthorized"));
        if (!_store.remove(phone)) return fail(reply, QStringLiteral("server_error"));
        _limits.clear(AuthLimits::phoneKey(phone));
        reply(200, QJsonObject{{"ok", true}});
      });
  if (!queued) fail(reply, QStringLiteral("busy"));
}

bool AccountService::_pruneHour(QList<qint64>& times, qint64 nowMs) {
  while (!times.isEmpty() && nowMs - times.first() >= 60LL * 60 * 1000) times.removeFirst();
  return times.isEmpty();
}

void AccountService::_sendCode(const QJsonObject& m, const QString& peer, Reply reply) {
  const auto phone = str(m, "phone", 32);
  if (!phone) return fail(reply, QStringLiteral("bad_request"));
  if (!_sms) return fail(reply, QStringLiteral("phone_auth_disabled"));
  if (!isPhone(*phone)) return fail(reply, QStringLiteral("bad_phone"));
  if (_locked(*phone, peer)) return fail(reply, QStringLiteral("too_many_attempts"));
  const qint64 t = now();
  if (const auto old = _store.code(*phone); old && t - old->sentAt < _codeGapMs) {
    const qint64 waitMs = old->sentAt + _codeGapMs - t;
    // Rounded up to whole seconds: with 1,500 ms left, (1500 + 999) / 1000 gives 2.
    return fail(reply, QStringLiteral("too_soon"), {{"retryIn", int((waitMs + 999) / 1000)}});
  }
  // A script could otherwise send SMS to any number of phones from one address, at our cost.
  QList<qint64>& sent = _codesSent[peer];
  _pruneHour(sent, t);
  if (sent.size() >= _codesPerHour) return fail(reply, QStringLiteral("too_many_attempts"));
  // The time is recorded before sending, so a failed SMS still counts toward the hour.
  sent << t;
  const QString code = auth_crypto::sixDigitCode();
  // putCode replaces any earlier row, resetting tries to 0 and moving sentAt to now.
  if (!_store.putCode(*phone, auth_crypto::sha256Hex(code), t + _codeTtlMs, t))
    return fail(reply, QStringLiteral("server_error"));
  const int expiresIn = (_codeTtlMs + 999) / 1000;
  _sms->send(*phone, QStringLiteral("رمز التحقق في تازرا: ") + code,
             [this, phone = *phone, expiresIn, reply](bool sent) {
               if (!sent) {
                 // Nothing reached the phone: the next try need not wait.
                 _store.forgetCode(phone);
                 return fail(reply, QStringLiteral("sms_failed"));
               }
               reply(200, QJsonObject{{"ok", true}, {"expiresIn", expiresIn}});
             });
}

void AccountService::_checkCode(const QJsonObject& m, const QString& peer, Reply reply) {
  const auto phone = str(m, "phone", 32);
  const auto code = str(m, "code", 32);
  if (!phone || !code) return fail(reply, QStringLiteral("bad_request"));
  if (!isPhone(*phone)) return fail(reply, QStringLiteral("bad_phone"));
  if (_locked(*phone, peer)) return fail(reply, QStringLiteral("too_many_attempts"));
  const qint64 t = now();
  const auto row = _store.code(*phone);
  // An empty hash marks a code already used. Used, expired or exhausted codes answer no_code
  // without counting a failure.
  if (!row || row->codeHash.isEmpty() || row->expiresAt <= t || row->tries >= kCodeTries)
    return fail(reply, QStringLiteral("no_code"));
  // Only surrounding spaces are forgiven before the hash is compared.
  if (auth_crypto::sha256Hex(code->trimmed()) != row->codeHash) {
    _store.countTry(*phone);
    _failed(*phone, peer);
    // With tries at 0 before this guess, triesLeft is 5 - 0 - 1 = 4.
    return fail(reply, QStringLiteral("wrong_code"), {{"triesLeft", kCodeTries - row->tries - 1}});
  }
  // dropCode keeps the row, so sentAt still spaces the next SMS by _codeGapMs.
  _store.dropCode(*phone);
  _limits.clear(AuthLimits::phoneKey(*phone));
  // The idToken lives for _verifyTtlMs, is stored only hashed, and is spent by the phone
  // operation.
  const QString idToken = auth_crypto::randomHex(32);
  if (!_store.addVerifyToken(auth_crypto::sha256Hex(idToken), *phone, t + _verifyTtlMs))
    return fail(reply, QStringLiteral("server_error"));
  reply(200, QJsonObject{{"ok", true}, {"idToken", idToken}});
}
