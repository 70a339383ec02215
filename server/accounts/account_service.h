#pragma once
// The account service behind POST /tazra-auth/<op>: phone verification by SMS code, accounts made from a
// verified phone, sign-in with phone and password, sign-out and deletion. Password hashing runs on its
// own thread; the answer comes back on the loop.

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>

#include "account_store.h"
#include "auth_limits.h"
#include "sms_sender.h"

class Database;
class PlayerStore;
struct ServerConfig;

class AccountService : public QObject {
 public:
  using Reply = std::function<void(int status, const QJsonObject& body)>;

  AccountService(Database& db, PlayerStore& players, const ServerConfig& cfg, QObject* parent = nullptr);
  ~AccountService() override;

  // `op` is the path after "/tazra-auth/", `peer` the address the request came from. `reply` runs once,
  // on the loop, possibly after this call has returned.
  void handle(const QString& op, const QByteArray& body, const QString& peer, Reply reply);

 private:
  void _phone(const QJsonObject& m, const QString& peer, Reply reply);
  void _login(const QJsonObject& m, const QString& peer, Reply reply);
  void _logout(const QJsonObject& m, Reply reply);
  void _deleteAccount(const QJsonObject& m, const QString& peer, Reply reply);
  void _sendCode(const QJsonObject& m, const QString& peer, Reply reply);
  void _checkCode(const QJsonObject& m, const QString& peer, Reply reply);

  // Runs `work` on the hashing thread and `then` with its result on the loop. False when too much waits.
  bool _offLoop(std::function<QString()> work, std::function<void(const QString&)> then);
  bool _locked(const QString& phone, const QString& peer);
  // Drops times older than an hour; true when none is left.
  static bool _pruneHour(QList<qint64>& times, qint64 nowMs);
  void _failed(const QString& phone, const QString& peer);
  QJsonObject _signedIn(const AccountRow& a, const QString& token);

  AccountStore _store;
  AuthLimits _limits;
  std::unique_ptr<SmsSender> _sms;
  int _codeTtlMs;
  int _verifyTtlMs;
  int _codeGapMs;                            // one SMS per phone per this long
  int _codesPerHour;                         // SMS per address per hour
  QHash<QString, QList<qint64>> _codesSent;  // per address: when its recent codes went out
  int _waiting = 0;                          // hashing jobs queued or running
  QTimer _sweep;
  QThreadPool _pool;  // last: its jobs post back to this object, so it is emptied before anything goes
};
