/*
 * Implements the profile_parts factories, each of which only forwards to a helper in the anonymous
 * namespace. ChoiceButton, ConvertButton and RankProgressBar paint themselves with the kit_paint
 * helpers and palette colours instead of style sheets. They lay out icon and text by hand for both
 * layout directions. Chips are QFrames styled through a selector on their own object name. wrap()
 * gives them a FlowLayout holder to sit in.
 */
#include "screens/profile/profile_parts.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "elements/flow_layout.h"
#include "elements/kit_paint.h"
#include "screens/settings/settings_rows.h"
#include "theme.h"

namespace profile_parts {

namespace {

QVBoxLayout* column_(QWidget* content, int spacing) {
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(spacing);
  return col;
}

// A tappable box with an optional icon and a label, painted so that no character of the label is read as
// a mnemonic or markup.
class ChoiceButton : public QAbstractButton {
 public:
  enum class Look { choice, chip };

  ChoiceButton(const QString& icon, const QString& label, bool selected, Look look, QWidget* parent)
      : QAbstractButton(parent), _icon(icon), _selected(selected), _look(look) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // `look` picks the font size, 17 for the large choice box and 14 for the chip. The "selected"
    // property exposes the state that paintEvent draws.
    setFont(cairoFont(look == Look::choice ? 17 : 14, 700));
    setProperty("selected", selected);
  }

  // Width is text, plus an icon slot when there is an icon, plus padding. For example, a chip with
  // 60 px of text, an icon and a font pixel size of 14 gets 60 + 30 + 34 = 124 by 38.
  QSize sizeHint() const override {
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int iconWidth = _icon.isEmpty() ? 0 : font().pixelSize() + 16;
    if (_look == Look::choice) return QSize(textWidth + iconWidth + 64, 56);
    return QSize(textWidth + iconWidth + 34, 38);
  }
  // Layouts may shrink the button down to 48 wide; paintEvent then elides the label.
  QSize minimumSizeHint() const override { return QSize(48, sizeHint().height()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    const double radius = _look == Look::choice ? 14 : box.height() / 2;
    QColor ink;
    if (_look == Look::choice) {
      // paintChoiceBox draws the box and returns the ink colour for the contents. A pressed choice
      // is drawn as if selected.
      ink = paintChoiceBox(&p, box, _selected || isDown());
      p.setPen(QPen(withOpacity(TazraPalette::gold, 0.45), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(box, radius, radius);
    } else if (_selected) {
      ink = paintChoiceBox(&p, box, true);
      // A selected chip keeps the gold box from paintChoiceBox but always writes in night.
      ink = argb(TazraPalette::night);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(TazraPalette::bark, underMouse() ? 0.8 : 0.5));
      p.drawRoundedRect(box, radius, radius);
      ink = argb(TazraPalette::sand);
    }
    if (hasFocus()) paintFocusRing(&p, box, radius);
    QFont f = font();
    const QFontMetricsF fm(f);
    const double iconSize = _icon.isEmpty() ? 0 : f.pixelSize() + 8;
    const double gap = _icon.isEmpty() ? 0 : 8;
    // Text is capped to what remains after the icon, the gap and 16 of padding; anything longer is
    // elided below.
    const double textWidth = std::min(fm.horizontalAdvance(text()), box.width() - iconSize - gap - 16);
    const double total = iconSize + gap + textWidth;
    // The icon at the leading side of the centred pair.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // `start` is the leading edge of the centred icon-plus-text group. With the centre at 100, a
    // 22 icon, an 8 gap and 50 of text, `total` is 80. In right-to-left layout `start` is 140, the
    // icon spans 118–140 and the text spans 60–110.
    const double start = box.center().x() + (rtl ? total / 2 : -total / 2);
    const QRectF iconBox(rtl ? start - iconSize : start, box.top(), iconSize, box.height());
    const QRectF textBox(rtl ? start - total : start + iconSize + gap, box.top(), textWidth, box.height());
    if (!_icon.isEmpty()) paintIcon(&p, iconBox, _icon, ink, iconSize);
    p.setPen(ink);
    p.setFont(f);
    // The extra pixel of elision width keeps a label that exactly fits from being cut by rounding.
    p.drawText(textBox, Qt::AlignCenter, fm.elidedText(text(), Qt::ElideRight, textBox.width() + 1));
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  QString _icon;
  bool _selected;
  Look _look;
};

// A chip on a faint gold box, its parts side by side from the leading edge.
QFrame* chipBox(const QString& objectName, double fillOpacity, double borderOpacity, QWidget* parent) {
  auto* chip = new QFrame(parent);
  chip->setObjectName(objectName);
  const QColor gold = argb(TazraPalette::gold);
  // Opacities become 0–255 alpha values; 0.12 gives int(30.6) = 30. The selector names this frame
  // only. QLabel is itself a QFrame, so a bare QFrame rule would also paint the chip's labels.
  chip->setStyleSheet(
      QStringLiteral("QFrame#%1{background:rgba(%2,%3,%4,%5);border:1px solid rgba(%2,%3,%4,%6);"
                     "border-radius:15px;}")
          .arg(objectName)
          .arg(gold.red())
          .arg(gold.green())
          .arg(gold.blue())
          .arg(int(fillOpacity * 255))
          .arg(int(borderOpacity * 255)));
  auto* h = new QHBoxLayout(chip);
  h->setContentsMargins(12, 4, 12, 4);
  h->setSpacing(6);
  return chip;
}

QWidget* flow(QWidget* parent) {
  auto* holder = new QWidget(parent);
  new FlowLayout(holder, 8, 8);
  return holder;
}

// The way to the next step, filled in the tier's colour from the leading edge over night at 60 %.
class RankProgressBar : public QWidget {
 public:
  RankProgressBar(double fraction, QRgb color, QWidget* parent)
      : QWidget(parent), _fraction(std::clamp(fraction, 0.0, 1.0)), _color(color) {
    setFixedHeight(8);
    setObjectName(QStringLiteral("profileRankBar"));
    setProperty("fraction", _fraction);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect();
    const double r = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(TazraPalette::night, 0.6));
    p.drawRoundedRect(track, r, r);
    // At zero only the dark track is drawn.
    if (_fraction <= 0) return;
    QRectF fill = track;
    // The fill is never narrower than the bar is high, so a small fraction still shows a round
    // dot. On a 300 × 8 bar, 0.01 gives 3, which is raised to 8.
    fill.setWidth(std::max(track.height(), track.width() * _fraction));
    // In right-to-left layout the fill is pinned to the right edge, so it grows from the leading
    // side.
    if (layoutDirection() == Qt::RightToLeft) fill.moveRight(track.right());
    p.setBrush(argb(_color));
    p.drawRoundedRect(fill, r, r);
  }

 private:
  double _fraction;
  QRgb _color;
};

QWidget* walletColumn(const QString& icon, QRgb iconColor, const QString& label, qint64 value,
                      const QString& valueName, QWidget* parent) {
  auto* cell = new QWidget(parent);
  auto* col = column_(cell, 2);
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  // Stretches on both sides centre the icon and label over the amount.
  head->addStretch(1);
  head->addWidget(iconLabel(icon, 20, iconColor, cell));
  head->addWidget(textLabel(label, 14, 700, TazraPalette::mutedSand, cell));
  head->addStretch(1);
  col->addLayout(head);
  auto* amount = textLabel(QString::number(value), 22, 800, TazraPalette::sand, cell);
  // The amount label carries `valueName` so it can be found by object name.
  amount->setObjectName(valueName);
  amount->setAlignment(Qt::AlignCenter);
  col->addWidget(amount);
  return cell;
}

// The exchange button: gold while it can be pressed, bark otherwise.
class ConvertButton : public QAbstractButton {
 public:
  ConvertButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setObjectName(QStringLiteral("convertButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(cairoFont(16, 800));
    setFixedHeight(52);
  }
  QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(text()) + 80, 52); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QColor ink;
    // The look follows isEnabled() alone: gold with night ink when enabled, bark with faded sand
    // when not.
    if (isEnabled()) {
      ink = paintChoiceBox(&p, box, true);
      ink = argb(TazraPalette::night);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(argb(TazraPalette::bark));
      p.drawRoundedRect(box, 14, 14);
      ink = withOpacity(TazraPalette::sand, 0.55);
    }
    if (hasFocus()) paintFocusRing(&p, box, 14);
    const QFontMetricsF fm(font());
    // 48 is kept for the 24 icon slot, the 8 gap and 16 of padding.
    const double textWidth = std::min(fm.horizontalAdvance(text()), box.width() - 48);
    const double total = 24 + 8 + textWidth;
    // Unlike ChoiceButton, the icon is placed at the right whatever the layout direction. With the
    // centre at 150 and 100 of text, `total` is 132 and `right` is 216. The icon then spans
    // 192–216 and the text 84–184.
    const double right = box.center().x() + total / 2;  // the icon first, at the right
    paintIcon(&p, QRectF(right - 24, box.top(), 24, box.height()), u"currency_exchange", ink, 22);
    p.setPen(ink);
    p.drawText(QRectF(right - total, box.top(), textWidth, box.height()), Qt::AlignCenter,
               fm.elidedText(text(), Qt::ElideRight, textWidth + 1));
  }
};

}  // namespace

QVBoxLayout* column(QWidget* content, int spacing) {
  return column_(content, spacing);
}

QAbstractButton* choiceButton(const QString& icon, const QString& label, bool selected, Look look,
                              QWidget* parent) {
  // The public Look is translated into the private class's own enum.
  return new ChoiceButton(icon, label, selected,
                          look == Look::choice ? ChoiceButton::Look::choice : ChoiceButton::Look::chip,
                          parent);
}

QWidget* rankProgressBar(double fraction, QRgb color, QWidget* parent) {
  return new RankProgressBar(fraction, color, parent);
}

QAbstractButton* convertButton(const QString& label, QWidget* parent) {
  return new ConvertButton(label, parent);
}

QFrame* chip(const QString& objectName, double fillOpacity, double borderOpacity, QWidget* parent) {
  return chipBox(objectName, fillOpacity, borderOpacity, parent);
}

QWidget* wrap(QWidget* parent) {
  return flow(parent);
}

QWidget* walletBalance(const QString& icon, QRgb iconColor, const QString& label, qint64 value,
                       const QString& valueName, QWidget* parent) {
  return walletColumn(icon, iconColor, label, value, valueName, parent);
}

}  // namespace profile_parts
