/*
 * Shows one floating notice as a child of its host. showNotice sets the text, then sizes and
 * places the widget at the bottom centre, shows and raises it, and starts a single-shot timer that
 * hides it. showActionNotice builds on showNotice, stops that timer and adds an action label drawn
 * as a button at the left edge. An event filter on the host re-places the notice on resize and
 * raises it above newly added children. A tap runs the action or dismisses the notice.
 */
#include "messenger.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "theme.h"

namespace {
constexpr int kMargin = 16;
constexpr int kPadH = 18;
constexpr int kPadV = 12;
constexpr int kMaxWidth = 560;
constexpr int kActionPad = 14;

QFont actionFont() {
  return cairoFont(14, 800);
}
}  // namespace

Messenger::Messenger(QWidget* host) : QWidget(host) {
  setObjectName(QStringLiteral("rootMessenger"));
  setAttribute(Qt::WA_TranslucentBackground);
  setLayoutDirection(Qt::RightToLeft);
  setFont(cairoFont(14, 600));
  hide();
  _timer.setSingleShot(true);
  connect(&_timer, &QTimer::timeout, this, &Messenger::hideNotice);
  host->installEventFilter(this);
}

void Messenger::showNotice(const QString& text, int durationMs, Qt::Alignment alignment) {
  // The action state is cleared first, so a plain notice never keeps an earlier notice's action.
  _actionLabel.clear();
  _action = nullptr;
  _text = text;
  // Only the horizontal part is kept, because the text is always centred vertically when painted.
  _alignment = alignment & Qt::AlignHorizontal_Mask;
  _place();
  show();
  raise();
  update();
  // Durations under half a second are raised to 500 ms, so a duration of 0 still shows the notice
  // briefly.
  _timer.start(qMax(500, durationMs));
  emit noticeShown(text);
}

void Messenger::showActionNotice(const QString& text, const QString& actionLabel,
                                 std::function<void()> action) {
  showNotice(text);
  // The timer started by showNotice is stopped. The layout is redone because the action button
  // narrows the text, which may wrap taller.
  _timer.stop();
  _actionLabel = actionLabel;
  _action = std::move(action);
  _place();
  update();
}

bool Messenger::triggerAction() {
  if (!isVisible() || !_action) return false;
  // The notice goes first: the action may show a notice of its own.
  const std::function<void()> action = std::move(_action);
  hideNotice();
  action();
  return true;
}

QRect Messenger::_actionRect() const {
  if (_actionLabel.isEmpty()) return {};
  // This must match the action width used by _place, or the text would wrap for a different width
  // than it is painted in.
  const int w = QFontMetrics(actionFont()).horizontalAdvance(_actionLabel) + 2 * kActionPad;
  // The end of a right-to-left line: the left edge.
  return QRect(kPadH / 2, 6, w, height() - 12);
}

void Messenger::hideNotice() {
  _action = nullptr;
  _actionLabel.clear();
  _timer.stop();
  hide();
}

bool Messenger::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) _place();
  if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible()) raise();
  return QWidget::eventFilter(watched, event);
}

void Messenger::_place() {
  QWidget* host = parentWidget();
  // For example, a 400 px host gives width 368. The text then wraps in 368 - 36 - the action
  // width, and the height is the wrapped text plus 24, placed 16 px above the host's bottom.
  const int width = qMin(kMaxWidth, host->width() - 2 * kMargin);
  const QFontMetrics fm(font());
  const int actionWidth = _actionLabel.isEmpty()
                              ? 0
                              : QFontMetrics(actionFont()).horizontalAdvance(_actionLabel) + 2 * kActionPad;
  // The 1 px floor keeps the wrap width positive on a very narrow host.
  const QRect textBox = fm.boundingRect(QRect(0, 0, qMax(1, width - 2 * kPadH - actionWidth), 10000),
                                        Qt::TextWordWrap | Qt::AlignCenter, _text);
  const int height = textBox.height() + 2 * kPadV;
  setGeometry((host->width() - width) / 2, host->height() - height - kMargin, width, height);
}

void Messenger::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(withOpacity(TazraPalette::gold, 0.55), 1));
  p.setBrush(argb(0xF23E2723));
  p.drawRoundedRect(box, 14, 14);
  QRect textRect = rect().adjusted(kPadH, kPadV, -kPadH, -kPadV);
  if (const QRect action = _actionRect(); !action.isNull()) {
    textRect.setLeft(action.right() + 1);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(TazraPalette::gold, 0.18));
    p.drawRoundedRect(QRectF(action).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.setPen(argb(TazraPalette::lightGold));
    p.setFont(actionFont());
    p.drawText(action, Qt::AlignCenter, _actionLabel);
  }
  p.setPen(argb(TazraPalette::sand));
  p.setFont(font());
  p.drawText(textRect, Qt::TextWordWrap | Qt::AlignVCenter | _alignment, _text);
}

void Messenger::mousePressEvent(QMouseEvent* event) {
  if (_action && _actionRect().contains(event->position().toPoint())) {
    triggerAction();
    return;
  }
  hideNotice();
}
