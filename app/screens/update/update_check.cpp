#include "screens/update/update_check.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "screens/update/update_dialog.h"
#include "services/update_service.h"

namespace {

// Waits for the home screen's first paint, then runs one check with the service it owns.
class FirstFrameCheck : public QObject {
 public:
  FirstFrameCheck(QWidget* home, UpdateService* service) : QObject(home), _home(home), _service(service) {
    _service->setParent(this);
    home->installEventFilter(this);
    home->update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == _home && event->type() == QEvent::Paint && !_started) {
      _started = true;
      _home->removeEventFilter(this);
      // After the frame, not inside its painting.
      QTimer::singleShot(0, this, [this] { _check(); });
    }
    return false;
  }

 private:
  void _check() {
    _service->checkForUpdate([this](std::optional<UpdateInfo> offer) {
      QPointer<QWidget> home = _home;
      const QSslConfiguration ssl = _service->sslConfiguration();
      deleteLater();
      // One offer at a time, even when the screen appeared again meanwhile.
      if (!offer || !home || home->findChild<UpdateDialog*>()) return;
      new UpdateDialog(*offer, home, ssl);
    });
  }

  QPointer<QWidget> _home;
  UpdateService* _service;
  bool _started = false;
};

}  // namespace

void checkForUpdateAfterFirstFrame(QWidget* home, UpdateService* service) {
  if (!home || !service) {
    delete service;
    return;
  }
  new FirstFrameCheck(home, service);
}

void scheduleUpdateCheck(QWidget* home) {
#ifdef Q_OS_WIN
  checkForUpdateAfterFirstFrame(home, new UpdateService);
#else
  Q_UNUSED(home);
#endif
}
