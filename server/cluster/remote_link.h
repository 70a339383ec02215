#pragma once
// What cross-node play needs of the cluster: this node's id, ordered messages to another node, Redis
// commands answered on the event loop, and whether a node is alive. The cluster bus implements it and
// hands RemotePlay what other nodes send (RemotePlay::received) and which nodes stopped
// (RemotePlay::nodeGone).

#include <QByteArrayList>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <functional>

class RemoteLink {
 public:
  virtual ~RemoteLink() = default;
  virtual QString nodeId() const = 0;
  // To RemotePlay on `node`. Messages to one node arrive in the order they were sent, or not at all when
  // that node is down.
  virtual void toNode(const QString& node, const QJsonObject& msg) = 0;
  // A Redis command. `done` runs later on the event loop with the reply: QByteArray for a string,
  // qlonglong for an integer, QVariantList for an array, an invalid QVariant for nil or an error.
  virtual void command(const QByteArrayList& args, std::function<void(const QVariant&)> done) = 0;
  virtual bool nodeAlive(const QString& node) const = 0;
};
