/*
 * Builds the centre's event and news cards as layouts of labels inside CenterPanel, which paints
 * the rounded backdrop and its highlighted glow. The center_look helpers map a kind string to an
 * icon, a colour and, for news, a word, with a fallback for any unknown kind; they also format the
 * multiplier and countdown text. EventCard keeps its event, and refresh(now) rewrites the state
 * mark, state text, countdown and highlight; the constructor calls it once, and it can be called
 * again as time passes. NewsCard is built once from its item, and its optional picture shows,
 * stays blank or hides according to the PictureLoader's state.
 */
#include "screens/centre/center_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "screens/centre/picture_loader.h"
#include "screens/settings/settings_rows.h"
#include "theme.h"

namespace center_look {

// Any unmatched kind, including an empty one, gets the red fire look. Event looks leave `word`
// empty.
KindLook eventLook(const QString& kind) {
  if (kind == QLatin1String("double_baraa")) return {QStringLiteral("paid"), 0xFFF5D58A, {}};
  if (kind == QLatin1String("ramadan")) return {QStringLiteral("nightlight_round"), 0xFF1F8A4C, {}};
  if (kind == QLatin1String("national_day")) return {QStringLiteral("flag"), 0xFF8A5C49, {}};
  if (kind == QLatin1String("weekend")) return {QStringLiteral("weekend"), 0xFFB5793B, {}};
  return {QStringLiteral("local_fire_department"), 0xFFC62828, {}};
}

// Any unmatched kind reads as a plain news article.
KindLook newsLook(const QString& kind) {
  if (kind == QLatin1String("announcement"))
    return {QStringLiteral("notifications_active"), 0xFFF5D58A, QStringLiteral("إعلان")};
  if (kind == QLatin1String("update"))
    return {QStringLiteral("system_update"), 0xFF1F8A4C, QStringLiteral("تحديث")};
  if (kind == QLatin1String("maintenance"))
    return {QStringLiteral("build"), 0xFFB5793B, QStringLiteral("صيانة")};
  if (kind == QLatin1String("event"))
    return {QStringLiteral("celebration"), 0xFF8A5C49, QStringLiteral("فعالية")};
  return {QStringLiteral("article"), 0xFFCDBE9E, QStringLiteral("خبر")};
}

QString multiplierText(int multiplier) {
  if (multiplier <= 1) return {};
  // For 3 this gives "×3" between the left-to-right isolate (U+2066) and pop-isolate (U+2069)
  // marks, so the sign stays before the digits inside right-to-left text.
  return QChar(0x2066) + QStringLiteral("×") + QString::number(multiplier) + QChar(0x2069);
}

QString countdownText(const LiveEvent& event, qint64 now) {
  // A live event counts down to its end; any other counts down to its start.
  const bool live = event.isLive(now);
  return (live ? QStringLiteral("ينتهي خلال") : QStringLiteral("يبدأ خلال")) + QLatin1Char(' ') +
         CenterSnapshot::durationText((live ? event.endsAt : event.startsAt) - now);
}

}  // namespace center_look

namespace {

// The kind's icon in a square tinted with its colour.
class KindSquare : public QWidget {
 public:
  KindSquare(const center_look::KindLook& look, QWidget* parent) : QWidget(parent), _look(look) {
    setFixedSize(46, 46);
  }

 protected:
  // The 1-pixel inset keeps the 1.2-pixel border inside the widget. The fill is the kind's colour
  // at 18% and the border at 55%, with the icon in full colour.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(withOpacity(_look.color, 0.18));
    p.setPen(QPen(withOpacity(_look.color, 0.55), 1.2));
    p.drawRoundedRect(box, 12, 12);
    paintIcon(&p, box, _look.icon, argb(_look.color), 26);
  }

 private:
  center_look::KindLook _look;
};

// A label on a pill: gold with a dot before the text (the multiplier), or tinted with an icon (a news kind).
class Pill : public QLabel {
 public:
  // `filled` gives a gold gradient with night-coloured text; otherwise the pill is tinted with
  // `color`, and the text takes that colour.
  Pill(const QString& text, QRgb color, const QString& icon, bool filled, QWidget* parent)
      : QLabel(text, parent), _color(color), _icon(icon), _filled(filled) {
    setTextFormat(Qt::PlainText);
    setFont(cairoFont(12, 800));
    setAlignment(Qt::AlignCenter);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, filled ? argb(TazraPalette::night) : argb(color));
    setPalette(pal);
    // Room for the dot or the icon at the start (the right under right-to-left).
    setContentsMargins(layoutDirection() == Qt::RightToLeft ? 8 : 24, 2,
                       layoutDirection() == Qt::RightToLeft ? 24 : 8, 2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    {
      // The painter lives in its own block so it is destroyed before QLabel::paintEvent paints the
      // text over the pill with its own painter.
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
      if (_filled) {
        QLinearGradient g(box.topLeft(), box.bottomLeft());
        g.setColorAt(0, argb(TazraPalette::lightGold));
        g.setColorAt(1, argb(TazraPalette::gold));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
      } else {
        p.setBrush(withOpacity(_color, 0.16));
        p.setPen(QPen(withOpacity(_color, 0.5), 1));
      }
      p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
      const bool rtl = layoutDirection() == Qt::RightToLeft;
      // The mark area is 16 pixels wide and starts 6 pixels in from the leading edge: box.left() +
      // 6 left to right, or box.right() − 22 under right-to-left.
      const QRectF mark(rtl ? box.right() - 22 : box.left() + 6, box.top(), 16, box.height());
      // With no icon, the mark is a night-coloured dot of radius 3.
      if (_icon.isEmpty()) {
        p.setBrush(argb(TazraPalette::night));
        p.drawEllipse(QPointF(mark.center().x(), mark.center().y()), 3, 3);
      } else {
        paintIcon(&p, mark, _icon, argb(_color), 15);
      }
    }
    QLabel::paintEvent(e);
  }

 private:
  QRgb _color;
  QString _icon;
  bool _filled;
};

// A news picture 150 pixels tall with rounded corners: blank while it loads, gone when it fails.
class NewsPicture : public QWidget {
 public:
  NewsPicture(const QString& url, PictureLoader* pictures, QWidget* parent)
      : QWidget(parent), _url(url), _pictures(pictures) {
    setObjectName(QStringLiteral("newsPicture"));
    setFixedHeight(150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With no loader, or a load that has already failed, the widget is hidden and never connects,
    // so it takes no space in the card.
    if (!_pictures || _pictures->request(_url) == PictureLoader::State::failed) {
      hide();
      return;
    }
    // The signal carries a URL, and settlements for other pictures are ignored. A failure hides
    // the widget, and the repaint shows a ready picture.
    connect(_pictures, &PictureLoader::settled, this, [this](const QString& url) {
      if (url != _url) return;
      if (_pictures->request(_url) == PictureLoader::State::failed) hide();
      update();
    });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // While the picture is loading, nothing is painted, leaving a blank 150-pixel area.
    if (!_pictures || _pictures->request(_url) != PictureLoader::State::ready) return;
    const QImage picture = _pictures->image(_url);
    if (picture.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    p.setClipPath(clip);
    // Covers the rounded box and centres the picture, cutting any overflow evenly, as the banner
    // cards do.
    const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                       size.width(), size.height()),
                picture);
  }

 private:
  QString _url;
  PictureLoader* _pictures;
};

// An outside-text label that wraps onto as many lines as its text needs.
OutsideLabel* wrapped(double size, int weight, QRgb color, QWidget* parent) {
  return outsideLabel(size, weight, color, parent, OutsideLabel::Fit::Wrap);
}

}  // namespace

// ---- CenterPanel -----------------------------------------------------------------------------------------

void CenterPanel::setHighlighted(bool on) {
  // Setting the same value again is a no-op. The state is also exposed as the dynamic property
  // "highlighted".
  if (_highlighted == on) return;
  _highlighted = on;
  setProperty("highlighted", on);
  update();
}

void CenterPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 5-pixel inset leaves a margin around the panel, which the highlighted glow draws into.
  const QRectF box = QRectF(rect()).adjusted(5, 5, -5, -5);
  // Highlighted panels get a gold glow, a 92% opaque fill and a 2-pixel gold border; plain ones
  // get 78% and a faint 1-pixel border.
  if (_highlighted) {
    paintBoxShadows(&p, box, 16, {{withOpacity(TazraPalette::gold, 0.35), QPointF(0, 0), 10, 0}});
    p.setBrush(withOpacity(TazraPalette::earth, 0.92));
    p.setPen(QPen(argb(TazraPalette::gold), 2));
  } else {
    p.setBrush(withOpacity(TazraPalette::earth, 0.78));
    p.setPen(QPen(withOpacity(TazraPalette::gold, 0.25), 1));
  }
  p.drawRoundedRect(box, 16, 16);
}

// ---- EventCard -------------------------------------------------------------------------------------------

EventCard::EventCard(const LiveEvent& event, qint64 now, QWidget* parent)
    : CenterPanel(parent), _event(event) {
  setObjectName(QStringLiteral("eventCard"));
  // The look is taken once here for the kind square; refresh looks it up again for its colours.
  const center_look::KindLook look = center_look::eventLook(event.kind);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(19, 17, 19, 17);
  v->setSpacing(8);

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  top->addWidget(new KindSquare(look, this), 0, Qt::AlignTop);
  auto* heading = new QVBoxLayout;
  heading->setSpacing(2);
  auto* title = outsideLabel(16, 800, TazraPalette::sand, this);
  title->setObjectName(QStringLiteral("eventTitle"));
  title->setOutsideText(event.title);
  heading->addWidget(title);
  auto* stateRow = new QHBoxLayout;
  stateRow->setSpacing(5);
  _stateMark = new QLabel(this);
  _stateMark->setTextFormat(Qt::PlainText);
  _stateMark->setObjectName(QStringLiteral("eventStateMark"));
  _stateMark->setFixedSize(16, 16);
  _stateMark->setAlignment(Qt::AlignCenter);
  stateRow->addWidget(_stateMark);
  _state = textLabel(QString(), 12, 700, TazraPalette::mutedSand, this);
  _state->setObjectName(QStringLiteral("eventState"));
  stateRow->addWidget(_state);
  stateRow->addStretch(1);
  heading->addLayout(stateRow);
  top->addLayout(heading, 1);
  // The pill appears only above 1, where multiplierText is non-empty.
  if (event.multiplier > 1) {
    auto* pill =
        new Pill(center_look::multiplierText(event.multiplier), TazraPalette::gold, QString(), true, this);
    pill->setObjectName(QStringLiteral("eventMultiplier"));
    top->addWidget(pill, 0, Qt::AlignTop);
  }
  v->addLayout(top);

  // The body is added only when present, and is capped at the paragraph length.
  if (!event.body.isEmpty()) {
    auto* body = wrapped(13, 500, TazraPalette::mutedSand, this);
    body->setObjectName(QStringLiteral("eventBody"));
    body->setOutsideText(event.body, outside_text::kParagraphChars);
    v->addWidget(body);
  }

  auto* countdownRow = new QHBoxLayout;
  countdownRow->setSpacing(6);
  countdownRow->addWidget(iconLabel(QStringLiteral("hourglass_bottom"), 16, TazraPalette::lightGold, this));
  _countdown = textLabel(QString(), 13, 700, TazraPalette::lightGold, this);
  _countdown->setObjectName(QStringLiteral("eventCountdown"));
  countdownRow->addWidget(_countdown, 1);
  v->addLayout(countdownRow);
  // The state mark, state text and countdown are created empty above; this first refresh fills
  // them.
  refresh(now);
}

void EventCard::refresh(qint64 now) {
  const bool live = _event.isLive(now);
  const center_look::KindLook look = center_look::eventLook(_event.kind);
  // An event that is not live shows its state text in muted sand instead of the kind's colour.
  const QRgb color = live ? look.color : TazraPalette::mutedSand;
  if (live) {
    // A small glowing dot in the kind's colour.
    QPixmap dot(32, 32);
    // The 32 × 32 pixmap at ratio 2 draws as 16 × 16 logical pixels, matching the mark's fixed
    // size. The glow of radius 8 fills it, around a solid core of radius 3.5.
    dot.setDevicePixelRatio(2);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(8, 8), 8);
    glow.setColorAt(0, withOpacity(look.color, 0.7));
    glow.setColorAt(1, withOpacity(look.color, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(8, 8), 8, 8);
    p.setBrush(argb(look.color));
    p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
    p.end();
    // setPixmap and setText each replace the label's other content, so refresh can switch between
    // the dot and the icon glyph in either direction.
    _stateMark->setFont(QFont());
    _stateMark->setPixmap(dot);
  } else {
    // Not live: the schedule glyph from the icon font, in muted sand.
    _stateMark->setFont(iconFont(15));
    _stateMark->setText(materialIcon(u"schedule"));
    QPalette pal = _stateMark->palette();
    pal.setColor(QPalette::WindowText, argb(TazraPalette::mutedSand));
    _stateMark->setPalette(pal);
  }
  _state->setText(live ? QStringLiteral("جارية الآن") : QStringLiteral("قادمة"));
  QPalette pal = _state->palette();
  pal.setColor(QPalette::WindowText, argb(color));
  _state->setPalette(pal);
  _countdown->setText(center_look::countdownText(_event, now));
  // The glow follows the live state, so it appears when a refresh finds the event live and goes
  // when it is not.
  setHighlighted(live);
}

// ---- NewsCard --------------------------------------------------------------------------------------------

NewsCard::NewsCard(const NewsItem& item, PictureLoader* pictures, QWidget* parent) : CenterPanel(parent) {
  setObjectName(QStringLiteral("newsCard"));
  // A pinned item is highlighted and also gets a pin icon in the badge row.
  setHighlighted(item.pinned);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(17, 17, 17, 17);
  v->setSpacing(8);
  // A picture widget is added only for a non-empty URL; NewsPicture then handles loading and
  // failure.
  if (item.imageUrl && !item.imageUrl->isEmpty())
    v->addWidget(new NewsPicture(*item.imageUrl, pictures, this));

  const center_look::KindLook look = center_look::newsLook(item.kind);
  auto* badgeRow = new QHBoxLayout;
  // The badge is an unfilled pill showing the kind's word, icon and colour.
  auto* badge = new Pill(look.word, look.color, look.icon, false, this);
  badge->setObjectName(QStringLiteral("newsKind"));
  badgeRow->addWidget(badge);
  badgeRow->addStretch(1);
  if (item.pinned) {
    auto* pin = iconLabel(QStringLiteral("push_pin"), 18, TazraPalette::gold, this);
    pin->setObjectName(QStringLiteral("newsPin"));
    badgeRow->addWidget(pin);
  }
  v->addLayout(badgeRow);

  auto* title = wrapped(16, 800, TazraPalette::sand, this);
  title->setObjectName(QStringLiteral("newsTitle"));
  title->setOutsideText(item.title);
  v->addWidget(title);
  if (!item.body.isEmpty()) {
    auto* body = wrapped(13, 500, TazraPalette::mutedSand, this);
    body->setObjectName(QStringLiteral("newsBody"));
    body->setOutsideText(item.body, outside_text::kParagraphChars);
    v->addWidget(body);
  }
}
