/*
 * Builds a wrapping row of checkable chips, one for each (value, label) pair, and keeps their
 * checked states in step with the held choice. Each chip's click goes through choose, which checks
 * the chip with that value, unchecks the rest, and emits changed only when the value differs from
 * the one held.
 */
#include "screens/tournaments/choice_chips.h"

#include <QPainter>

#include "elements/flow_layout.h"
#include "elements/kit_button.h"
#include "elements/kit_paint.h"
#include "theme.h"

class ChoiceChip : public KitButton {
 public:
  // A checkable button that paints its own label. Auto-exclusion is off, so only
  // ChoiceChips::choose decides which chip is checked.
  ChoiceChip(const QString& label, QWidget* parent) : KitButton(parent), _label(label) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setCheckable(true);
    setAutoExclusive(false);
  }
  QString label() const { return _label; }
  QSize sizeHint() const override {
    const QFontMetrics fm(cairoFont(14, 800));
    // The width is measured at the bold checked font plus 34 pixels, so a chip keeps its size when
    // checked. The height is fixed at 40.
    return {fm.horizontalAdvance(_label) + 34, 40};
  }
  // The minimum equals the hint, so the flow layout never squeezes a chip below its label.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QColor ink = paintChoiceBox(&p, box, isChecked());
    p.setFont(cairoFont(14, isChecked() ? 800 : 500));
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, _label);
    if (hasFocus()) paintFocusMark(&p, box.adjusted(-1, -1, 1, 1), 12);
  }

 private:
  QString _label;
};

ChoiceChips::ChoiceChips(const QString& objectName, const QList<QPair<QString, QString>>& choices,
                         const QString& chosen, QWidget* parent)
    : QWidget(parent), _chosen(chosen) {
  setObjectName(objectName);
  auto* flow = new FlowLayout(this, 8, 8);
  for (const auto& [value, label] : choices) {
    auto* chip = new ChoiceChip(label, this);
    chip->setObjectName(objectName + QLatin1Char('_') + value);
    // The initial choice is stored without emitting changed. A chosen value that matches no chip
    // leaves all of them unchecked.
    chip->setChecked(value == _chosen);
    connect(chip, &QAbstractButton::clicked, this, [this, value] { choose(value); });
    flow->addWidget(chip);
    _chips.append({value, chip});
  }
}

void ChoiceChips::choose(const QString& value) {
  bool known = false;
  // Scans every chip first, so an unknown value changes no check state.
  for (const auto& [v, chip] : _chips) known = known || v == value;
  if (!known) return;
  // A tap never unchecks: the chosen chip stays gold.
  for (const auto& [v, chip] : _chips) chip->setChecked(v == value);
  // Choosing the held value again restores the checks but emits nothing.
  if (value == _chosen) return;
  _chosen = value;
  emit changed(value);
}

QStringList ChoiceChips::labels() const {
  QStringList out;
  for (const auto& [v, chip] : _chips) out << chip->label();
  return out;
}
