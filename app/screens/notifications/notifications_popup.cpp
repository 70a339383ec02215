/*
 * Builds the inbox overlay: a translucent widget covering the host, whose own paint is a dimming
 * veil, holding a gold-edged panel with a header and a scrolling list of one card per
 * notification. The constructor assembles the panel, connects the state's change signal to a full
 * list rebuild, presents the overlay and starts a 0 to 1 animation. That animation drives both the
 * veil's alpha and a grow-and-fade effect on the panel, which is removed once it reaches 1. Every
 * rebuild re-measures the panel through place(). Closing is guarded so hiding, the closed signal
 * and deletion happen once, and a tapped tournament card closes the popup before the registered
 * opener runs.
 */
#include "notifications_popup.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app.h"
#include "elements/kit_button.h"
#include "elements/kit_paint.h"
#include "notif_card.h"
#include "services/app_session.h"
#include "services/notifications_state.h"
#include "theme.h"

namespace {

// A function-local static, so setTournamentOpener and card taps share one instance; it starts
// empty, and an empty std::function tests false where it is called.
TournamentOpener& tournamentOpener() {
  static TournamentOpener opener;
  return opener;
}

// Fades the panel's picture in while it grows from its top-left corner.
class GrowFadeEffect : public QGraphicsEffect {
 public:
  using QGraphicsEffect::QGraphicsEffect;
  // Stores the appearance fraction, 0 to 1, and schedules a redraw so the next draw uses it.
  void setProgress(double t) {
    _t = t;
    update();
  }

 protected:
  void draw(QPainter* painter) override {
    // Through the source picture: drawing the source directly paints nothing for widgets inside a scroll
    // area when a page is rendered into an image.
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    // Scale runs linearly from kStartScale at t = 0 to 1 at t = 1; at t = 0.5 it is 0.94 + 0.06 ×
    // 0.5 = 0.97. Translating before scaling keeps the picture's top-left corner fixed while it
    // grows toward the bottom-right.
    const double scale = NotificationsPopup::kStartScale + (1 - NotificationsPopup::kStartScale) * _t;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplied rather than set, so any opacity the painter already carries is kept.
    painter->setOpacity(painter->opacity() * _t);
    painter->translate(offset);
    painter->scale(scale, scale);
    painter->drawPixmap(QPointF(0, 0), picture);
    painter->restore();
  }

 private:
  double _t = 0;
};

class PanelFrame : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Presses on the panel stay in it; only those outside reach the veil, which closes.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel on each side so the 1.5-wide outline is not clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, argb(0xFF4A2F22));
    g.setColorAt(1, argb(TazraPalette::earth));
    p.setPen(QPen(withOpacity(TazraPalette::gold, 0.7), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(box, 18, 18);
    // The divider under the header.
    p.setPen(QPen(withOpacity(TazraPalette::gold, 0.3), 1));
    // At kHeaderHeight + 0.5 the one-pixel pen covers exactly the pixel row the constructor
    // reserves after the header, 14 pixels in from each side.
    p.drawLine(QPointF(box.left() + 14, NotificationsPopup::kHeaderHeight + 0.5),
               QPointF(box.right() - 14, NotificationsPopup::kHeaderHeight + 0.5));
  }
};

// A fixed-size widget, transparent to the mouse, that draws one named icon in one colour, with 8
// extra pixels around its nominal size.
class IconGlyph : public QWidget {
 public:
  IconGlyph(QString name, QRgb color, double size, QWidget* parent)
      : QWidget(parent), _name(std::move(name)), _color(color), _size(size) {
    setFixedSize(int(size) + 8, int(size) + 8);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintIcon(&p, rect(), _name, argb(_color), _size);
  }

 private:
  QString _name;
  QRgb _color;
  double _size;
};

// The header's round close button: a faint disc under the icon while hovered, a brighter one while
// pressed, and the focus mark over both.
class CloseButton : public KitButton {
 public:
  explicit CloseButton(QWidget* parent) : KitButton(parent) {
    setObjectName(QStringLiteral("notificationsClose"));
    setToolTip(QStringLiteral("إغلاق"));
    setAccessibleName(QStringLiteral("إغلاق"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, isDown() ? 40 : 20));
      p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    paintIcon(&p, rect(), u"close", argb(TazraPalette::mutedSand), 22);
    paintFocusMark(&p, QRectF(rect()).adjusted(2, 2, -2, -2), 18);
  }
};

// Walks up from context to the first TazraApp ancestor and uses its content host; with none, the
// popup covers context's top-level window. Context must not be null, which showNotificationsPopup
// checks.
QWidget* hostFor(QWidget* context) {
  for (QWidget* w = context; w; w = w->parentWidget())
    if (auto* app = qobject_cast<TazraApp*>(w)) return app->contentHost();
  return context->window();
}

}  // namespace

void setTournamentOpener(TournamentOpener opener) {
  tournamentOpener() = std::move(opener);
}

// Width is kWideWidth on screens at least kWideFrom wide, otherwise the screen width less both
// margins, never below 0. Height is header, divider pixel, list and bottom inset, capped at
// kMaxHeightFraction of the screen. Example: 360×800 with a 500-high list gives width 336 and
// wanted 56 + 1 + 500 + 10 = 567, under the cap of 576, so 336×567.
QSize NotificationsPopup::panelSize(QSize screen, int listHeight) {
  const int width = screen.width() >= kWideFrom ? kWideWidth : qMax(0, screen.width() - 2 * kMargin);
  const int wanted = kHeaderHeight + 1 + listHeight + kBottomInset;
  return {width, qMin(wanted, int(screen.height() * kMaxHeightFraction))};
}

NotificationsPopup::NotificationsPopup(QWidget* context, bool followActions, NotificationsState* state,
                                       QWidget* host)
    : OverlayDialog(host), _context(context), _follow(followActions), _state(state) {
  setObjectName(QStringLiteral("notificationsPopup"));
  setAttribute(Qt::WA_TranslucentBackground);

  _panel = new PanelFrame(this);
  _panel->setObjectName(QStringLiteral("notificationsPanel"));
  auto* col = new QVBoxLayout(_panel);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* header = new QWidget(_panel);
  header->setFixedHeight(kHeaderHeight);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(14, 0, 8, 0);
  row->setSpacing(8);
  row->addWidget(new IconGlyph(QStringLiteral("notifications"), TazraPalette::lightGold, 24, header));
  auto* title = new QLabel(header);
  title->setTextFormat(Qt::PlainText);
  title->setText(QStringLiteral("الإشعارات"));
  title->setFont(cairoFont(18, 800));
  QPalette tp = title->palette();
  tp.setColor(QPalette::WindowText, argb(TazraPalette::lightGold));
  title->setPalette(tp);
  row->addWidget(title, 1);
  auto* close = new CloseButton(header);
  connect(close, &QAbstractButton::clicked, this, &NotificationsPopup::closePopup);
  row->addWidget(close);
  col->addWidget(header);
  col->addSpacing(1);  // the divider the frame paints

  _scroll = new QScrollArea(_panel);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  _scroll->viewport()->setAutoFillBackground(false);
  styleThinScrollBar(_scroll);
  // Created without a parent; setWidget below gives the scroll area ownership of it.
  _list = new QWidget;
  _listBox = new QVBoxLayout(_list);
  _listBox->setContentsMargins(12, 10, 12, 12);
  _listBox->setSpacing(kCardGap);
  _scroll->setWidget(_list);
  _list->setAutoFillBackground(false);  // after setWidget, which turns it on: the panel shows through
  col->addWidget(_scroll, 1);
  col->addSpacing(kBottomInset);  // keeps the list off the rounded lower corners

  // Progress 0 keeps the panel invisible and at the start scale until the animation runs.
  auto* effect = new GrowFadeEffect(_panel);
  effect->setProgress(0);
  _panel->setGraphicsEffect(effect);
  _appear.setDuration(kAppearMs);
  _appear.setStartValue(0.0);
  _appear.setEndValue(1.0);
  _appear.setEasingCurve(QEasingCurve::OutCubic);
  connect(&_appear, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { _setAppearance(v.toDouble()); });

  // Without a state, no rebuild is ever triggered and the list keeps showing the empty text.
  if (_state) connect(_state, &NotificationsState::changed, this, &NotificationsPopup::_rebuildList);
  _rebuildList();
  present();
  _appear.start();
}

bool NotificationsPopup::showsEmptyText() const {
  return _empty != nullptr;
}

// Stopping first keeps a later animation step from overwriting the jump to 1.
void NotificationsPopup::finishAppearance() {
  _appear.stop();
  _setAppearance(1);
}

// The effect is looked up on every call, not cached: once t reaches 1 it is removed, which deletes
// it, and later calls find none and only repaint the veil.
void NotificationsPopup::_setAppearance(double t) {
  _appearance = t;
  if (auto* effect = dynamic_cast<GrowFadeEffect*>(_panel->graphicsEffect())) {
    if (t >= 1) {
      _panel->setGraphicsEffect(nullptr);  // fully shown: draw the panel plainly from now on
    } else {
      effect->setProgress(t);
    }
  }
  update();
}

void NotificationsPopup::_rebuildList() {
  // Entries come and go with the inbox; rebuilding a few dozen small cards is cheaper than diffing them.
  const int scrollPos = _scroll->verticalScrollBar()->value();
  while (QLayoutItem* item = _listBox->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Later: a card may be rebuilt away while it is still delivering its tap.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  _cards.clear();
  _empty = nullptr;
  const QList<AppNotification> items = _state ? _state->items() : QList<AppNotification>();
  if (items.isEmpty()) {
    _empty = new QLabel(_list);
    _empty->setTextFormat(Qt::PlainText);
    _empty->setText(kEmptyText);
    _empty->setObjectName(QStringLiteral("notificationsEmpty"));
    _empty->setFont(cairoFont(14, 600));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setMinimumHeight(72);
    QPalette pal = _empty->palette();
    pal.setColor(QPalette::WindowText, argb(TazraPalette::mutedSand));
    _empty->setPalette(pal);
    _listBox->addWidget(_empty);
    _empty->show();  // now, not queued: the panel's height is measured below
  } else {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const AppNotification& n : items) {
      auto* card = new NotifCard(n, now, _list);
      connect(card, &NotifCard::tapped, this, &NotificationsPopup::_onCardTapped);
      _cards.append(card);
      _listBox->addWidget(card);
      card->show();
    }
  }
  // The trailing stretch keeps a few cards packed at the top when the list area is taller than
  // they need.
  _listBox->addStretch(1);
  place();
  _scroll->verticalScrollBar()->setValue(scrollPos);
}

// Fills the host with the veil, then sizes the panel in two passes: the width for the host first,
// then the list's height at that width, then the final size from that height.
void NotificationsPopup::place() {
  QWidget* host = parentWidget();
  if (!host) return;
  setGeometry(host->rect());
  const int width = panelSize(host->size(), 0).width();
  // Cards wrap their text, so the list's height depends on the width it gets.
  const int inner = qMax(0, width - 2);
  const int listHeight =
      _listBox->hasHeightForWidth() ? _listBox->totalHeightForWidth(inner) : _list->sizeHint().height();
  const QSize size = panelSize(host->size(), listHeight);
  // Anchored kMargin in from the host's top-left; on a narrow screen the computed width leaves the
  // same margin on the right.
  _panel->setGeometry(kMargin, kMargin, size.width(), size.height());
}

bool NotificationsPopup::eventFilter(QObject* watched, QEvent* event) {
  // When the host gains a child while this popup is open, raising it keeps the veil and panel
  // above that child; a closing popup stops doing so.
  if (watched == parentWidget() && event->type() == QEvent::ChildAdded && !_closing) raise();
  return OverlayDialog::eventFilter(watched, event);
}

void NotificationsPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The veil over the screens beneath, fading in with the panel.
  p.fillRect(rect(), QColor(0, 0, 0, int(138 * _appearance)));
}

void NotificationsPopup::mousePressEvent(QMouseEvent*) {
  // Presses inside the panel are the panel's; anything reaching here fell outside it.
  closePopup();
}

void NotificationsPopup::closePopup() {
  // Guarded so that cancel, the close button, an outside press and a card tap, in any combination,
  // emit closed once and schedule one deletion.
  if (_closing) return;
  _closing = true;
  hide();
  emit closed();
  deleteLater();
}

// Ignored when actions are not followed, the popup is closing, or the notification has no
// tournament id. The screen to open from is read before closing, falling back to the host when the
// context widget is gone, and the opener runs after closePopup.
void NotificationsPopup::_onCardTapped(const AppNotification& n) {
  if (!_follow || _closing) return;
  const auto id = n.tournamentId();
  if (!id) return;
  QWidget* from = _context ? _context.data() : parentWidget();
  closePopup();
  if (const TournamentOpener& open = tournamentOpener()) open(from, *id);
}

NotificationsPopup* showNotificationsPopup(QWidget* context, bool followActions, NotificationsState* state,
                                           OnlineService* online) {
  // A null context returns null without contacting the server. The session is fetched only when
  // state or online is missing, and it fills only the missing ones.
  if (!context) return nullptr;
  AppSession* session = (!state || !online) ? &AppSession::instance() : nullptr;
  if (!state) state = &session->notifications();
  if (!online) online = &session->online();
  // Read first, then fetch: the server answers in order, so the inbox it sends back already counts
  // nothing unread and the badge, cleared at once below, stays cleared.
  online->readNotifications();
  online->getNotifications();
  state->markAllReadLocal();
  // The popup deletes itself once closed, so a caller keeping the returned pointer should drop it
  // on closed().
  return new NotificationsPopup(context, followActions, state, hostFor(context));
}
