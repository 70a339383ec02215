// `centre`: the centre with sample banners (one with a picture, one on the gold fallback), a live and an
// upcoming event, and news with and without a picture; empty, or waiting for the server.

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app.h"
#include "navigator.h"
#include "screens/centre/center_screen.h"
#include "screens/centre/picture_loader.h"
#include "snap_registry.h"

namespace {

// Both addresses serve only as keys. renderCentre stores a painted picture under each, and
// sampleCentre gives them to the first banner and the pinned news item.
const QString kBannerUrl = QStringLiteral("https://tazra.example/center/0123456789abcdef.png");
const QString kNewsUrl = QStringLiteral("https://tazra.example/center/fedcba9876543210.png");

// A dusk over dunes, standing in for a picture the server would serve.
QImage dunes(const QSize& size, QRgb sky, QRgb sand) {
  // Paints a vertical gradient from sky to a fixed warm colour, then a pale disc centred at 72% of
  // the width and 35% of the height with a radius of 12% of the height, then three dune bands over
  // it.
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, size.height());
  g.setColorAt(0, QColor::fromRgb(sky));
  g.setColorAt(1, QColor::fromRgb(0xFFF2B36B));
  p.fillRect(image.rect(), g);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xF1, 0xC1));
  p.drawEllipse(QPointF(size.width() * 0.72, size.height() * 0.35), size.height() * 0.12,
                size.height() * 0.12);
  // Each dune starts 13% of the height lower than the last and is one shade darker (darker 100,
  // 118, 136). For a height of 320, the bases lie at about 198, 240 and 282.
  for (int i = 0; i < 3; ++i) {
    QPainterPath dune;
    const double base = size.height() * (0.62 + i * 0.13);
    dune.moveTo(0, base);
    dune.cubicTo(size.width() * 0.3, base - size.height() * 0.18, size.width() * 0.6,
                 base + size.height() * 0.1, size.width(), base - size.height() * 0.08);
    // Closing the path down the right edge and along the bottom fills each dune down to the
    // image's bottom edge.
    dune.lineTo(size.width(), size.height());
    dune.lineTo(0, size.height());
    p.setBrush(QColor::fromRgb(sand).darker(100 + i * 18));
    p.drawPath(dune);
  }
  return image;
}

// Every time is in milliseconds relative to now, so the screen sees one live event and two
// upcoming ones whatever the clock reads. Only the first banner has an image; the other two have
// none.
QJsonObject sampleCentre(qint64 now) {
  const QJsonArray banners{
      QJsonObject{
          {"id", 1}, {"title", QStringLiteral("بطولة موريتانيا — سجّل الآن")}, {"imageUrl", kBannerUrl}},
      QJsonObject{{"id", 2}, {"title", QStringLiteral("عطلة نهاية الأسبوع: بعرة مضاعفة")}},
      QJsonObject{{"id", 3}, {"title", QStringLiteral("إطار الجمل الجديد في المتجر")}}};
  // Event 4 began an hour ago and ends in 2 days 5 hours, which is 190,800,000 ms. Event 5 starts
  // in 90 s, and event 6 starts in 3 h 7 min, which is 11,220,000 ms.
  const QJsonArray events{QJsonObject{{"id", 4},
                                      {"title", QStringLiteral("بعرة مضاعفة")},
                                      {"body", QStringLiteral("كل فوز في المباريات يمنحك ضعف البعرة.")},
                                      {"kind", "double_baraa"},
                                      {"multiplier", 2},
                                      {"startsAt", now - 3'600'000},
                                      {"endsAt", now + (2 * 86400 + 5 * 3600) * 1000LL}},
                          QJsonObject{{"id", 5},
                                      {"title", QStringLiteral("ليالي رمضان")},
                                      {"body", QString()},
                                      {"kind", "ramadan"},
                                      {"multiplier", 1},
                                      {"startsAt", now + 90'000},
                                      {"endsAt", now + 7 * 86'400'000LL}},
                          QJsonObject{{"id", 6},
                                      {"title", QStringLiteral("عيد الاستقلال")},
                                      {"body", QStringLiteral("جوائز خاصة بمناسبة العيد الوطني.")},
                                      {"kind", "national_day"},
                                      {"multiplier", 3},
                                      {"startsAt", now + (3 * 3600 + 7 * 60) * 1000LL},
                                      {"endsAt", now + 2 * 86'400'000LL}}};
  // Item 7 is pinned and carries the picture. The others have none, and item 9 has no body.
  const QJsonArray news{
      QJsonObject{
          {"id", 7},
          {"title", QStringLiteral("انطلاق موسم البطولات")},
          {"body",
           QStringLiteral("بطولة أسبوعية كل جمعة، وبطولة موريتانيا كل أربعة أسابيع مع تصفيات الولايات.")},
          {"kind", "announcement"},
          {"pinned", true},
          {"imageUrl", kNewsUrl}},
      QJsonObject{{"id", 8},
                  {"title", QStringLiteral("تحديث 1.4")},
                  {"body", QStringLiteral("لوحة المتصدرين حسب الولاية، وإصلاحات في اللعب أونلاين.")},
                  {"kind", "update"}},
      QJsonObject{{"id", 9}, {"title", QStringLiteral("صيانة قصيرة ليلة الخميس")}, {"kind", "maintenance"}},
      QJsonObject{{"id", 10},
                  {"title", QStringLiteral("مسابقة الصور")},
                  {"body", QStringLiteral("شاركنا صورة رقعتك!")},
                  {"kind", "event"}}};
  return QJsonObject{{"type", "center"}, {"banners", banners}, {"events", events}, {"news", news}};
}

// The pictures are stored before the screen exists. The shell is shown off screen at the requested
// size, with events processed, before the centre screen is pushed onto its navigator.
QImage renderCentre(const SnapRequest& req, QString*) {
  PictureLoader::remember(kBannerUrl, dunes(QSize(880, 320), 0xFF7A3E2B, 0xFFD9A35B));
  PictureLoader::remember(kNewsUrl, dunes(QSize(880, 300), 0xFF3B2A4A, 0xFFC98F4E));
  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  auto* screen = new CenterScreen(nullptr);
  app->navigator()->push(screen);
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // The screen's clock is frozen at the same now the sample times were built from, so the events'
  // distances from the clock match those set in sampleCentre.
  screen->setClock([now] { return now; });
  // --waiting sends no message at all and overrides --empty. --empty sends a centre message with
  // no banners, events or news.
  if (!req.has(QStringLiteral("waiting")))
    screen->handleMessage(req.has(QStringLiteral("empty")) ? QJsonObject{{"type", "center"}}
                                                           : sampleCentre(now));
  return snapWidget(app, req);
}

const bool registered = registerSnap({QStringLiteral("centre"),
                                      QStringLiteral("  --empty    nothing published\n"
                                                     "  --waiting  the snapshot has not come yet\n"),
                                      renderCentre});

}  // namespace
