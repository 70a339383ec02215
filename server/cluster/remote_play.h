#pragma once
// Play across nodes. A game lives on one node, the host; a player connected to another node is served
// through it without the client knowing: that node forwards the player's game frames to the host, where a
// proxy connection (a Client with `remoteNode` set and no socket) stands for the player, and everything
// the host sends to the proxy goes back to the player's node and out on the real connection.
// Pairing is decided once, in Redis: the friendly queue is a list popped by an atomic script, the ranked
// search a hash that one script pairs at a time; the node whose script made the pair hosts the game.
// Keys: tazra:playing:<player> = "<host>|<game>" while the player has a game, tazra:game:<game> = host,
// so a player who comes back on any node, or a spectator anywhere, finds the host.

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <array>
#include <functional>

class ServerHub;
class RemoteLink;
struct Client;

class RemotePlay {
 public:
  RemotePlay(ServerHub& hub, RemoteLink& link);
  ~RemotePlay();

  // What another node's RemotePlay sent.
  void received(const QJsonObject& msg);
  // A node stopped without a word: the players it served here are away, and their grace runs.
  void nodeGone(const QString& node);

  // A frame of the connection `c`: true when it belongs to a game on another node and was forwarded.
  bool takeFrame(Client* c, const QString& type, const QJsonObject& msg);
  void queueFriendly(Client* c);
  void queueRanked(Client* c, int step);
  void unqueue(const QString& publicId);
  // Challenges: an invitation made here is kept in Redis for its life, so the friend takes it on any node.
  void inviteCreated(const QString& code, const QString& from, const QString& to, int ttlMs);
  void inviteTaken(const QString& code);
  // Takes an invitation made on another node; `error` gets the text to show when it cannot be played.
  void joinInvite(Client* c, const QString& code, std::function<void(Client*, int)> error);
  // Pairs the ranked search across nodes; the pairs made here are hosted here.
  void pairRanked(int widenMs);
  // Whether the player has a game on another node.
  bool playingElsewhere(const QString& publicId) const { return _elsewhere.contains(publicId); }
  // Whether the player is served here through a proxy.
  bool serves(const QString& publicId) const { return _proxies.contains(publicId); }

  // The host's side: a game starts (before its first message) or ends.
  void gameStarted(const QString& gameId, const std::array<QString, 2>& players);
  void gameEnded(const QString& gameId, const std::array<QString, 2>& players);
  // A player's connection here closed.
  void playerGone(const QString& publicId);
  // A player said hello here and has no game on this node: one on another node resumes.
  void resume(Client* c);
  // A spectator here asks for a game that is not on this node.
  void spectate(Client* c, const QString& gameId);
  // To a player served through a proxy here; false when the player has none.
  bool deliver(const QString& publicId, const QJsonObject& msg);
  // To the real connection behind a proxy.
  void sendToProxy(const Client* proxy, const QJsonObject& msg);

 private:
  void _toNode(const QString& node, QJsonObject msg);
  Client* _proxy(const QString& publicId, const QString& node);
  void _dropProxyIfIdle(const QString& publicId);
  void _startPaired(const QString& a, const QString& aNode, const QString& b, const QString& bNode,
                    bool ranked);

  ServerHub& _hub;
  RemoteLink& _link;
  QHash<QString, Client*> _proxies;         // host side: public id -> proxy
  QHash<QString, QString> _elsewhere;       // player side: public id -> host of the player's game
  QHash<QString, QString> _watchingAt;      // player side: public id -> host of the game watched
  QHash<QString, QString> _queuedFriendly;  // public id -> its entry in the friendly list
  QHash<QString, QString> _nodeHint;        // paired players on other nodes, until their game starts
};
