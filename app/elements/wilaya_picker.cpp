/*
 * Runs a modal, frameless, translucent dialog that covers its host window and dims it. It draws a
 * rounded card holding a title and a scrolling list, with one button row for each entry of
 * wilayas(). Clicking a row stores that entry's code and accepts, and a press outside the card
 * rejects. On showing, the dialog takes the host window's geometry and _place centres and sizes
 * the card, again on each resize. A zero-delay timer then focuses the ticked row, and
 * showWilayaPicker runs the dialog with exec.
 */
#include "wilaya_picker.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "elements/gold_text.h"
#include "elements/kit_button.h"
#include "models/wilaya.h"
#include "theme.h"

namespace {

constexpr int kCardWidth = 340;
constexpr int kRowHeight = 48;
constexpr int kTitleHeight = 56;

// One wilaya: its name in sand, and the tick on the current one at the far end.
class WilayaRow : public KitButton {
 public:
  WilayaRow(const QString& name, bool marked, QWidget* parent) : KitButton(parent), _marked(marked) {
    setText(name);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kRowHeight);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(name);
  }
  bool marked() const { return _marked; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The hover and press tints, the focus mark and the text all share this rect, inset 8 px at
    // the sides and 2 px top and bottom.
    const QRectF r = QRectF(rect()).adjusted(8, 2, -8, -2);
    if (isDown() || underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(TazraPalette::gold, isDown() ? 0.22 : 0.12));
      p.drawRoundedRect(r, 10, 10);
    }
    paintFocusMark(&p, r.adjusted(-1, 0, 1, 0), 10);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF textRect = r.adjusted(14, 0, -14, 0);
    p.setPen(argb(TazraPalette::sand));
    p.setFont(cairoFont(15, _marked ? 700 : 500));
    // Absolute edges: the name beside the row's leading side, the mark at the far one.
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               text());
    if (_marked) {
      p.setPen(argb(TazraPalette::lightGold));
      p.setFont(iconFont(22));
      p.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight),
                 materialIcon(u"check_circle"));
    }
  }

 private:
  bool _marked;
};

}  // namespace

WilayaPicker::WilayaPicker(const std::optional<QString>& current, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), _current(current) {
  setObjectName(QStringLiteral("wilayaPicker"));
  setWindowTitle(QStringLiteral("اختر ولايتك"));
  setLayoutDirection(Qt::RightToLeft);
  setModal(true);
  setAttribute(Qt::WA_TranslucentBackground);

  _card = new QWidget(this);
  _card->setObjectName(QStringLiteral("wilayaPickerCard"));
  auto* column = new QVBoxLayout(_card);
  column->setContentsMargins(8, 12, 8, 12);
  column->setSpacing(4);
  GoldTextStyle titleStyle;
  titleStyle.fontSize = 18;
  titleStyle.weight = 700;
  auto* title = new GoldText(QStringLiteral("اختر ولايتك"), titleStyle, _card);
  title->setFixedHeight(kTitleHeight - 12);
  column->addWidget(title);

  auto* scroll = new QScrollArea(_card);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // the rows take the keyboard, not the area around them
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  styleThinScrollBar(scroll);
  auto* list = new QWidget(scroll);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  const QList<Wilaya>& table = wilayas();
  for (int i = 0; i < table.size(); ++i) {
    // The tick goes on the row whose code equals the current one; with no current code, no row is
    // ticked.
    auto* row = new WilayaRow(table[i].name, _current && *_current == table[i].code, list);
    row->setObjectName(QStringLiteral("wilaya_") + table[i].code);
    // The index is captured by value, so each row's click chooses its own table entry; _choose
    // indexes the same table in the same order.
    connect(row, &QAbstractButton::clicked, this, [this, i] { _choose(i); });
    rows->addWidget(row);
    _rows.append(row);
  }
  rows->addStretch();
  scroll->setWidget(list);
  list->setAutoFillBackground(false);  // setWidget turns it on; the card's bark shows through
  column->addWidget(scroll, 1);
}

bool WilayaPicker::isMarked(int row) const {
  // Out-of-range indexes give false. The cast holds because every entry of _rows is a WilayaRow
  // made in the constructor.
  return row >= 0 && row < _rows.size() && static_cast<const WilayaRow*>(_rows[row])->marked();
}

void WilayaPicker::_choose(int row) {
  _chosen = wilayas().at(row).code;
  accept();
}

QRect WilayaPicker::cardRect() const {
  return _card->geometry();
}

void WilayaPicker::_place() {
  const int listHeight = static_cast<int>(wilayas().size()) * kRowHeight + 24;
  // The height is the least of the cap, the full list and the dialog less its margins, but never
  // below 160. For example, a 400×300 dialog with four or more rows gives width 340 and height
  // 252, with the card placed at (30, 24).
  const int height = std::min({kMaxHeight, kTitleHeight + listHeight, std::max(160, this->height() - 48)});
  const int width = std::min(kCardWidth, std::max(200, this->width() - 48));
  _card->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void WilayaPicker::_focusCurrent() {
  // The keyboard starts on the ticked wilaya (else the first), brought into view.
  QAbstractButton* start = _rows.isEmpty() ? nullptr : _rows.first();
  // If several rows were ticked, the last one wins; with none ticked, focus stays on the first
  // row.
  for (int i = 0; i < _rows.size(); ++i)
    if (isMarked(i)) start = _rows[i];
  if (!start) return;
  start->setFocus(Qt::OtherFocusReason);
  // The vertical margin of one row height keeps some space visible above and below the focused
  // row.
  if (auto* scroll = _card->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(start, 0, kRowHeight);
}

void WilayaPicker::showEvent(QShowEvent* event) {
  // The dialog covers the caller's window: the dimmed area around the card is the barrier to tap.
  if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr)
    setGeometry(QRect(host->mapToGlobal(QPoint(0, 0)), host->size()));
  else if (width() < kCardWidth + 48)
    resize(kCardWidth + 48, kMaxHeight + 48);
  // The card is placed before the base showEvent, so it has its size when first painted.
  _place();
  QDialog::showEvent(event);
  // Once shown and laid out: the dialog itself picks a first focus while it appears.
  QTimer::singleShot(0, this, &WilayaPicker::_focusCurrent);
}

void WilayaPicker::resizeEvent(QResizeEvent* event) {
  _place();
  QDialog::resizeEvent(event);
}

void WilayaPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Black at alpha 138 of 255 dims the whole dialog, then the card's rounded shape is filled over
  // it. The card widget and list do not fill their own backgrounds, so this fill shows behind the
  // rows.
  p.fillRect(rect(), QColor(0, 0, 0, 138));
  QPainterPath card;
  card.addRoundedRect(QRectF(cardRect()), kCornerRadius, kCornerRadius);
  p.fillPath(card, argb(TazraPalette::bark));
}

void WilayaPicker::mousePressEvent(QMouseEvent* event) {
  // The press position and the card geometry are both in dialog coordinates.
  if (!cardRect().contains(event->position().toPoint())) {
    reject();
    return;
  }
  QDialog::mousePressEvent(event);
}

std::optional<QString> showWilayaPicker(QWidget* context, const std::optional<QString>& current) {
  // The dialog lives on the stack: exec blocks in its own event loop, and chosen is read before
  // the dialog is destroyed.
  WilayaPicker picker(current, context);
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  return picker.chosen();
}
