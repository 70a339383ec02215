/*
 * Draws the list of regional qualifiers. Each QualifierRow is a button that paints itself from its
 * own copy of a qualifier. QualifiersView stacks a heading with the resolved count above one row
 * per qualifier, in the order given, and turns each row's click into a call of `open` with that
 * row's id. Rows have a fixed height and expand sideways. All row geometry is measured from the
 * reading start, so the same code serves right-to-left and left-to-right layouts.
 */
#include "screens/tournaments/qualifiers_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "elements/gold_text.h"
#include "elements/outside_text.h"
#include "screens/tournaments/bracket_sections.h"
#include "theme.h"

namespace {

// Every row's fixed height. Both size hints return it, and the fixed vertical size policy keeps
// layouts from stretching the row.
constexpr int kRowHeight = 48;

}  // namespace

QualifierRow::QualifierRow(const StateQualifier& qualifier, QWidget* parent)
    : KitButton(parent), _q(qualifier) {
  setObjectName(QStringLiteral("qualifierRow"));
  setCursor(Qt::PointingHandCursor);
  // The accessible name is the wilaya name cleaned with the name charset, the same cleaned text
  // that paintEvent measures to size the name.
  setAccessibleName(outside_text::cleaned(_q.wilayaName, outside_text::kNameChars));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize QualifierRow::sizeHint() const {
  return {360, kRowHeight};
}

QSize QualifierRow::minimumSizeHint() const {
  return {200, kRowHeight};
}

void QualifierRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Inset by one pixel at the sides and two at the top and bottom, so the 1 px rim is drawn inside
  // the widget and stacked rows show a gap.
  const QRectF box = QRectF(rect()).adjusted(1, 2, -1, -2);
  // A pressed row darkens: the earth fill goes from 0.7 to 0.95 opacity while isDown() holds.
  p.setBrush(withOpacity(TazraPalette::earth, isDown() ? 0.95 : 0.7));
  p.setPen(QPen(withOpacity(TazraPalette::gold, 0.2), 1));
  p.drawRoundedRect(box, 10, 10);
  // Keeps 12 px before the wilaya and 8 px after the chevron. Every fromStart offset is measured
  // inside this box.
  const QRectF inner = box.adjusted(12, 0, -8, 0);
  // From the reading start: the wilaya, then the champion or the status chip; the chevron at the end.
  const auto fromStart = [&](double offset, double width) {
    // In right-to-left, offset 0 and width 100 on an inner box from x=13 to x=339 give the span
    // 239–339, at the right edge. Left-to-right gives 13–113.
    return rtl ? QRectF(inner.right() - offset - width, inner.top(), width, inner.height())
               : QRectF(inner.left() + offset, inner.top(), width, inner.height());
  };
  // AlignAbsolute makes AlignRight mean the physical right, so the text sits at the reading start
  // whatever direction the painter has.
  const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  const double chevron = 22;
  // The room left for the name and the status once the 22 px chevron and an 8 px gap are taken
  // off.
  const double room = inner.width() - chevron - 8;
  const QFont nameFont = cairoFont(14.5, 700);
  const QFontMetricsF nameMetrics(nameFont);
  // The name gets its natural width plus 4, capped at 45 % of the room. With 300 px of room, a 160
  // px name is held to 135 px, and shownName shortens it to fit.
  const double nameWidth = std::min(
      room * 0.45,
      nameMetrics.horizontalAdvance(outside_text::cleaned(_q.wilayaName, outside_text::kNameChars)) + 4);
  p.setFont(nameFont);
  p.setPen(argb(TazraPalette::sand));
  p.drawText(fromStart(0, nameWidth), start,
             bracket_sections::shownName(_q.wilayaName, nameMetrics, nameWidth));

  // The champion or the chip starts 14 px past the name and takes what remains of the room.
  const double restStart = nameWidth + 14;
  const double restWidth = room - restStart;
  if (_q.isResolved()) {
    const QFont font = cairoFont(14, 700);
    const QFontMetricsF fm(font);
    const QString trophy = QStringLiteral("🏆 ");
    p.setFont(font);
    p.setPen(argb(TazraPalette::lightGold));
    // The trophy's own advance and 8 px more are kept off the width given to shownName, so the
    // champion's name is cut before it reaches the chevron.
    p.drawText(fromStart(restStart, restWidth), start,
               trophy + bracket_sections::shownName(*_q.championName, fm,
                                                    restWidth - fm.horizontalAdvance(trophy) - 8));
  } else {
    // A status whose badge text is empty leaves the rest of the row blank.
    const tournament_text::Badge badge = tournament_text::statusBadge(_q.state());
    if (!badge.text.isEmpty()) {
      const QFont font = cairoFont(12, 700);
      const double w = QFontMetricsF(font).horizontalAdvance(badge.text) + 20;
      // The chip is 24 px tall and centred vertically by trimming half the spare height from each
      // side. With the 48 px row the inner height is 44, so 10 px come off the top and the bottom.
      const QRectF chip =
          fromStart(restStart, w).adjusted(0, (inner.height() - 24) / 2, 0, -(inner.height() - 24) / 2);
      QColor fill = badge.colour, rim = badge.colour;
      fill.setAlphaF(0.15);
      rim.setAlphaF(0.6);
      p.setBrush(fill);
      p.setPen(QPen(rim, 1));
      p.drawRoundedRect(chip, 12, 12);
      p.setFont(font);
      p.setPen(badge.colour);
      p.drawText(chip, Qt::AlignCenter, badge.text);
    }
  }
  // The offset inner.width() − 22 puts the 22 px chevron box flush with the reading end. The
  // icon's direction flips with the layout.
  const QRectF chevronBox = fromStart(inner.width() - chevron, chevron);
  paintIcon(&p, chevronBox, rtl ? u"chevron_left" : u"chevron_right", argb(TazraPalette::mutedSand), 22);
  // The focus mark follows the same rounded box and is drawn last, above everything else.
  if (hasFocus()) paintFocusMark(&p, box, 10);
}

QString QualifiersView::countText(const QList<StateQualifier>& qualifiers) {
  int resolved = 0;
  // R counts the qualifiers for which isResolved() holds, and T is the list's size. Three resolved
  // out of five gives "3 / 5 متأهّل".
  for (const StateQualifier& q : qualifiers) resolved += q.isResolved() ? 1 : 0;
  return QString::number(resolved) + QStringLiteral(" / ") + QString::number(qualifiers.size()) +
         QStringLiteral(" متأهّل");
}

QualifiersView::QualifiersView(const QList<StateQualifier>& qualifiers, std::function<void(qint64)> open,
                               QWidget* parent)
    : GoldenFrame(nullptr, {}, parent) {
  setObjectName(QStringLiteral("qualifiersView"));
  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto* head = new QHBoxLayout;
  GoldTextStyle style;
  style.fontSize = 17;
  style.alignment = Qt::AlignVCenter | Qt::AlignLeading;
  head->addWidget(new GoldText(QStringLiteral("تصفيات الولايات"), style, inner));
  head->addStretch(1);
  auto* count = new QLabel(countText(qualifiers), inner);
  count->setObjectName(QStringLiteral("qualifiersCount"));
  count->setTextFormat(Qt::PlainText);
  count->setFont(cairoFont(13.5, 700));
  QPalette pal = count->palette();
  pal.setColor(QPalette::WindowText, argb(TazraPalette::lightGold));
  count->setPalette(pal);
  head->addWidget(count);
  col->addLayout(head);
  for (const StateQualifier& q : qualifiers) {
    auto* row = new QualifierRow(q, inner);
    const qint64 id = q.id;
    // The lambda captures the callback and the id by value, not the row. An empty `open` makes the
    // tap do nothing. Using `this` as the context drops the connection when the view is destroyed.
    connect(row, &QAbstractButton::clicked, this, [open, id] {
      if (open) open(id);
    });
    _rows.append(row);
    col->addWidget(row);
  }
  // Handed to the frame only after the heading and every row are in place.
  setChild(inner);
}
