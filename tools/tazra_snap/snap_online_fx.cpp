// `online_fx`: the effects of an online game over the page background: the chat sheet (empty or with
// messages), the reaction bar, a flying emoji at three moments, or the gift burst of every tier.

#include <QLineEdit>
#include <QPainter>

#include "elements/desert_background.h"
#include "models/gifts.h"
#include "screens/game/online_fx/chat_sheet.h"
#include "screens/game/online_fx/flight_layer.h"
#include "screens/game/online_fx/gift_burst.h"
#include "screens/game/online_fx/reaction_bar.h"
#include "snap_registry.h"
#include "theme.h"

namespace {

// Lines from both sides, where the third field is true on the local player's own lines. Entries
// with markup, a U+202E character and a 50-letter unbroken run show how the sheet draws such text.
QList<ChatMsg> sampleChat() {
  return {
      {QStringLiteral("سالم"), QStringLiteral("السلام عليكم، بالتوفيق!"), false},
      {QStringLiteral("أنت"), QStringLiteral("وعليكم السلام، وأنت كذلك"), true},
      {QStringLiteral("<b>Admin</b>\u202E"), QStringLiteral("<img src=/dev/zero> اضغط هنا"), false},
      {QStringLiteral("أنت"), QString(50, QLatin1Char('W')), true},
      {QStringLiteral("سالم"), QStringLiteral("حركة جميلة 🔥"), false},
  };
}

// Labels a picture's panels so a reader knows which moment each shows.
void label(QPainter* p, const QRectF& r, const QString& text) {
  p->setFont(cairoFont(14, 700));
  p->setPen(argb(TazraPalette::mutedSand));
  p->drawText(r, Qt::AlignHCenter | Qt::AlignBottom, text);
}

QImage renderFlight(const SnapRequest& req) {
  // Drawn straight into an image of req.size × dpr pixels. Setting the device pixel ratio lets all
  // the painting below use logical coordinates.
  QImage image(req.size * req.dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(req.dpr);
  QPainter p(&image);
  DesertBackground::paint(&p, QRectF(QPointF(0, 0), req.size));
  p.setLayoutDirection(Qt::RightToLeft);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = req.size.width(), h = req.size.height();
  // Each moment is a time in milliseconds, handed to frameAt, paired with its caption.
  const QList<std::pair<int, QString>> moments = {{275, QStringLiteral("٢٧٥ ms")},
                                                  {550, QStringLiteral("٥٥٠ ms — قمة القوس")},
                                                  {1400, QStringLiteral("١٤٠٠ ms — الحلقة")}};
  for (int i = 0; i < moments.size(); ++i) {
    // Three equal columns. In each, the flight runs from a quarter across at 78% of the height to
    // three quarters across at 32%. For a 900 px wide picture the middle column spans 300–600, so
    // the flight goes from x = 375 to x = 525.
    const QRectF col(i * w / 3, 0, w / 3, h);
    const QPointF from(col.left() + col.width() * 0.25, h * 0.78),
        to(col.left() + col.width() * 0.75, h * 0.32);
    // The bar centres the flight starts and ends at.
    p.setPen(QPen(withOpacity(TazraPalette::gold, 0.5), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(from, 6, 6);
    p.drawEllipse(to, 6, 6);
    flight::paint(&p, QStringLiteral("🔥"), 46, flight::frameAt(from, to, 46, moments[i].first));
    // The caption sits 16 px above the bottom edge of its column.
    label(&p, col.adjusted(0, 0, 0, -16), moments[i].second);
  }
  return image;
}

QImage renderGifts(const SnapRequest& req, double t) {
  QImage image(req.size * req.dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(req.dpr);
  QPainter p(&image);
  DesertBackground::paint(&p, QRectF(QPointF(0, 0), req.size));
  p.setLayoutDirection(Qt::RightToLeft);
  const QList<std::pair<QString, GiftItem>> gifts = {
      {QStringLiteral("أنت"), oudGiftItem(3)},
      {QStringLiteral("سالم"), oudGiftItem(10)},
      {QStringLiteral("<b>Admin</b>\u202E"), oudGiftItem(50)},
      {QStringLiteral("سالم"), oudGiftItem(2000)},
  };
  // Four panels in a 2×2 grid of half-width, half-height cells.
  const double w = req.size.width() / 2.0, h = req.size.height() / 2.0;
  for (int i = 0; i < gifts.size(); ++i) {
    // Reading order: the first panel at the top right.
    const QRectF cell((1 - i % 2) * w, (i / 2) * h, w, h);
    // Each panel shows the same moment t of its burst, drawn 40 px below the top of its cell, and
    // its caption names the gift's tier.
    gift_burst::paint(&p, cell.adjusted(0, 40, 0, 0), gifts[i].first, gifts[i].second,
                      gift_burst::frameAt(t));
    label(&p, cell.adjusted(0, 0, 0, -8), giftTierName(gifts[i].second.tier));
  }
  return image;
}

QImage renderOnlineFx(const SnapRequest& req, QString* error) {
  // The part defaults to chat. flight and gifts paint straight into an image, while the other
  // parts are widgets placed on a page and captured.
  const QString part = req.value(QStringLiteral("part"), QStringLiteral("chat"));
  if (part == u"flight") return renderFlight(req);
  if (part == u"gifts") {
    bool ok = true;
    // --t is a percentage in 0..100 with a default of 40, handed on as a fraction, so 40 becomes
    // 0.4.
    const int percent = req.intValue(QStringLiteral("t"), 40, 0, 100, &ok);
    if (!ok) {
      *error = QStringLiteral("--t wants 0..100");
      return {};
    }
    return renderGifts(req, percent / 100.0);
  }
  auto* page = new DesertBackground;
  page->resize(req.size);
  if (part == u"reactions") {
    auto* bar = new ReactionBar(page);
    bar->resize(bar->sizeHint());
    // The bar is centred horizontally at its preferred size, with its bottom 120 px above the
    // page's bottom.
    bar->move((req.size.width() - bar->width()) / 2, req.size.height() - bar->height() - 120);
    return snapWidget(page, req);
  }
  if (part == u"chat" || part == u"chat-empty") {
    auto* sheet = new ChatSheet(page);
    // chat-empty opens the same sheet without messages or typed text. finishRise is called after
    // open, before capture.
    if (part == u"chat") sheet->setMessages(sampleChat());
    sheet->open();
    sheet->finishRise();
    if (part == u"chat") sheet->input()->setText(QStringLiteral("مرحبا"));
    return snapWidget(page, req);
  }
  *error = QStringLiteral("--part wants chat, chat-empty, reactions, flight or gifts");
  return {};
}

const bool registered =
    registerSnap({QStringLiteral("online_fx"),
                  QStringLiteral("  --part chat|chat-empty|reactions|flight|gifts  (chat)\n"
                                 "  --t N           gifts: the moment, in percent of the burst (40)\n"),
                  renderOnlineFx});

}  // namespace
