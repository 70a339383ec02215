#pragma once
// The centre in the running server: answers "get_center" from a snapshot kept in memory, and every
// centerPollMs reloads what the operator published, sends out queued broadcasts and refreshes the live
// reward multiplier.

#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include "center_store.h"

class ServerHub;

namespace center {

// The largest multiplier of the events live at nowMs (at least 1), from what the last poll read; cheap
// enough for every payout.
int multiplierAt(qint64 nowMs);

class CenterService : public QObject {
 public:
  explicit CenterService(ServerHub& hub);
  ~CenterService() override;

  // Reads the items and sends the queued broadcasts now, as the timer does.
  void poll();
  // What "get_center" answers.
  const QJsonObject& snapshot() const { return _snapshot; }

 private:
  void _refresh();
  void _deliver(const Broadcast& b);
  // The address the pictures are served under, without the trailing slash.
  QString _imageBase() const;

  ServerHub& _hub;
  QTimer _timer;
  QJsonObject _snapshot;
};

}  // namespace center
