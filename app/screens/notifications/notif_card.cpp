/*
 * Draws one inbox row: a tinted icon square, server-written texts, an age line and, for entries
 * with an action, a chevron. The styled helper gives every label its font, colour and right
 * alignment and makes it ignore the mouse, so presses reach the card. The card tracks hover and
 * press only to repaint. It emits tapped on a left press and release inside it, and only when the
 * notification carries an action.
 */
#include "notif_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "theme.h"

namespace {

// The kind's icon on a square tinted with the kind's colour.
class KindSquare : public QWidget {
 public:
  // The square has a fixed size of kIconSquare, with a 22-pixel icon drawn inside it.
  KindSquare(QString icon, QRgb color, QWidget* parent)
      : QWidget(parent), _icon(std::move(icon)), _color(color) {
    setFixedSize(NotifCard::kIconSquare, NotifCard::kIconSquare);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(_color, 0.45), 1));
    p.setBrush(withOpacity(_color, 0.16));
    p.drawRoundedRect(box, 10, 10);
    paintIcon(&p, box, _icon, argb(_color), 22);
  }

 private:
  QString _icon;
  QRgb _color;
};

class Chevron : public QWidget {
 public:
  explicit Chevron(QWidget* parent) : QWidget(parent) { setFixedSize(20, 24); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Pointing the way the page reads on: to the left in Arabic.
    paintIcon(&p, rect(), layoutDirection() == Qt::RightToLeft ? u"chevron_left" : u"chevron_right",
              argb(TazraPalette::mutedSand), 22);
  }
};

template <typename Label>
Label* styled(Label* l, const QFont& font, QRgb color) {
  l->setFont(font);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, argb(color));
  l->setPalette(pal);
  // With the labels transparent to the mouse, the card's own press and release handlers receive
  // every click on the text.
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}

// Titles and bodies come from the server.
OutsideLabel* serverText(const QString& text, int maxChars, const QFont& font, QRgb color, QWidget* parent) {
  // The server text is cut to maxChars and wrapped over as many lines as it needs.
  auto* l = styled(new OutsideLabel(OutsideLabel::Fit::Wrap, parent), font, color);
  l->setOutsideText(text, maxChars);
  return l;
}

}  // namespace

NotifCard::NotifCard(const AppNotification& notification, qint64 nowMs, QWidget* parent)
    : QFrame(parent), _n(notification) {
  setObjectName(QStringLiteral("notifCard"));
  // The card is forced right to left, so the square comes first on the right and the chevron ends
  // the row on the left.
  setLayoutDirection(Qt::RightToLeft);
  setAttribute(Qt::WA_Hover);
  if (reacts()) setCursor(Qt::PointingHandCursor);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(12);
  // AlignTop keeps the square beside the title when the texts wrap onto several lines.
  row->addWidget(new KindSquare(_n.kindIcon(), _n.kindColor(), this), 0, Qt::AlignTop);
  auto* col = new QVBoxLayout;
  col->setSpacing(2);
  col->addWidget(
      serverText(_n.title, outside_text::kLineChars, cairoFont(15, 700), TazraPalette::sand, this));
  if (!_n.body.isEmpty()) {
    // The body gets the paragraph limit while the title gets the line limit. _body stays null
    // without a body, which is what showsBody() reports.
    _body = serverText(_n.body, outside_text::kParagraphChars, cairoFont(13), TazraPalette::mutedSand, this);
    col->addWidget(_body);
  }
  // The age is a plain label with PlainText format. Its text is computed once from nowMs and is
  // not refreshed afterwards.
  _age = styled(new QLabel(this), cairoFont(11, 600), 0xB3CDBE9E);
  _age->setTextFormat(Qt::PlainText);
  _age->setText(_n.ageText(nowMs));
  _age->setObjectName(QStringLiteral("notifAge"));
  col->addWidget(_age);
  row->addLayout(col, 1);
  if (reacts()) {
    _chevron = new Chevron(this);
    row->addWidget(_chevron, 0, Qt::AlignVCenter);
  }
}

QString NotifCard::ageText() const {
  return _age->text();
}

void NotifCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // Cards without an action never light up, even under the mouse.
  const bool lit = reacts() && (_hover || _pressed);
  p.setPen(QPen(withOpacity(TazraPalette::gold, lit ? 0.55 : 0.25), 1));
  // The white fill's alpha is 26 when pressed, 18 when only hovered and 10 at rest.
  p.setBrush(QColor(255, 255, 255, _pressed ? 26 : lit ? 18 : 10));
  p.drawRoundedRect(box, 14, 14);
}

void NotifCard::mousePressEvent(QMouseEvent* event) {
  // Cards without an action, and buttons other than the left one, pass the press to QFrame.
  if (!reacts() || event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  _pressed = true;
  update();
}

void NotifCard::mouseReleaseEvent(QMouseEvent* event) {
  // A release with no matching press of ours goes to QFrame.
  if (!_pressed) return QFrame::mouseReleaseEvent(event);
  _pressed = false;
  update();
  // Releasing outside the card cancels the tap; the card emits its own copy of the notification.
  if (rect().contains(event->position().toPoint())) emit tapped(_n);
}

void NotifCard::enterEvent(QEnterEvent* event) {
  // Hover is tracked on every card but shows only on cards that react.
  _hover = true;
  update();
  QFrame::enterEvent(event);
}

void NotifCard::leaveEvent(QEvent* event) {
  _hover = false;
  update();
  QFrame::leaveEvent(event);
}
