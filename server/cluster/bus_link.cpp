/*
 * Adapts ClusterBus to RemoteLink for RemotePlay: outgoing messages are tagged with area "play"
 * and published to a node's inbox, and connectTo forwards only envelopes with that tag, plus
 * node-down events, back to RemotePlay. Redis replies reach callers as QVariants.
 */
#include "bus_link.h"

#include "cluster_bus.h"
#include "remote_play.h"

namespace {

const QString kArea = QStringLiteral("play");

// Integers become qlonglong, strings and statuses their text, arrays converted element by element;
// any other kind, errors included, gives an invalid QVariant.
QVariant toVariant(const cluster::RedisReply& r) {
  using K = cluster::RedisReply::Kind;
  switch (r.kind) {
    case K::integer:
      return QVariant(qlonglong(r.integer));
    case K::string:
    case K::status:
      return QVariant(r.text);
    case K::array: {
      QVariantList list;
      for (const auto& e : r.elements) list.append(toVariant(e));
      return list;
    }
    default:
      return {};
  }
}

}  // namespace

void BusLink::connectTo(RemotePlay& play) {
  // The bus is the context object, so these connections end with it.
  QObject::connect(&_bus, &cluster::ClusterBus::envelopeReceived, &_bus,
                   [&play](const QString&, const QJsonObject& env) {
                     if (env.value("area").toString() == kArea) play.received(env);
                   });
  QObject::connect(&_bus, &cluster::ClusterBus::nodeDown, &_bus,
                   [&play](const QString& node) { play.nodeGone(node); });
}

QString BusLink::nodeId() const {
  return _bus.nodeId();
}

void BusLink::toNode(const QString& node, const QJsonObject& msg) {
  QJsonObject env = msg;
  env["area"] = kArea;
  _bus.publish(node, env);
}

void BusLink::command(const QByteArrayList& args, std::function<void(const QVariant&)> done) {
  _bus.command(args, [done = std::move(done)](const cluster::RedisReply& r) {
    if (done) done(toVariant(r));
  });
}

bool BusLink::nodeAlive(const QString& node) const {
  return _bus.nodes().contains(node);
}
