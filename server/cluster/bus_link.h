#pragma once
// RemotePlay's link over the cluster bus: its messages travel in the node inboxes marked as play, so
// other users of the inboxes pass them by.

#include "remote_link.h"

class RemotePlay;
namespace cluster {
class ClusterBus;
}

class BusLink : public RemoteLink {
 public:
  explicit BusLink(cluster::ClusterBus& bus) : _bus(bus) {}
  // Hands RemotePlay what the bus hears: play messages and nodes that went down.
  void connectTo(RemotePlay& play);

  QString nodeId() const override;
  void toNode(const QString& node, const QJsonObject& msg) override;
  void command(const QByteArrayList& args, std::function<void(const QVariant&)> done) override;
  bool nodeAlive(const QString& node) const override;

 private:
  cluster::ClusterBus& _bus;
};
