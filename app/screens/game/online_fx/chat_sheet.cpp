/*
 * A bottom sheet over the game screen with a title, a scrolling list of message bubbles and a line
 * edit with a send button. setMessages replaces the whole list and rebuilds every bubble. open()
 * runs the rise animation, whose value _risen drives both where place() puts the sheet and how
 * dark paintEvent dims the page. Sending trims the text and emits sendRequested. Hiding the sheet
 * by any means emits closed once.
 */
#include "chat_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "elements/kit_button.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "theme.h"

namespace {

constexpr int kSheetMaxWidth = 640;
constexpr int kPad = 16;
constexpr int kRadius = 22;
constexpr int kBubbleRadius = 14;
// For example, a list 400 pixels wide gives bubbles up to 312.
constexpr double kBubbleShare = 0.78;  // of the list's width
constexpr int kRiseMs = 260;
constexpr QRgb kBrown = 0xFF6D4C2F;

// One message: the sender's name over the text, in the sender's colours. The bubble stands on one side of
// the list at the width its text needs; its height is measured at that width, not at the list's, so a
// wrapped text gets all its lines.
class Bubble : public QWidget {
 public:
  Bubble(const ChatMsg& msg, QWidget* parent) : QWidget(parent), _mine(msg.mine) {
    setObjectName(msg.mine ? QStringLiteral("chatBubbleMine") : QStringLiteral("chatBubbleTheirs"));
    const QString ink = msg.mine ? QStringLiteral("#291813") : QStringLiteral("#F4E9D0");
    const QString style = QStringLiteral("color:%1;background:transparent;").arg(ink);
    // The layout sits on an inner widget that resizeEvent stretches over the whole bubble. This
    // lets the bubble answer size questions from the content's measurements.
    _content = new QWidget(this);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(12, 6, 12, 8);
    column->setSpacing(0);
    // The name keeps a label of its own so its direction cannot move the colon or the text.
    auto* head = new QHBoxLayout;
    head->setSpacing(0);
    auto* name = new OutsideLabel(OutsideLabel::Fit::Line, _content);
    name->setObjectName(QStringLiteral("chatSender"));
    name->setName(msg.from);
    name->setFont(cairoFont(12, 800));
    name->setStyleSheet(style);
    auto* colon = new QLabel(QStringLiteral(":"), _content);
    colon->setTextFormat(Qt::PlainText);
    colon->setFont(cairoFont(12, 800));
    colon->setStyleSheet(style);
    head->addWidget(name);
    head->addWidget(colon);
    head->addStretch(1);
    column->addLayout(head);
    auto* text = new OutsideLabel(OutsideLabel::Fit::Wrap, _content);
    text->setObjectName(QStringLiteral("chatText"));
    text->setOutsideText(msg.text);
    text->setFont(cairoFont(14, 600));
    text->setStyleSheet(style);
    column->addWidget(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    // The bubble takes the width its text wants, capped by its maximum width set in _rebuild and
    // place().
    const int w = std::min(_content->sizeHint().width(), maximumWidth());
    return {w, heightForWidth(w)};
  }
  QSize minimumSizeHint() const override { return _content->minimumSizeHint(); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override {
    // Height is measured at the width the bubble will actually take. With content wanting 300, a
    // maximum of 250 and 400 offered, it is measured at 250, so wrapped lines are counted.
    const int own = std::min({w, _content->sizeHint().width(), maximumWidth()});
    return _content->layout()->totalHeightForWidth(own);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { _content->setGeometry(rect()); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel border inside the widget and on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The tail corner points at the sender's side: bottom left for mine, bottom right for theirs.
    const CornerRadii radii = _mine ? CornerRadii{kBubbleRadius, kBubbleRadius, kBubbleRadius, 4}
                                    : CornerRadii{kBubbleRadius, kBubbleRadius, 4, kBubbleRadius};
    // Only the other side's bubble gets a faint gold border.
    p.setPen(_mine ? Qt::NoPen : QPen(withOpacity(TazraPalette::gold, 0.25), 1));
    p.setBrush(_mine ? argb(TazraPalette::gold) : argb(kBrown));
    p.drawPath(roundedBox(box, radii));
  }

 private:
  bool _mine;
  QWidget* _content = nullptr;
};

// The round gold send button; its arrow points along the reading direction.
class SendButton : public KitButton {
 public:
  explicit SendButton(QWidget* parent) : KitButton(parent) {
    setObjectName(QStringLiteral("chatSend"));
    setFixedSize(46, 46);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("إرسال"));
    setAccessibleName(QStringLiteral("إرسال"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? argb(TazraPalette::lightGold) : argb(TazraPalette::gold));
    p.drawEllipse(box);
    paintFocusMark(&p, box, box.height() / 2);
    if (layoutDirection() == Qt::RightToLeft) {
      // In right-to-left layouts the painter is mirrored about the button's centre, so the icon's
      // arrow turns with the reading direction.
      p.translate(box.center().x() * 2, 0);
      p.scale(-1, 1);
    }
    paintIcon(&p, box, u"send", argb(TazraPalette::night), 22);
  }
};

}  // namespace

ChatSheet::ChatSheet(QWidget* parent) : OverlayDialog(parent) {
  setObjectName(QStringLiteral("chatSheet"));
  _sheet = new QWidget(this);
  _sheet->setObjectName(QStringLiteral("chatSheetPanel"));
  auto* column = new QVBoxLayout(_sheet);
  column->setContentsMargins(kPad, 22, kPad, kPad);
  column->setSpacing(10);

  auto* title = new QLabel(QStringLiteral("الدردشة"), _sheet);
  title->setObjectName(QStringLiteral("chatTitle"));
  title->setTextFormat(Qt::PlainText);
  title->setFont(cairoFont(18, 800));
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(QStringLiteral("color:#F5D58A;background:transparent;"));
  column->addWidget(title);

  _scroll = new QScrollArea(_sheet);
  _scroll->setObjectName(QStringLiteral("chatList"));
  _scroll->setFixedHeight(kListHeight);
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setStyleSheet(QStringLiteral("QScrollArea{background:rgba(0,0,0,46);border-radius:14px;}"));
  styleThinScrollBar(_scroll);
  // The list body is created without a parent; setWidget makes the scroll area its owner.
  _listBody = new QWidget;
  _listBody->setAttribute(Qt::WA_TranslucentBackground);
  _listBody->setStyleSheet(QStringLiteral("background:transparent;"));
  _listLayout = new QVBoxLayout(_listBody);
  _listLayout->setContentsMargins(10, 10, 10, 10);
  _listLayout->setSpacing(8);
  _empty = new QLabel(QStringLiteral("لا رسائل بعد"), _listBody);
  _empty->setObjectName(QStringLiteral("chatEmpty"));
  _empty->setTextFormat(Qt::PlainText);
  _empty->setFont(cairoFont(14, 600));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setStyleSheet(QStringLiteral("color:#CDBE9E;background:transparent;"));
  _scroll->setWidget(_listBody);
  _scroll->viewport()->setAutoFillBackground(false);
  // The newest message stays in view as messages come and the list grows.
  connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this](int, int max) { _scroll->verticalScrollBar()->setValue(max); });
  column->addWidget(_scroll);

  auto* inputRow = new QHBoxLayout;
  inputRow->setSpacing(8);
  _input = new QLineEdit(_sheet);
  _input->setObjectName(QStringLiteral("chatInput"));
  // The limit on the line edit is repeated in _send, which also cuts the text to kMaxChars.
  _input->setMaxLength(kMaxChars);
  _input->setPlaceholderText(QStringLiteral("اكتب رسالة (٥٠ حرفاً)…"));
  _input->setFont(cairoFont(15, 600));
  _input->setMinimumHeight(46);
  _input->setStyleSheet(QStringLiteral(
      "QLineEdit{color:#F4E9D0;background:rgba(0,0,0,70);border:1px solid rgba(138,106,73,160);"
      "border-radius:14px;padding:0 12px;selection-background-color:#D6A64A;selection-color:#291813;}"
      "QLineEdit:focus{border:1px solid #D6A64A;}"));
  QPalette pal = _input->palette();
  pal.setColor(QPalette::PlaceholderText, argb(TazraPalette::mutedSand));
  _input->setPalette(pal);
  connect(_input, &QLineEdit::returnPressed, this, &ChatSheet::_send);
  _sendButton = new SendButton(_sheet);
  connect(_sendButton, &QAbstractButton::clicked, this, &ChatSheet::_send);
  inputRow->addWidget(_input, 1);
  inputRow->addWidget(_sendButton);
  column->addLayout(inputRow);

  _rise = new QVariantAnimation(this);
  _rise->setDuration(kRiseMs);
  _rise->setStartValue(0.0);
  _rise->setEndValue(1.0);
  _rise->setEasingCurve(QEasingCurve::OutCubic);
  // Each animation frame moves the sheet and repaints the dimming.
  connect(_rise, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _risen = v.toDouble();
    place();
    update();
  });

  // The sheet starts with the empty label showing and stays hidden until open().
  _rebuild();
  hide();
}

void ChatSheet::setMessages(const QList<ChatMsg>& messages) {
  _messages = messages;
  _rebuild();
}

QList<QWidget*> ChatSheet::bubbles() const {
  QList<QWidget*> out;
  for (int i = 0; i < _listLayout->count(); ++i)
    if (QWidget* w = _listLayout->itemAt(i)->widget(); w && w != _empty) out.append(w);
  return out;
}

void ChatSheet::_rebuild() {
  // Taking items until none are left also removes the stretch from the previous build. The empty
  // label is only taken out of the layout and is kept for reuse.
  while (QLayoutItem* item = _listLayout->takeAt(0)) {
    if (QWidget* w = item->widget(); w && w != _empty) {
      w->hide();  // gone from this frame on, not only once deleted
      w->deleteLater();
    }
    delete item;
  }
  _empty->setVisible(_messages.isEmpty());
  if (_messages.isEmpty()) {
    // With stretch 1 the empty label fills the list and sits centred in it.
    _listLayout->addWidget(_empty, 1);
    return;
  }
  // Bubbles are capped at 78 percent of the visible list width, and at no less than 120 pixels.
  const int maxBubble = std::max(120, int(_scroll->viewport()->width() * kBubbleShare));
  for (const ChatMsg& msg : _messages) {
    auto* bubble = new Bubble(msg, _listBody);
    bubble->setMaximumWidth(maxBubble);
    // Physical sides whatever the reading direction: mine on the left, theirs on the right.
    _listLayout->addWidget(bubble, 0, (msg.mine ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute);
  }
  // The trailing stretch keeps a few messages packed at the top instead of spread over the list.
  _listLayout->addStretch(1);
  _scrollToNewest();
}

void ChatSheet::_scrollToNewest() {
  // Resizing the body first brings the scroll bar's range up to date, so the maximum it scrolls to
  // is the new bottom.
  _listBody->adjustSize();
  QScrollBar* bar = _scroll->verticalScrollBar();
  bar->setValue(bar->maximum());
}

void ChatSheet::open() {
  // Opening an open sheet does nothing; otherwise the sheet rises from fully lowered.
  if (_open) return;
  _open = true;
  _risen = 0;
  present();
  _input->setFocus(Qt::OtherFocusReason);
  _rise->stop();
  _rise->start();
}

void ChatSheet::close() {
  if (_open) hide();
}

void ChatSheet::hideEvent(QHideEvent* event) {
  OverlayDialog::hideEvent(event);
  // Hidden itself (not with its screen) by whatever way: the sheet is closed.
  if (!isHidden() || !_open) return;
  _open = false;
  _rise->stop();
  emit closed();
}

void ChatSheet::cancel() {
  close();
}

void ChatSheet::finishRise() {
  // Jumps a running rise to its end, so the sheet stands fully raised at once.
  if (_rise->state() == QAbstractAnimation::Running) _rise->setCurrentTime(_rise->duration());
}

QRect ChatSheet::sheetRect() const {
  const int w = std::min(width(), kSheetMaxWidth);
  // When the layout has no height-for-width, the result is not positive and the panel's size hint
  // is used instead.
  const int h = _sheet->layout()->heightForWidth(w) > 0 ? _sheet->layout()->heightForWidth(w)
                                                        : _sheet->sizeHint().height();
  // The sheet is centred across and stands on the bottom edge, at most kSheetMaxWidth wide.
  return QRect((width() - w) / 2, height() - h, w, h);
}

void ChatSheet::place() {
  QRect r = sheetRect();
  // At _risen 0 the sheet is pushed down by its full height, out of view; at 1 it is fully in
  // place.
  r.translate(0, int((1 - _risen) * r.height()));
  _sheet->setGeometry(r);
  // Here the bubble cap comes from the sheet width minus its side padding, so bubbles follow the
  // sheet as it is resized.
  const int maxBubble = std::max(120, int((r.width() - 2 * kPad) * kBubbleShare));
  for (QWidget* b : bubbles()) b->setMaximumWidth(maxBubble);
}

void ChatSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The page dims with the rise, up to 55 percent black.
  p.fillRect(rect(), withOpacity(0xFF000000, 0.55 * _risen));
  const QRectF sheet = QRectF(_sheet->geometry());
  // Extending the rectangle by the radius pushes the lower rounded corners below the panel's
  // bottom edge.
  const QRectF box = sheet.adjusted(0, 0, 0, kRadius);  // only the top corners are round
  QLinearGradient fill(sheet.topLeft(), sheet.bottomLeft());
  fill.setColorAt(0, argb(TazraPalette::bark));
  fill.setColorAt(1, argb(TazraPalette::earth));
  p.setPen(QPen(withOpacity(TazraPalette::gold, 0.55), 1.2));
  p.setBrush(fill);
  p.drawRoundedRect(box, kRadius, kRadius);
  // The handle at the top of the sheet.
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(TazraPalette::mutedSand, 0.5));
  p.drawRoundedRect(QRectF(sheet.center().x() - 20, sheet.top() + 9, 40, 4), 2, 2);
}

void ChatSheet::mousePressEvent(QMouseEvent* event) {
  // A tap on the dimmed page closes the sheet; taps on the sheet itself go nowhere.
  if (!_sheet->geometry().contains(event->position().toPoint())) close();
  event->accept();
}

void ChatSheet::_send() {
  // The text is cut to kMaxChars and then trimmed. Text that is only whitespace sends nothing and
  // stays in the field.
  const QString text = _input->text().left(kMaxChars).trimmed();
  if (text.isEmpty()) return;
  _input->clear();
  emit sendRequested(text);
}
