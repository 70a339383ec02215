#pragma once
// Text that comes from other players or the server (names, titles, chat, messages, notifications, room
// and tournament names) is shown only through this: never read as markup, unable to turn the direction of
// the line around it, and cut to a bounded length before any layout sees it.
//
// OutsideLabel is the label for such text; the free functions give the same shown form to elements that
// draw their text with QPainter.

#include <QLabel>
#include <QString>

class QTextLayout;

namespace outside_text {

// How much of a text is shown at most (UTF-16 units, before the ellipsis that marks a cut).
inline constexpr int kNameChars = 32;
inline constexpr int kLineChars = 200;
inline constexpr int kParagraphChars = 1000;

// Without NUL and the other control characters, direction embeddings, overrides and isolates, and
// halves of surrogate pairs (shown as U+FFFD). Line breaks become spaces unless `keepLineBreaks`. A text
// longer than `maxChars` is cut between two characters as a reader sees them, and ends with "…".
QString cleaned(const QString& text, int maxChars, bool keepLineBreaks = false);
// The cleaned text in a first-strong isolate: it takes its own direction and cannot reorder what stands
// around it.
QString isolated(const QString& text, int maxChars = kNameChars);

}  // namespace outside_text

// A label for outside text. Its format is fixed to plain text; a single-line label draws its text with an
// ellipsis in whatever width it gets, a word-wrapped one breaks even inside over-long words, so neither
// asks its layout for more room than a short text would.
class OutsideLabel : public QLabel {
  Q_OBJECT
 public:
  enum class Fit { Line, Wrap };

  explicit OutsideLabel(Fit fit = Fit::Line, QWidget* parent = nullptr);

  // A whole text of its own (a title, a body, notes): cleaned and bounded.
  void setOutsideText(const QString& text, int maxChars = outside_text::kLineChars);
  // A player's name, isolated. Put a name beside other text in a label of its own, not joined into one
  // string: the layout then orders the pieces right to left whatever direction the name takes.
  void setName(const QString& name);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Only the outside setters fill the label; through an OutsideLabel nothing else can.
  using QLabel::setText;
  using QLabel::setTextFormat;

  QRect _textRect() const;
  int _naturalWidth() const;
  qreal _layOut(QTextLayout* layout, int textWidth) const;
  int _wrappedHeight(int textWidth) const;
  QString _laidOut() const;
};
