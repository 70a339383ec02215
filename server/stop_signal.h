#pragma once
// SIGTERM and SIGINT turned into a Qt signal: the handler only writes the signal's number to a pipe, and a
// socket notifier reads it on the event loop, where stopping may do anything.

#include <QObject>

class QSocketNotifier;

class StopSignal : public QObject {
  Q_OBJECT
 public:
  // Catches SIGTERM and SIGINT from now on. One per process.
  explicit StopSignal(QObject* parent = nullptr);
  ~StopSignal() override;
  // False when the pipe or the handlers could not be set up (the default actions then stay).
  bool ok() const { return _notifier != nullptr; }

 signals:
  void received(int signal);

 private:
  void _read();
  QSocketNotifier* _notifier = nullptr;
};
