// One sender per client request: each fixes the message type and writes exactly its listed members,
// leaving out (never nulling) the ones that are absent.
#include <QRandomGenerator>

#include "move.h"
#include "services/online_service.h"

namespace {

// Requests that move money carry a fresh id, so the server applies one that arrives twice only once.
QString requestId() {
  // 64 bits from the system generator, written as lowercase hex and left-padded with zeros to a
  // fixed 16 characters; 0xff becomes "00000000000000ff".
  const quint64 v = QRandomGenerator::system()->generate64();
  return QString::number(v, 16).rightJustified(16, QLatin1Char('0'));
}

}  // namespace

// Requests without members send only the type. Like every sender, this does nothing while no
// channel is open.
void OnlineService::getProfile() {
  _send(QStringLiteral("get_profile"));
}
void OnlineService::claimDaily() {
  _send(QStringLiteral("claim_daily"));
}
void OnlineService::getNotifications() {
  _send(QStringLiteral("get_notifications"));
}
void OnlineService::readNotifications() {
  _send(QStringLiteral("read_notifications"));
}
void OnlineService::getFriends() {
  _send(QStringLiteral("get_friends"));
}

// Every friend request names the other player only by publicId.
void OnlineService::friendRequest(const QString& publicId) {
  _send(QStringLiteral("friend_request"), {{"publicId", publicId}});
}
void OnlineService::friendAccept(const QString& publicId) {
  _send(QStringLiteral("friend_accept"), {{"publicId", publicId}});
}
void OnlineService::friendRemove(const QString& publicId) {
  _send(QStringLiteral("friend_remove"), {{"publicId", publicId}});
}
void OnlineService::friendChallenge(const QString& publicId) {
  _send(QStringLiteral("friend_challenge"), {{"publicId", publicId}});
}
void OnlineService::friendBlock(const QString& publicId) {
  _send(QStringLiteral("friend_block"), {{"publicId", publicId}});
}
void OnlineService::friendUnblock(const QString& publicId) {
  _send(QStringLiteral("friend_unblock"), {{"publicId", publicId}});
}

// config is sent as a nested object, and its empty QJsonValue is ignored because nested is not
// empty. Example: createRoom("", "room_x", 3, 30) sends
// {"type":"create_room","password":"","config":{"rounds":3,"secondsPerMove":30,"roomId":"room_x"}}.
void OnlineService::createRoom(const QString& password, const QString& roomStyleId, int rounds,
                               int secondsPerMove) {
  std::vector<Field> config{{"rounds", rounds}, {"secondsPerMove", secondsPerMove}};
  // An empty style id and "room_default" are both left out of config.
  if (!roomStyleId.isEmpty() && roomStyleId != QLatin1String("room_default"))
    config.push_back({"roomId", roomStyleId});
  _send(QStringLiteral("create_room"), {{"password", password.trimmed()}, {"config", QJsonValue(), config}});
}

void OnlineService::joinRoom(const QString& code, const QString& password) {
  // Example: a code typed as " ab1 " is sent as "AB1"; the password is only trimmed, never
  // case-changed.
  _send(QStringLiteral("join_room"), {{"code", code.trimmed().toUpper()}, {"password", password.trimmed()}});
}

void OnlineService::joinInvite(const QString& code) {
  _send(QStringLiteral("join_invite"), {{"code", code}});
}

// ranked is sent only when true; a casual queue request carries no ranked member at all.
void OnlineService::queueRandom(bool ranked) {
  if (ranked)
    _send(QStringLiteral("queue_random"), {{"ranked", true}});
  else
    _send(QStringLiteral("queue_random"));
}

void OnlineService::cancelQueue() {
  _send(QStringLiteral("cancel_queue"));
}
// The move goes as whatever JSON value Move::toJson produces, under the key "move".
void OnlineService::sendMove(const Move& move) {
  _send(QStringLiteral("move"), {{"move", move.toJson()}});
}
void OnlineService::getState() {
  _send(QStringLiteral("get_state"));
}
void OnlineService::resign() {
  _send(QStringLiteral("resign"));
}
void OnlineService::sendChat(const QString& text) {
  _send(QStringLiteral("chat"), {{"text", text}});
}
void OnlineService::sendReaction(const QString& emoji) {
  _send(QStringLiteral("reaction"), {{"emoji", emoji}});
}
void OnlineService::sendGift(const QString& giftId) {
  // Each call draws a new requestId, so calling a money sender twice sends two distinct requests
  // rather than a repeat of one.
  _send(QStringLiteral("gift"), {{"giftId", giftId}, {"requestId", requestId()}});
}
void OnlineService::sendGiftOud(qint64 amount) {
  _send(QStringLiteral("gift_oud"), {{"amount", amount}, {"requestId", requestId()}});
}
void OnlineService::voiceJoin() {
  _send(QStringLiteral("voice_join"));
}
void OnlineService::listMatches() {
  _send(QStringLiteral("list_matches"));
}
void OnlineService::spectate(const QString& gameId) {
  _send(QStringLiteral("spectate"), {{"gameId", gameId}});
}
void OnlineService::stopSpectate() {
  _send(QStringLiteral("stop_spectate"));
}

// Both members are always sent, defaults included.
void OnlineService::getLeaderboard(int limit, const QString& scope) {
  _send(QStringLiteral("get_leaderboard"), {{"limit", limit}, {"scope", scope}});
}

void OnlineService::getMissions() {
  _send(QStringLiteral("get_missions"));
}
void OnlineService::claimMission(const QString& missionId) {
  _send(QStringLiteral("claim_mission"), {{"missionId", missionId}, {"requestId", requestId()}});
}
void OnlineService::claimAllMissions() {
  _send(QStringLiteral("claim_all_missions"), {{"requestId", requestId()}});
}
void OnlineService::buyItem(const QString& itemId) {
  _send(QStringLiteral("buy_item"), {{"itemId", itemId}, {"requestId", requestId()}});
}
void OnlineService::convertCurrency() {
  _send(QStringLiteral("convert_currency"), {{"requestId", requestId()}});
}
void OnlineService::getCenter() {
  _send(QStringLiteral("get_center"));
}
void OnlineService::getHall() {
  _send(QStringLiteral("get_hall"));
}
void OnlineService::getTournaments() {
  _send(QStringLiteral("get_tournaments"));
}
void OnlineService::getTournament(qint64 id) {
  _send(QStringLiteral("get_tournament"), {{"id", id}});
}

// The password member appears only when a password was given.
void OnlineService::joinTournament(qint64 id, const QString& password) {
  std::vector<Field> f{{"id", id}};
  if (!password.isEmpty()) f.push_back({"password", password});
  _send(QStringLiteral("join_tournament"), f);
}

void OnlineService::leaveTournament(qint64 id) {
  _send(QStringLiteral("leave_tournament"), {{"id", id}});
}

void OnlineService::findTournament(const QString& code) {
  _send(QStringLiteral("find_tournament"), {{"code", code.trimmed().toUpper()}});
}

// Members follow this fixed order, with description and password left out when empty. feeCurrency
// is sent only for a paid tournament in "oud"; a free one, or any other currency string, sends
// nothing for it.
void OnlineService::createTournament(const QString& name, const QString& description, int capacity,
                                     qint64 entryFee, const QString& feeCurrency, const QString& visibility,
                                     const QString& password, qint64 startsAt, const QString& format) {
  std::vector<Field> f{{"name", name}};
  if (!description.isEmpty()) f.push_back({"description", description});
  f.push_back({"capacity", capacity});
  f.push_back({"entryFee", entryFee});
  // Absent means baraa.
  if (entryFee > 0 && feeCurrency == QLatin1String("oud")) f.push_back({"feeCurrency", "oud"});
  f.push_back({"visibility", visibility});
  if (!password.isEmpty()) f.push_back({"password", password});
  f.push_back({"startsAt", startsAt});
  f.push_back({"format", format});
  _send(QStringLiteral("create_tournament"), f);
}

// before is omitted when empty. limit is passed through as given, with no capping here.
void OnlineService::getGames(const QString& before, int limit) {
  std::vector<Field> f;
  if (!before.isEmpty()) f.push_back({"before", before});
  f.push_back({"limit", limit});
  _send(QStringLiteral("get_games"), f);
}
void OnlineService::getGameRecord(const QString& id) {
  _send(QStringLiteral("get_game_record"), {{"id", id}});
}
