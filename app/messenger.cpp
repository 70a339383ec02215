#include "messenger.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "theme.h"

namespace {
constexpr int kMargin = 16;
constexpr int kPadH = 18;
constexpr int kPadV = 12;
constexpr int kMaxWidth = 560;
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
  _text = text;
  _alignment = alignment & Qt::AlignHorizontal_Mask;
  _place();
  show();
  raise();
  update();
  _timer.start(qMax(500, durationMs));
  emit noticeShown(text);
}

void Messenger::hideNotice() {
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
  const int width = qMin(kMaxWidth, host->width() - 2 * kMargin);
  const QFontMetrics fm(font());
  const QRect textBox = fm.boundingRect(QRect(0, 0, qMax(1, width - 2 * kPadH), 10000),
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
  p.setPen(argb(TazraPalette::sand));
  p.setFont(font());
  p.drawText(rect().adjusted(kPadH, kPadV, -kPadH, -kPadV), Qt::TextWordWrap | Qt::AlignVCenter | _alignment,
             _text);
}

void Messenger::mousePressEvent(QMouseEvent*) {
  hideNotice();
}
