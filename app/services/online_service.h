#pragma once
// The one connection to the game server: a secure WebSocket carrying one JSON object per text frame.
// It knows nothing of what the messages mean. Every decoded server message is emitted on `messages`,
// every change of the connection on `connection`; consumers receive both in the order they connected.
// Requests are fire-and-forget and silently dropped while disconnected.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/game_summary.h"
#include "models/identity.h"

class QWebSocket;
struct Move;

enum class ConnState { connecting, connected, disconnected };

class OnlineService : public QObject {
  Q_OBJECT

 public:
  // ok is false when the connection could not be opened; error then says why.
  using ConnectDone = std::function<void(bool ok, const QString& error)>;

  explicit OnlineService(QObject* parent = nullptr);
  ~OnlineService() override;

  // The server this build talks to, "host[:port]"; the build setting unless changed before connecting.
  QString serverHost() const { return _host; }
  void setServerHost(const QString& host) { _host = host; }
  // Certificates trusted besides the system's (the build's extra CA is already among them).
  void addCaCertificates(const QList<QSslCertificate>& certs) { _extraCas += certs; }
  // The certificates trusted beside the system's (the build's own and those added), for the other HTTPS
  // requests to the same server.
  QList<QSslCertificate> extraCaCertificates() const { return _extraCas; }
  // 25 seconds; tests shorten it.
  void setPingInterval(int ms);
  bool isPinging() const { return _ping.isActive(); }
  // How long an attempt may take from opening the socket to the server's welcome; past it the attempt
  // fails, or the silent channel is dropped. 10 seconds; tests shorten it.
  static constexpr int kWelcomeTimeoutMs = 10000;
  void setWelcomeTimeout(int ms) { _deadline.setInterval(ms); }

  // The record hello is built from; shared with the session, which is its only writer.
  void setIdentity(std::shared_ptr<Identity> identity) { _identity = std::move(identity); }
  std::shared_ptr<Identity> identity() const { return _identity; }

  // Opens the connection unless one is held; while an attempt is under way, a second call waits for it
  // rather than opening a second socket. `done` runs once the attempt has ended.
  void connect(ConnectDone done = {});
  bool isConnected() const { return _channel != nullptr; }
  // An attempt is under way: the socket is opening, or it is open and the welcome has not come yet.
  bool isConnecting() const { return _attempt != nullptr || _deadline.isActive(); }

  void sendHello();
  void getProfile();
  void claimDaily();
  void getNotifications();
  void readNotifications();
  void getFriends();
  void friendRequest(const QString& publicId);
  void friendAccept(const QString& publicId);
  void friendRemove(const QString& publicId);
  void friendChallenge(const QString& publicId);
  // Blocking also ends a friendship and any pending request between the two.
  void friendBlock(const QString& publicId);
  void friendUnblock(const QString& publicId);
  void createRoom(const QString& password, const QString& roomStyleId, int rounds, int secondsPerMove);
  void joinRoom(const QString& code, const QString& password);
  void joinInvite(const QString& code);
  void queueRandom(bool ranked = false);
  void cancelQueue();
  void sendMove(const Move& move);
  // Asks for the position of the player's game; answered by "state".
  void getState();
  void resign();
  void sendChat(const QString& text);
  void sendReaction(const QString& emoji);
  void sendGift(const QString& giftId);
  void sendGiftOud(qint64 amount);
  void voiceJoin();
  void listMatches();
  void spectate(const QString& gameId);
  void stopSpectate();
  void getLeaderboard(int limit = 50, const QString& scope = QStringLiteral("all"));
  void getMissions();
  void claimMission(const QString& missionId);
  void claimAllMissions();
  void buyItem(const QString& itemId);
  void convertCurrency();
  void getCenter();
  void getHall();
  void getTournaments();
  void getTournament(qint64 id);
  void joinTournament(qint64 id, const QString& password = QString());
  void leaveTournament(qint64 id);
  void findTournament(const QString& code);
  // feeCurrency is "oud" or "baraa".
  void createTournament(const QString& name, const QString& description, int capacity, qint64 entryFee,
                        const QString& feeCurrency, const QString& visibility, const QString& password,
                        qint64 startsAt, const QString& format);
  // The player's own finished series, newest first, `limit` (at most 50) from the cursor `before` (empty:
  // from the newest); answered by gamesListed.
  void getGames(const QString& before = QString(), int limit = 20);
  // The record text of any finished series; answered by gameRecordReceived.
  void getGameRecord(const QString& id);

  // One member of an outgoing message. Members are written in the order given; `nested` (when not
  // empty) is written as an object in place of `value`.
  struct Field {
    QString key;
    QJsonValue value;
    std::vector<Field> nested = {};
  };
  // The text of one message: "type" first, then the fields in order.
  static QByteArray encode(const QString& type, const std::vector<Field>& fields);

 signals:
  void messages(const QJsonObject& message);
  void connection(ConnState state);
  // "games": the page asked for, and the cursor of the next page ("" when this was the last). Entries the
  // client cannot read are left out.
  void gamesListed(const QList<GameSummary>& games, const QString& next);
  // "game_record": status is "ok" (record holds the text) or "not_found".
  void gameRecordReceived(const QString& id, const QString& status, const QString& record);

 private:
  void _send(const QString& type, const std::vector<Field>& fields = {});
  void _onOpened(QWebSocket* socket);
  void _onFailed(QWebSocket* socket, const QString& error);
  void _onData(const QString& text);
  void _emitTyped(const QJsonObject& message);
  void _onClosed();
  void _finish(bool ok, const QString& error);
  void _onDeadline();
  static void _drop(QWebSocket* socket);

  QString _host;
  QList<QSslCertificate> _extraCas;
  std::shared_ptr<Identity> _identity;
  QWebSocket* _channel = nullptr;  // held exactly while connected
  QWebSocket* _attempt = nullptr;  // the socket of the attempt under way
  QList<ConnectDone> _waiters;
  QTimer _ping;
  QTimer _deadline;  // runs from opening the socket until the welcome
};
