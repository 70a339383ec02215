#pragma once
// The bracket of a tournament, drawn in one widget. Where the page is wide enough, each section's rounds
// stand side by side as columns (the first round at the reading start, the right under right-to-left) with
// lines from every match to the one its winner goes to; where it is not (the phone), the rounds are
// stacked, each under its title, their matches in as many columns as fit. Its height follows its width.

#include <QList>
#include <QRectF>
#include <QWidget>

#include "screens/tournaments/bracket_sections.h"

class BracketView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMatchHeight = 60;
  static constexpr int kMinMatchWidth = 150;    // in a column
  static constexpr int kMinStackedWidth = 176;  // in the rows of stacked rounds
  static constexpr int kMaxMatchWidth = 240;
  static constexpr int kRowGap = 10;
  static constexpr int kColumnGap = 28;  // room for the lines between rounds
  static constexpr int kTitleHeight = 30;
  static constexpr int kHeadingHeight = 40;

  explicit BracketView(QWidget* parent = nullptr);

  void setDetail(const TournamentDetail& detail);
  const QList<bracket_sections::Section>& sections() const { return _sections; }

  // One laid-out piece, in unmirrored coordinates (x from the reading start).
  struct Item {
    enum class Kind { heading, title, match, line } kind;
    QRectF rect;  // a line goes from rect.topLeft() to rect.bottomRight()
    QString text;
    TournamentMatch match;
  };
  struct Layout {
    QList<Item> items;
    int height = 0;
    int columnSections = 0;              // sections drawn as side-by-side rounds
    double spanLeft = 0, spanWidth = 0;  // of the last section laid out
  };
  // The pieces at `width` logical pixels.
  Layout layoutFor(int width) const;
  // Sections shown as columns at the current width.
  int columnSections() const { return layoutFor(width()).columnSections; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _paintMatch(QPainter* p, const QRectF& box, const TournamentMatch& match) const;

  QList<bracket_sections::Section> _sections;
};
