#pragma once
// Pictures `tazra_snap` can render. Each lives in its own snap_<name>.cpp and registers itself:
//
//   static const bool registered = registerSnap({"board", "  --flip  turn the board by 180°\n",
//   renderBoard});
//
// A render function receives the request (logical size, device pixel ratio, options) and returns the
// picture, or a null image with `error` set for bad options. snapWidget() renders any widget offscreen.

#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QWidget;

struct SnapRequest {
  QSize size{1280, 720};  // logical pixels
  qreal dpr = 1.0;
  // --name value pairs after the picture's name; flags without a value map to "".
  QMap<QString, QString> options;

  bool has(const QString& name) const { return options.contains(name); }
  QString value(const QString& name, const QString& fallback = {}) const {
    return options.value(name, fallback);
  }
  // An integer option; `ok` turns false (and stays false) when the value is not an integer in range.
  int intValue(const QString& name, int fallback, int min, int max, bool* ok) const;
};

using SnapRender = std::function<QImage(const SnapRequest& request, QString* error)>;

struct SnapPicture {
  QString name;
  QString options;  // help lines for the picture's own options, indented by two spaces
  SnapRender render;
};

std::map<QString, SnapPicture>& snapRegistry();
bool registerSnap(SnapPicture picture);

// Lays `widget` out at the request's logical size, lets pending events and timers of the first frame run,
// and paints it into an image of size × dpr device pixels. Takes ownership of the widget.
QImage snapWidget(QWidget* widget, const SnapRequest& request);
