#pragma once
// The process-wide session: owns the server connection, the profile mirror, the notifications mirror
// and the local identity, and is the identity's only writer. Every identity change goes store first,
// then the shared record, then hello where the server must know, then the revision screens listen to.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "models/identity.h"
#include "services/auth_service.h"
#include "services/identity_service.h"
#include "services/local_records.h"
#include "services/notifications_state.h"
#include "services/online_service.h"
#include "services/profile_state.h"
#include "services/reconnect_backoff.h"

class AppSession : public QObject {
  Q_OBJECT

 public:
  // Created on first use; lives until the process ends. Creating it loads and connects nothing.
  static AppSession& instance();

  // A session of its own over the given store; the program uses instance(), tests make their own.
  explicit AppSession(IdentityService identities = IdentityService(), QObject* parent = nullptr);

  OnlineService& online() { return _online; }
  ProfileState& profile() { return _profile; }
  NotificationsState& notifications() { return _notifications; }
  // The games played on this device; in LocalRecords::defaultDir() unless a test chose another folder.
  LocalRecords& localRecords();
  void setLocalRecordsDir(const QString& dir) { _localRecords.emplace(dir); }
  // None until the first start() has loaded it; afterwards the same record for the whole process.
  const Identity* identity() const { return _identity.get(); }
  int identityRevision() const { return _identityRevision; }

  // Loads the identity and subscribes the three handlers once, then connects unless connected and asks
  // for the profile, the daily reward and the inbox. A failed connection is swallowed. `done` runs once
  // this call has finished, on the UI thread. From the first call on, the session also reconnects by
  // itself after every drop or failed attempt, pausing longer each time, and at once when the network
  // comes back.
  void start(std::function<void()> done = {});

  // The pauses between reconnection attempts; tests shorten them.
  void setReconnectDelays(int firstMs, int longestMs) { _backoff.setDelays(firstMs, longestMs); }
  // A reconnection is waiting out its pause.
  bool isReconnectPending() const { return _retry.isActive(); }
  // The network is usable again: try at once rather than waiting out the pause. Called by the system's
  // reachability reports where the platform gives them.
  void networkReturned();

  // The last "match_found" that no screen has taken yet: after a restart the server re-announces the game
  // the player is in as soon as hello is through, which may be before the home screen exists. Dropped when
  // that game ends or when the connection closes (a reconnection announces it again).
  std::optional<QJsonObject> pendingMatch() const { return _pendingMatch; }
  std::optional<QJsonObject> takePendingMatch() { return std::exchange(_pendingMatch, std::nullopt); }

  // Each setter answers false when the store refused the write (the record is then unchanged) or when
  // its condition did not hold.
  bool enterAsGuest();
  bool setName(const QString& name);
  bool setAvatar(const std::optional<QString>& avatar);
  bool setTitle(const std::optional<QString>& title);
  // Set once: only while no gender is stored, and only "male" or "female".
  bool setGender(const QString& gender);
  // Set once: only while no wilaya is stored, and only a code of the wilaya table.
  bool setWilaya(const QString& code);
  // Only drawn locally: the server is not told.
  bool setBoardTheme(const QString& id);
  bool setStickSkin(const QString& id);
  bool setDungSkin(const QString& id);
  bool setFrame(const QString& id);

  // Account operations. Each answers once through `done`, on the UI thread and only while `context`
  // lives; what a success changes in the session happens even when the asking screen is gone.
  // Creates or re-secures the account of a verified phone number and signs in with it.
  void phoneAuth(const QString& idToken, const QString& password, QObject* context, AuthService::Done done);
  void loginWithPhone(const QString& phone, const QString& password, QObject* context,
                      AuthService::Done done);
  // Deletes the signed-in account; this device goes on as a guest.
  void deleteAccount(const QString& password, QObject* context, AuthService::Done done);
  // Signs out here whatever the account service answers, or whether it answers at all.
  void logoutAccount();
  bool hasAccount() const;

 signals:
  void identityRevisionChanged(int revision);

 private:
  Identity& _ensureIdentity();
  void _handleIdentityMsg(const QJsonObject& message);
  void _trackMatch(const QJsonObject& message);
  void _applyAuth(const AuthResult& result);
  void _clearAuthLocal();
  void _clearGenderLocal();
  void _identityChanged(bool tellServer);
  void _onConnection(ConnState state);
  void _watchNetwork();

  IdentityService _ids;
  OnlineService _online;
  ProfileState _profile;
  NotificationsState _notifications;
  std::shared_ptr<Identity> _identity;
  int _identityRevision = 0;
  std::optional<QJsonObject> _pendingMatch;
  std::optional<LocalRecords> _localRecords;  // made on first use: the folder is looked up only then
  bool _subscribed = false;
  bool _connecting = false;  // this session's own connect is under way
  QList<std::function<void()>> _startWaiters;
  ReconnectBackoff _backoff;
  QTimer _retry;
};
