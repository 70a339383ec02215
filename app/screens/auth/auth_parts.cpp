/*
 * Supplies the auth screens' shared widgets and factories: painted buttons for segments, the main
 * action and the country and wilaya pickers, a bottom sheet listing countries, and styled line
 * edits, labels and text buttons. The painted buttons draw everything in paintEvent from text()
 * and their state, dimming when disabled and adding a focus mark when focused. CountryBox packs
 * the flag and the dialling code into its text and splits them again to paint. CountrySheet builds
 * one row per entry of countries(), presents itself at once, and on a choice reports the index
 * once, then deletes itself; cancelling deletes it without a report.
 */
#include "screens/auth/auth_parts.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "elements/kit_paint.h"
#include "models/wilaya.h"
#include "progress_ring.h"
#include "theme.h"

namespace auth_parts {

namespace {

constexpr int kSheetRowHeight = 56;

// Digits and the "+" of a dialling code keep their own order inside an Arabic line.
QString ltr(const QString& text) {
  // U+2066 and U+2069 are the Unicode left-to-right isolate and pop directional isolate, so a code
  // such as "+44" keeps its plus at the left inside right-to-left text.
  return QChar(0x2066) + text + QChar(0x2069);
}

// Focus thickens the border from 1 to 2 px and trims the padding by 1 px on each side, so 1 + 8
// and 2 + 7 both give 9 px and the text does not move.
QString fieldStyle() {
  return QStringLiteral(
      "QLineEdit{background:rgba(41,24,19,0.75);color:#F4E9D0;border:1px solid rgba(138,106,73,0.7);"
      "border-radius:12px;padding:8px 12px;selection-background-color:#D6A64A;selection-color:#291813;}"
      "QLineEdit:focus{border:2px solid #D6A64A;padding:7px 11px;}"
      "QLineEdit:disabled{color:#CDBE9E;}");
}

QIcon iconOf(QStringView name, QRgb color) {
  // Each icon is rendered once into a 48 px transparent pixmap with a 40 px glyph; QIcon scales
  // that pixmap wherever it is used.
  QPixmap pixmap(48, 48);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paintIcon(&p, QRectF(0, 0, 48, 48), name, argb(color), 40);
  p.end();
  return QIcon(pixmap);
}

// One country of the sheet, laid out left to right: the flag large, the name, the dialling code.
class CountryRow : public KitButton {
 public:
  // marked is the row of the current country: a stronger tint and a bolder name.
  CountryRow(const Country& country, bool marked, QWidget* parent)
      : KitButton(parent), _country(country), _marked(marked) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kSheetRowHeight);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(country.name);
    // The text is never painted as such; paintEvent draws the flag, name and code from _country.
    setText(country.name);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(8, 2, -8, -2);
    // Marked rows tint at 18% gold, pressed or hovered ones at 10%; WA_Hover makes the row repaint
    // as the mouse enters and leaves.
    if (_marked || isDown() || underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(TazraPalette::gold, _marked ? 0.18 : 0.1));
      p.drawRoundedRect(r, 10, 10);
    }
    paintFocusMark(&p, r.adjusted(-1, 0, 1, 0), 10);
    // Physical edges throughout: this row reads left to right whatever the screen's direction.
    const QRectF flag(r.left() + 12, r.top(), 40, r.height());
    p.setFont(QFont(QString::fromLatin1(kEmojiFamily), 24));
    p.setPen(argb(TazraPalette::sand));
    p.drawText(flag, Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, _country.flag);
    p.setFont(cairoFont(16, _marked ? 700 : 500));
    // The name starts 64 px in (12 + 40 + 12) and gets the width less 170, which leaves about 106
    // px at the right for the code.
    p.drawText(QRectF(flag.right() + 12, r.top(), r.width() - 170, r.height()),
               Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, _country.name);
    p.setPen(argb(TazraPalette::lightGold));
    p.setFont(cairoFont(15, 700));
    p.drawText(r.adjusted(0, 0, -14, 0), Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter,
               ltr(_country.dialCode));
  }

 private:
  Country _country;
  bool _marked;
};

}  // namespace

SegmentButton::SegmentButton(const QString& label, QWidget* parent) : KitButton(parent) {
  setText(label);
  setCheckable(true);
  // Checkable but not auto-exclusive: the caller decides which segment is checked, so any number
  // may be.
  setAutoExclusive(false);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(label);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  if (!isEnabled()) p.setOpacity(0.6);
  // The label takes the colour paintChoiceBox returns for the checked state.
  const QColor ink = paintChoiceBox(&p, box, isChecked());
  p.setFont(cairoFont(15, 700));
  p.setPen(ink);
  p.drawText(box, Qt::AlignCenter, text());
  if (hasFocus()) paintFocusMark(&p, box.adjusted(-1, -1, 1, 1), 15);
}

MainButton::MainButton(const QString& label, QWidget* parent) : KitButton(parent) {
  setText(label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // A child ring, centred by resizeEvent and shown only while busy.
  _ring = new ProgressRing(this, 22, 3);
  _ring->setColor(argb(TazraPalette::night));
  _ring->hide();
}

void MainButton::setBusy(bool busy) {
  _busy = busy;
  // Busy also disables the button, so clicked cannot fire again while the work runs.
  setEnabled(!busy);
  _ring->setVisible(busy);
  update();
}

void MainButton::resizeEvent(QResizeEvent* event) {
  KitButton::resizeEvent(event);
  _ring->move((width() - _ring->width()) / 2, (height() - _ring->height()) / 2);
}

void MainButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0.0, QColor::fromRgba(0xFFFFE7A6));
  fill.setColorAt(0.5, QColor::fromRgba(0xFFE1B95E));
  fill.setColorAt(1.0, QColor::fromRgba(0xFFC88928));
  // Disabled and busy buttons paint at 55% opacity; the opacity is restored before the focus mark
  // so the mark stays at full strength.
  if (!isEnabled()) p.setOpacity(0.55);
  p.setBrush(fill);
  p.setPen(QPen(argb(TazraPalette::lightGold), 1.2));
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  // While busy the label is left out so only the ring shows.
  if (!_busy) {
    p.setFont(cairoFont(17, 800));
    p.setPen(argb(TazraPalette::night));
    p.drawText(box, Qt::AlignCenter, text());
  }
  p.setOpacity(1);
  if (hasFocus()) paintFocusMark(&p, box.adjusted(-1, -1, 1, 1), box.height() / 2 + 1);
}

CountryBox::CountryBox(QWidget* parent) : KitButton(parent) {
  setObjectName(QStringLiteral("authCountry"));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(46);
}

void CountryBox::setCountry(const Country& country) {
  // A space between flag and code, as the box shows them.
  setText(country.flag + QLatin1Char(' ') + country.dialCode);
  // The accessible name is the country's name, since the text holds only the flag and the code.
  setAccessibleName(country.name);
  updateGeometry();
  update();
}

QSize CountryBox::sizeHint() const {
  return {112, 46};
}

void CountryBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (!isEnabled()) p.setOpacity(0.55);
  p.setBrush(QColor(41, 24, 19, 191));
  p.setPen(QPen(withOpacity(TazraPalette::gold, 0.6), 1));
  p.drawRoundedRect(box, 12, 12);
  // Part 0 is the flag and part 1 the code; a missing part reads as an empty string through
  // value().
  const QStringList parts = text().split(QLatin1Char(' '));
  const QString flag = parts.value(0), code = parts.value(1);
  // Left to right, whatever the screen's direction: the flag, then the code.
  p.setFont(QFont(QString::fromLatin1(kEmojiFamily), 18));
  p.setPen(argb(TazraPalette::sand));
  const QRectF flagRect(box.left() + 10, box.top(), 30, box.height());
  p.drawText(flagRect, Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, flag);
  p.setFont(cairoFont(15, 700));
  p.setPen(argb(TazraPalette::lightGold));
  // The code's box starts 6 px past the flag and ends 2 px short of the box's right edge.
  p.drawText(QRectF(flagRect.right() + 6, box.top(), box.right() - flagRect.right() - 8, box.height()),
             Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, ltr(code));
  p.setOpacity(1);
  if (hasFocus()) paintFocusMark(&p, box, 12);
}

WilayaBox::WilayaBox(QWidget* parent) : KitButton(parent) {
  setObjectName(QStringLiteral("authWilaya"));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(48);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Starts with no choice, so the prompt اختيار الولاية shows.
  setChosen(std::nullopt);
}

void WilayaBox::setChosen(const std::optional<QString>& code) {
  const std::optional<QString> name = wilayaLabel(code);
  // Only a code found in the wilaya table counts as chosen; an unknown code shows the prompt just
  // as none does.
  _chosen = name.has_value();
  setText(name.value_or(QStringLiteral("اختيار الولاية")));
  setAccessibleName(text());
  update();
}

void WilayaBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (!isEnabled()) p.setOpacity(0.55);
  p.setBrush(QColor(41, 24, 19, 191));
  // A chosen wilaya gets a 1.6 px gold border, otherwise a thinner, dimmer one.
  p.setPen(_chosen ? QPen(argb(TazraPalette::gold), 1.6) : QPen(withOpacity(0xFF8A6A49, 0.7), 1));
  p.drawRoundedRect(box, 12, 12);
  // The alignments are absolute and picked by hand from the layout direction, so the pin sits at
  // the line's start and the arrow at its end in either direction.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QRectF inner = box.adjusted(14, 0, -14, 0);
  const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
  const Qt::Alignment trail = Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
  paintIcon(&p, QRectF(rtl ? inner.right() - 22 : inner.left(), box.top(), 22, box.height()), u"location_on",
            argb(TazraPalette::lightGold), 20);
  p.setFont(cairoFont(15, _chosen ? 700 : 500));
  p.setPen(argb(_chosen ? TazraPalette::sand : TazraPalette::mutedSand));
  // The text leaves 30 px on the leading side: the 22 px pin plus 8 px of gap.
  p.drawText(inner.adjusted(rtl ? 0 : 30, 0, rtl ? -30 : 0, 0), lead | Qt::AlignVCenter, text());
  p.setPen(argb(TazraPalette::mutedSand));
  p.setFont(iconFont(22));
  p.drawText(inner, trail | Qt::AlignVCenter, materialIcon(u"arrow_drop_down"));
  p.setOpacity(1);
  if (hasFocus()) paintFocusMark(&p, box, 12);
}

CountrySheet::CountrySheet(int current, std::function<void(int)> chosen, QWidget* host)
    : OverlayDialog(host), _chosen(std::move(chosen)) {
  setObjectName(QStringLiteral("countrySheet"));
  _sheet = new QWidget(this);
  auto* column = new QVBoxLayout(_sheet);
  column->setContentsMargins(8, 16, 8, 8);
  auto* scroll = new QScrollArea(_sheet);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  styleThinScrollBar(scroll);
  auto* list = new QWidget(scroll);
  // The list lays out left to right whatever the host's direction, to match how CountryRow paints.
  list->setLayoutDirection(Qt::LeftToRight);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  const QList<Country>& table = countries();
  for (int i = 0; i < table.size(); ++i) {
    auto* row = new CountryRow(table[i], i == current, list);
    row->setObjectName(QStringLiteral("country_") + table[i].iso);
    connect(row, &QAbstractButton::clicked, this, [this, i] {
      // The callback is copied before close and deleteLater, and is called only after the sheet
      // has been closed.
      const auto chosen = _chosen;
      close();
      deleteLater();
      if (chosen) chosen(i);
    });
    rows->addWidget(row);
    _rows.append(row);
  }
  rows->addStretch();
  scroll->setWidget(list);
  list->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
  // The current country's row becomes the default button only when current is in range; any other
  // index marks no row at all.
  if (current >= 0 && current < _rows.size()) setDefaultButton(_rows[current]);
  present();
}

// Closes and schedules deletion without calling the callback.
void CountrySheet::cancel() {
  close();
  deleteLater();
}

QRect CountrySheet::sheetRect() const {
  // Anchored at the bottom with kHeightShare of the height and at most 640 px wide, centred: a
  // 1000 px wide overlay gives a sheet from x = 180 to x = 820.
  const int h = int(height() * kHeightShare);
  const int w = std::min(width(), 640);
  return QRect((width() - w) / 2, height() - h, w, h);
}

void CountrySheet::place() {
  _sheet->setGeometry(sheetRect());
  update();
}

void CountrySheet::mousePressEvent(QMouseEvent* event) {
  // Every press is accepted so it does not reach the parent; a press outside the sheet cancels it.
  event->accept();
  if (!sheetRect().contains(event->position().toPoint())) cancel();
}

void CountrySheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintBottomSheet(&p, rect(), sheetRect());
}

// Each field gets the shared style, the Cairo font, a 46 px minimum height (as CountryBox's fixed
// height) and left-to-right text.
QLineEdit* field(const QString& objectName, const QString& placeholder, QWidget* parent) {
  auto* f = new QLineEdit(parent);
  f->setObjectName(objectName);
  f->setFont(cairoFont(16, 600));
  f->setStyleSheet(fieldStyle());
  f->setMinimumHeight(46);
  f->setPlaceholderText(placeholder);
  f->setLayoutDirection(Qt::LeftToRight);
  return f;
}

QIcon eyeIcon(bool obscured) {
  // visibility is shown while the text is obscured, visibility_off while it is shown.
  return iconOf(obscured ? u"visibility" : u"visibility_off", TazraPalette::mutedSand);
}

QLineEdit* passwordField(const QString& objectName, QWidget* parent) {
  QLineEdit* f = field(objectName, QStringLiteral("٦ أحرف على الأقل"), parent);
  f->setEchoMode(QLineEdit::Password);
  f->setMaxLength(128);
  // The field reads left to right, its icons as the page does: the lock at the right where the line
  // starts, the eye at the far end.
  f->addAction(iconOf(u"lock", TazraPalette::lightGold), QLineEdit::TrailingPosition);
  return f;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(parent);
  // Plain text, so characters that look like markup show as written.
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  l->setFont(cairoFont(14, 700));
  l->setStyleSheet(QStringLiteral("color:#F5D58A;background:transparent;"));
  return l;
}

// A centred, wrapping plain-text label whose colour goes through the palette's WindowText.
QLabel* text(const QString& objectName, double size, QRgb color, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(objectName);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  l->setFont(cairoFont(size, 500));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, argb(color));
  l->setPalette(pal);
  return l;
}

// Hidden until a caller sets its text and shows it; the red-tinted frame comes from its style
// sheet.
QLabel* errorBox(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QStringLiteral("authError"));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignCenter);
  l->setFont(cairoFont(14, 700));
  l->setStyleSheet(QStringLiteral(
      "QLabel{color:#FFD2CC;background:rgba(198,40,40,0.15);border:1px solid rgba(198,40,40,0.5);"
      "border-radius:12px;padding:8px 12px;}"));
  l->hide();
  return l;
}

QPushButton* textButton(const QString& label, const QString& objectName, QWidget* parent) {
  auto* b = new QPushButton(label, parent);
  b->setObjectName(objectName);
  b->setFont(cairoFont(14, 700));
  b->setCursor(Qt::PointingHandCursor);
  b->setFlat(true);
  // Flat and borderless, drawing a light frame only when focused and dimming to 40% when disabled.
  b->setStyleSheet(
      QStringLiteral("QPushButton{color:#F5D58A;background:transparent;border:none;padding:6px 12px;}"
                     "QPushButton:disabled{color:rgba(245,213,138,0.4);}"
                     "QPushButton:focus{border:2px solid #FFF6D5;border-radius:10px;}"));
  return b;
}

}  // namespace auth_parts
