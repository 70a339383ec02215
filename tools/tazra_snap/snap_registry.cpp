#include "snap_registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLayout>
#include <QPainter>
#include <QWidget>
#include <memory>

int SnapRequest::intValue(const QString& name, int fallback, int min, int max, bool* ok) const {
  if (!options.contains(name)) return fallback;
  bool parsed = false;
  const int v = options.value(name).toInt(&parsed);
  if (!parsed || v < min || v > max) {
    if (ok) *ok = false;
    return fallback;
  }
  return v;
}

std::map<QString, SnapPicture>& snapRegistry() {
  static std::map<QString, SnapPicture> registry;
  return registry;
}

bool registerSnap(SnapPicture picture) {
  const QString name = picture.name;
  return snapRegistry().emplace(name, std::move(picture)).second;
}

QImage snapWidget(QWidget* widget, const SnapRequest& request) {
  std::unique_ptr<QWidget> owned(widget);
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  widget->resize(request.size);
  widget->show();
  // Let the first frame's posted work (layouts, zero timers, the gate's session start) settle.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  if (widget->layout()) widget->layout()->activate();
  QImage image(request.size * request.dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(request.dpr);
  image.fill(Qt::transparent);
  // Through a painter that has the application's direction, as on screen: rendering straight into an
  // image leaves its painters without a direction, so right-to-left alignments would not be mirrored.
  QPainter painter(&image);
  painter.setLayoutDirection(QGuiApplication::layoutDirection());
  widget->render(&painter);
  painter.end();
  return image;
}
