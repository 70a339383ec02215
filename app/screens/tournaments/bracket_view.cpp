/*
 * Lays out a tournament's sections as a flat list of items (headings, round titles, match boxes
 * and connector lines) in unmirrored coordinates, then paints them, mirroring x under
 * right-to-left. layoutFor walks the sections top to bottom and picks the columns layout when
 * every round fits side by side at kMinMatchWidth, else the stacked layout. setDetail replaces the
 * sections and asks for new geometry and a repaint. heightForWidth, sizeHint, columnSections and
 * paintEvent each recompute the layout from the current sections, so nothing laid out is kept
 * between calls.
 */
#include "screens/tournaments/bracket_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "elements/outside_text.h"
#include "theme.h"

using bracket_sections::Section;

namespace {

// Rounds side by side: each column holds a round; a column of k matches spreads them evenly over the
// height of the fullest one, so a match sits between the two it follows.
void columns(const Section& s, int width, double top, BracketView::Layout* out) {
  // Only reached from layoutFor with n > 1, so the division by n and the n - 1 gaps are well
  // defined.
  const int n = int(s.groups.size());
  // The width left after the gaps, shared equally and capped at kMaxMatchWidth: width 800 with n =
  // 3 gives (800 - 56) / 3 = 248, capped to 240.
  const double matchWidth =
      std::min<double>(BracketView::kMaxMatchWidth, (width - (n - 1) * double(BracketView::kColumnGap)) / n);
  const double span = matchWidth * n + (n - 1) * double(BracketView::kColumnGap);
  // Centres the columns when the cap leaves room: three columns of 240 span 776, so left = 12 at
  // width 800.
  const double left = (width - span) / 2;
  out->spanLeft = left;
  out->spanWidth = span;
  // most starts at 1, so a section whose rounds are all empty still gets one row of body height.
  int most = 1;
  for (const auto& g : s.groups) most = std::max(most, int(g.matches.size()));
  const double pitch = BracketView::kMatchHeight + BracketView::kRowGap;
  const double bodyTop = top + BracketView::kTitleHeight;
  // The fullest round sets the body height, and the emptier rounds spread their matches over that
  // same height.
  const double body = most * pitch;
  QList<QList<QRectF>> boxes;
  for (int c = 0; c < n; ++c) {
    const auto& g = s.groups.at(c);
    const double x = left + c * (matchWidth + BracketView::kColumnGap);
    out->items.append(
        {BracketView::Item::Kind::title, QRectF(x, top, matchWidth, BracketView::kTitleHeight), g.title, {}});
    QList<QRectF> column;
    const int k = int(g.matches.size());
    for (int i = 0; i < k; ++i) {
      // Each match is centred in its 1/k share of the body. With most = 4 (body 280) and k = 2,
      // centres fall 70 and 210 below bodyTop, midway between first-round matches 0–1 and 2–3.
      const double centre = bodyTop + (i + 0.5) * body / k;
      const QRectF box(x, centre - BracketView::kMatchHeight / 2.0, matchWidth, BracketView::kMatchHeight);
      column.append(box);
      out->items.append({BracketView::Item::Kind::match, box, {}, g.matches.at(i)});
    }
    boxes.append(column);
  }
  // Each match to the one of the next round its winner plays: the same share of the column down.
  for (int c = 0; c + 1 < n; ++c) {
    const auto& from = boxes.at(c);
    const auto& to = boxes.at(c + 1);
    if (from.isEmpty() || to.isEmpty()) continue;
    for (int i = 0; i < from.size(); ++i) {
      // Match i of a round of f links to floor(i·t/f) in the next round of t: with 4 then 2,
      // matches 0 and 1 go to 0 and matches 2 and 3 go to 1. The qint64 widens the product, and
      // the min keeps j inside the next round.
      const int j = std::min(int(to.size()) - 1, int(qint64(i) * to.size() / from.size()));
      const QPointF a(from.at(i).right(), from.at(i).center().y());
      const QPointF b(to.at(j).left(), to.at(j).center().y());
      // Each link is an elbow of three segments: out to the middle of the gap, along it to the
      // target's height, then into the target box.
      const double mid = (a.x() + b.x()) / 2;
      out->items.append({BracketView::Item::Kind::line, QRectF(a, QPointF(mid, a.y())), {}, {}});
      // QRectF keeps both points as given, without normalising, so the painter's topLeft →
      // bottomRight recovers this segment even when it runs upward.
      out->items.append(
          {BracketView::Item::Kind::line, QRectF(QPointF(mid, a.y()), QPointF(mid, b.y())), {}, {}});
      out->items.append({BracketView::Item::Kind::line, QRectF(QPointF(mid, b.y()), b), {}, {}});
    }
  }
  // An absolute y, because top already includes everything laid out above this section.
  out->height = int(std::ceil(bodyTop + body));
}

// Rounds one under another, each round's matches in as many columns as fit.
void stacked(const Section& s, int width, double top, BracketView::Layout* out) {
  // How many match columns of kMinStackedWidth fit with kRowGap between them, and at least one:
  // width 400 gives 410 / 186 = 2.
  const int fit =
      std::max(1, (width + BracketView::kRowGap) / (BracketView::kMinStackedWidth + BracketView::kRowGap));
  // Stacked rounds use the full width, so a heading above them spans all of it.
  out->spanLeft = 0;
  out->spanWidth = width;
  double y = top;
  for (const auto& g : s.groups) {
    out->items.append(
        {BracketView::Item::Kind::title, QRectF(0, y, width, BracketView::kTitleHeight), g.title, {}});
    y += BracketView::kTitleHeight;
    const int k = int(g.matches.size());
    // There are never more columns than matches, so a round of one match takes the full width. An
    // empty round gets one column and no rows.
    const int cols = std::max(1, std::min(fit, k));
    const double w = (width - (cols - 1) * double(BracketView::kRowGap)) / cols;
    for (int i = 0; i < k; ++i) {
      const int row = i / cols, col = i % cols;
      const QRectF box(col * (w + BracketView::kRowGap),
                       y + row * (BracketView::kMatchHeight + BracketView::kRowGap), w,
                       BracketView::kMatchHeight);
      out->items.append({BracketView::Item::Kind::match, box, {}, g.matches.at(i)});
    }
    // Moves down by the row count rounded up, plus 6 pixels before the next title: 5 matches in 2
    // columns make 3 rows, 3 × 70 = 210.
    y += ((k + cols - 1) / cols) * double(BracketView::kMatchHeight + BracketView::kRowGap) + 6;
  }
  out->height = int(std::ceil(y));
}

}  // namespace

// The height-for-width policy makes parent layouts ask heightForWidth for the height the bracket
// needs at the width they offer.
BracketView::BracketView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("bracketView"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void BracketView::setDetail(const TournamentDetail& detail) {
  // updateGeometry lets the parent layout query the new height, and update schedules a repaint
  // with the new sections.
  _sections = bracket_sections::sections(detail);
  updateGeometry();
  update();
}

BracketView::Layout BracketView::layoutFor(int width) const {
  Layout out;
  // Narrower widths are laid out as kMinMatchWidth, so a zero or tiny width still gets a stacked
  // layout with one column.
  width = std::max(width, kMinMatchWidth);
  double y = 0;
  for (const Section& s : _sections) {
    // y is where the previous section ended. A heading reserves kHeadingHeight above the rounds.
    const double top = s.heading.isEmpty() ? y : y + kHeadingHeight;
    const int n = int(s.groups.size());
    Layout part;
    // Columns need at least two rounds and room for each at kMinMatchWidth plus the gaps: three
    // rounds need 3·150 + 2·28 = 506 pixels.
    if (n > 1 && width >= n * kMinMatchWidth + (n - 1) * kColumnGap) {
      columns(s, width, top, &part);
      ++out.columnSections;
    } else {
      stacked(s, width, top, &part);
    }
    // The heading over the section's own span, so it starts where its first round does.
    if (!s.heading.isEmpty())
      out.items.append(
          {Item::Kind::heading, QRectF(part.spanLeft, y, part.spanWidth, kHeadingHeight), s.heading, {}});
    out.items += part.items;
    // part.height is absolute, so y becomes the next section's top after a 12-pixel gap. That gap
    // also trails the last section.
    y = part.height + 12;
  }
  out.height = int(std::ceil(y));
  return out;
}

int BracketView::heightForWidth(int width) const {
  return layoutFor(width).height;
}

QSize BracketView::sizeHint() const {
  // At 240 pixels, any section of two or more rounds would need 328 for columns, so the hint is
  // always the stacked height.
  return {kMaxMatchWidth, heightForWidth(kMaxMatchWidth)};
}

QSize BracketView::minimumSizeHint() const {
  return {kMinMatchWidth, 0};
}

void BracketView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setLayoutDirection(layoutDirection());
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const double w = width();
  // Laid out from the reading start; under right-to-left that start is the right edge.
  const auto place = [&](const QRectF& r) {
    // Mirrors a rect's x about the widget width: a box spanning 12..252 in an 800-wide widget
    // lands at 548..788.
    return rtl ? QRectF(w - r.right(), r.top(), r.width(), r.height()) : r;
  };
  // AlignAbsolute stops Qt from swapping Left and Right again under the painter's right-to-left
  // direction, since the side is already chosen here.
  const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
  const Layout layout = layoutFor(width());
  for (const Item& item : layout.items) {
    switch (item.kind) {
      case Item::Kind::heading:
        p.setFont(cairoFont(17, 800));
        p.setPen(argb(TazraPalette::lightGold));
        p.drawText(place(item.rect).adjusted(4, 0, -4, 0), start | Qt::AlignVCenter, item.text);
        break;
      case Item::Kind::title:
        p.setFont(cairoFont(14, 700));
        p.setPen(argb(TazraPalette::sand));
        p.drawText(place(item.rect).adjusted(6, 0, -6, -4), start | Qt::AlignVCenter, item.text);
        break;
      case Item::Kind::line: {
        QPointF a = item.rect.topLeft(), b = item.rect.bottomRight();
        // Lines are mirrored point by point rather than through place, which would rebuild the
        // rect and lose which end is which.
        if (rtl) a.setX(w - a.x()), b.setX(w - b.x());
        p.setPen(QPen(withOpacity(TazraPalette::gold, 0.45), 1.6));
        p.drawLine(a, b);
        break;
      }
      case Item::Kind::match:
        _paintMatch(&p, place(item.rect), item.match);
        break;
    }
  }
}

void BracketView::_paintMatch(QPainter* p, const QRectF& box, const TournamentMatch& match) const {
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Matches being played or ready get a brighter and thicker border than the rest.
  const bool live = match.status == QLatin1String("playing") || match.status == QLatin1String("ready");
  p->setBrush(withOpacity(TazraPalette::earth, 0.86));
  p->setPen(QPen(live ? withOpacity(TazraPalette::gold, 0.75) : withOpacity(TazraPalette::gold, 0.25),
                 live ? 1.6 : 1));
  // The half-pixel inset keeps the one-pixel border inside the box and on pixel centres.
  p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

  const auto word = bracket_sections::status(match.status);
  const QFont wordFont = cairoFont(11, 700);
  const double wordWidth = QFontMetricsF(wordFont).horizontalAdvance(word.word) + 6;
  // The status word at the reading end, the sides from the reading start.
  const QRectF inner = box.adjusted(8, 4, -8, -4);
  const QRectF wordBox = rtl ? QRectF(inner.left(), inner.top(), wordWidth, inner.height())
                             : QRectF(inner.right() - wordWidth, inner.top(), wordWidth, inner.height());
  p->setFont(wordFont);
  p->setPen(word.colour);
  p->drawText(wordBox, Qt::AlignCenter, word.word);
  p->setPen(QPen(withOpacity(TazraPalette::gold, 0.14), 1));
  // A faint divider sits 2 pixels off the word box's inner edge, and the sides below keep 6 pixels
  // clear of the word box.
  const double divideX = rtl ? wordBox.right() + 2 : wordBox.left() - 2;
  p->drawLine(QPointF(divideX, inner.top() + 4), QPointF(divideX, inner.bottom() - 4));
  const QRectF sides = rtl ? inner.adjusted(wordWidth + 6, 0, 0, 0) : inner.adjusted(0, 0, -wordWidth - 6, 0);
  // A line across the middle separates the two sides, each drawn in half the height.
  p->drawLine(QPointF(sides.left(), sides.center().y()), QPointF(sides.right(), sides.center().y()));

  const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  for (int i = 0; i < 2; ++i) {
    const auto s = bracket_sections::side(match, i == 0);
    const QRectF line(sides.left(), sides.top() + i * sides.height() / 2, sides.width(), sides.height() / 2);
    const QFont font = s.winner    ? cairoFont(13.5, 800)
                       : s.waiting ? cairoFont(11.5, 400)
                                   : cairoFont(13, 600);
    const QFontMetricsF fm(font);
    const QString trophy = s.winner ? QStringLiteral(" 🏆") : QString();
    // Emoji draw a little wider than measured: keep the trophy whole.
    const double room = line.width() - (s.winner ? fm.horizontalAdvance(trophy) + 6 : 0);
    // Outside names are fitted by shownName. The others are elided on the right to the room left
    // after the trophy, and the trophy is then appended whole.
    const QString text = (s.outside ? bracket_sections::shownName(s.text, fm, room)
                                    : fm.elidedText(s.text, Qt::ElideRight, room)) +
                         trophy;
    p->setFont(font);
    p->setPen(s.winner    ? argb(TazraPalette::lightGold)
              : s.waiting ? withOpacity(TazraPalette::mutedSand, 0.7)
                          : argb(TazraPalette::sand));
    p->drawText(line, start, text);
  }
}
