/*
 * Makes text from outside the app fit to show. cleaned drops control and direction characters,
 * normalises breaks and tabs, and cuts at a grapheme boundary with an ellipsis. isolated wraps a
 * name in direction isolates. OutsideLabel is a plain-text QLabel that sets its text through these
 * helpers. It lays out wrapped text with the same QTextLayout for measuring and painting, and
 * elides single-line text.
 */
#include "outside_text.h"

#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <cmath>

namespace outside_text {

namespace {

bool isDirectionControl(char16_t u) {
  // The bidi embedding/override controls and the isolate controls, dropped so outside text cannot
  // reorder the page around it.
  return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool isLineBreak(char16_t u) {
  return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

}  // namespace

QString cleaned(const QString& text, int maxChars, bool keepLineBreaks) {
  QString out;
  // One character past the limit is enough to know where the last whole character ends.
  for (qsizetype i = 0; i < text.size() && out.size() <= maxChars; ++i) {
    const QChar c = text[i];
    const char16_t u = c.unicode();
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += c;
      out += text[++i];
    } else if (c.isSurrogate()) {
      out += QChar(QChar::ReplacementCharacter);
    } else if (isLineBreak(u)) {
      // A CR directly before LF is skipped, so CRLF gives one break.
      if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
      out += keepLineBreaks ? QChar(u'\n') : QChar(u' ');
    } else if (u == u'\t') {
      out += QChar(u' ');
    } else if (c.category() != QChar::Other_Control && !isDirectionControl(u)) {
      out += c;
    }
  }
  // maxChars counts UTF-16 units. For example, "abc def" with limit 4 collects "abc d" and is cut
  // below.
  if (out.size() <= maxChars) return out;
  QTextBoundaryFinder bounds(QTextBoundaryFinder::Grapheme, out);
  bounds.setPosition(maxChars);
  // The cut falls on a grapheme boundary at or before the limit, so no cluster is split. "abc d"
  // is cut to "abc ", the trailing space is trimmed, and the result is "abc…". A limit of 0 leaves
  // only the ellipsis.
  const qsizetype cut = bounds.isAtBoundary() ? maxChars : bounds.toPreviousBoundary();
  out.truncate(qMax<qsizetype>(0, cut));
  while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
  return out + QStringLiteral("…");
}

QString isolated(const QString& text, int maxChars) {
  // First-strong isolate and pop directional isolate: the name takes its direction from its own
  // first strong letter and does not reorder the text around it.
  return QChar(0x2068) + cleaned(text, maxChars) + QChar(0x2069);
}

}  // namespace outside_text

OutsideLabel::OutsideLabel(Fit fit, QWidget* parent) : QLabel(parent) {
  QLabel::setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::NoTextInteraction);
  // Wrap mode is chosen once here; setOutsideText keeps line breaks only when the label wraps.
  setWordWrap(fit == Fit::Wrap);
}

void OutsideLabel::setOutsideText(const QString& text, int maxChars) {
  QLabel::setText(outside_text::cleaned(text, maxChars, wordWrap()));
}

void OutsideLabel::setName(const QString& name) {
  QLabel::setText(outside_text::isolated(name));
}

QRect OutsideLabel::_textRect() const {
  return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

int OutsideLabel::_naturalWidth() const {
  // One extra pixel for the fractional advance, so the single line is not elided at its natural
  // width.
  return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1;
}

// Line breaks as the text layout knows them.
QString OutsideLabel::_laidOut() const {
  QString s = text();
  // Each newline becomes U+2028 so the layout starts a new line there.
  s.replace(QChar(u'\n'), QChar(QChar::LineSeparator));
  return s;
}

// Measuring and painting share this one layout, so the lines painted are the lines measured.
qreal OutsideLabel::_layOut(QTextLayout* layout, int textWidth) const {
  QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(layoutDirection());
  layout->setFont(font());
  layout->setText(_laidOut());
  layout->setTextOption(option);
  qreal height = 0;
  layout->beginLayout();
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    // The width is floored at 1 so a zero or negative width still produces lines.
    line.setLineWidth(qMax(1, textWidth));
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout->endLayout();
  return height;
}

int OutsideLabel::_wrappedHeight(int textWidth) const {
  QTextLayout layout;
  // Empty text still measures one line of the font.
  return qMax(int(std::ceil(_layOut(&layout, textWidth))), fontMetrics().height());
}

QSize OutsideLabel::sizeHint() const {
  const QMargins m = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
  const int natural = _naturalWidth();
  if (!wordWrap())
    return QSize(natural + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom());
  // Wrapping labels ask for their natural width capped at 40 average characters; taller text comes
  // through heightForWidth.
  const int width = qMin(natural, fontMetrics().averageCharWidth() * 40);
  return QSize(width + m.left() + m.right(), _wrappedHeight(width) + m.top() + m.bottom());
}

QSize OutsideLabel::minimumSizeHint() const {
  const QMargins m = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
  // Room for a few letters and the ellipsis: the rest is cut or wrapped to whatever width is given.
  const int least = qMin(_naturalWidth(), fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4);
  return QSize(least + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom());
}

bool OutsideLabel::hasHeightForWidth() const {
  return wordWrap();
}

// -1 is Qt's "no preference" for single-line labels, matching hasHeightForWidth.
int OutsideLabel::heightForWidth(int width) const {
  if (!wordWrap()) return -1;
  const QMargins m = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
  // The layout wraps to the text width inside the margins, and the margins are added back to the
  // height.
  return _wrappedHeight(width - m.left() - m.right()) + m.top() + m.bottom();
}

void OutsideLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  drawFrame(&p);
  const QRect box = _textRect();
  p.setFont(font());
  // The widget's direction, not the text's: alignment and the order around a name follow the page.
  p.setLayoutDirection(layoutDirection());
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  if (!wordWrap()) {
    // Single-line text is elided to the box, matching minimumSizeHint's promise that the rest is
    // cut.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
    p.drawText(box, int(alignment()) | Qt::TextSingleLine, shown);
    return;
  }
  QTextLayout layout;
  const qreal height = _layOut(&layout, box.width());
  qreal top = box.top();
  // The laid-out height sets the offset for centred or bottom alignment; with neither flag the
  // text starts at the top.
  if (alignment() & Qt::AlignVCenter) top += (box.height() - height) / 2;
  if (alignment() & Qt::AlignBottom) top += box.height() - height;
  layout.draw(&p, QPointF(box.left(), top));
}
