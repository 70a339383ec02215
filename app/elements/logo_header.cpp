/*
 * Paints the whole logo column in one paintEvent, centred on the widget's width. From the top down
 * it draws an ornament, the framed logo box, a second ornament, the gold title, the tagline and a
 * short gold bar. A running y steps through the fixed heights in the constants, so sizeHint and
 * paintEvent must add the same parts and gaps.
 */
#include "logo_header.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include "gold_text.h"
#include "kit_paint.h"
#include "ornament.h"
#include "theme.h"

namespace {
// Heights of the column's parts, top to bottom, and the gaps between them.
constexpr double kGlowRoom = 40;  // the logo's glow spills into the space around the column
// The title and tagline rows are their font sizes × 1.9, leaving line height and shadow room.
constexpr double kOrnament = 28, kBox = 132, kTitle = 36 * 1.9, kLine = 12 * 1.9, kBar = 4, kGap = 8;
}  // namespace

LogoHeader::LogoHeader(const QString& title, const QString& logo, QWidget* parent)
    : QWidget(parent), _title(title) {
  const QString resource = QStringLiteral(":/") + logo;
  // An embedded resource of the same path is preferred; otherwise the path is read from disk. A
  // failed load leaves a null image and triggers the fallback glyph.
  _logo = QImage(QFile::exists(resource) ? resource : logo);
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The minimum height pins the column to its full drawn height, so layouts cannot crop it.
  setMinimumHeight(sizeHint().height());
}

QSize LogoHeader::sizeHint() const {
  // 28+8+132+8+28+8+68.4+22.8+8+4 = 315.2; with a gap above and below that gives a hint of 331,
  // and a width of 200 + 80 = 280.
  const double h = kOrnament + kGap + kBox + kGap + kOrnament + kGap + kTitle + kLine + kGap + kBar;
  return QSize(int(Ornament::kWidth + 2 * kGlowRoom), int(h + 2 * kGap));
}

void LogoHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double cx = width() / 2.0;
  double y = kGap;
  // Draws one ornament at the current y and advances y past it and its gap.
  const auto ornament = [&] {
    p.save();
    p.translate(cx - Ornament::kWidth / 2.0, y);
    OrnamentPainter().paint(&p, QSizeF(Ornament::kWidth, kOrnament));
    p.restore();
    y += kOrnament + kGap;
  };

  ornament();
  const QRectF box(cx - kBox / 2, y, kBox, kBox);
  // A soft gold glow around the 132 px box, made of one centred shadow with a 30 px blur and 2 px
  // spread.
  paintBoxShadows(&p, box, 30, {{withOpacity(TazraPalette::gold, 0.35), QPointF(0, 0), 30, 2}});
  p.setPen(Qt::NoPen);
  p.setBrush(argb(TazraPalette::night));
  p.drawRoundedRect(box, 30, 30);
  const QRectF inner = box.adjusted(2, 2, -2, -2);
  if (!_logo.isNull()) {
    p.save();
    QPainterPath clip;
    // The logo is clipped 2 px inside the box with radius 28, so it sits within the rim drawn last
    // at radius 29.
    clip.addRoundedRect(inner, 28, 28);
    p.setClipPath(clip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(inner, _logo);
    p.restore();
  } else {
    p.setFont(cairoFont(52));
    p.setPen(argb(TazraPalette::sand));
    p.drawText(inner, Qt::AlignCenter, QStringLiteral("\U0001F42A"));
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(argb(TazraPalette::lightGold), 2));
  p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 29, 29);
  y += kBox + kGap;

  ornament();
  GoldText::paint(&p, QRectF(0, y, width(), kTitle), _title,
                  GoldTextStyle{36, 900, Qt::AlignCenter, true, 1});
  y += kTitle;
  p.setFont(cairoFont(12, 400, 1.5));
  p.setPen(withOpacity(TazraPalette::gold, 0.75));
  p.drawText(QRectF(0, y, width(), kLine), Qt::AlignCenter, QStringLiteral("• لعبة تراثية موريتانية •"));
  y += kLine + kGap;
  QLinearGradient bar(QPointF(cx - 45, y), QPointF(cx + 45, y + kBar));
  bar.setColorAt(0, QColor::fromRgba(0xFFFFE7A6));
  bar.setColorAt(0.5, QColor::fromRgba(0xFFD6A64A));
  bar.setColorAt(1, QColor::fromRgba(0xFF9A6A1F));
  p.setPen(Qt::NoPen);
  p.setBrush(bar);
  // A 90 px bar centred under the tagline, its gradient running light to dark across it.
  p.drawRoundedRect(QRectF(cx - 45, y, 90, kBar), 2, 2);
}
