// The list view of the spectate screen: one card per live game, or the empty state.
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "elements/player_avatar.h"
#include "elements/scroll_page.h"
#include "models/json_read.h"
#include "screens/game/game_controls.h"
#include "screens/settings/settings_rows.h"
#include "screens/spectate/spectate_screen.h"
#include "theme.h"

namespace {
// Avatar centres sit 1.2 radii apart, so the two circles overlap by 0.8 of a radius.
constexpr double kAvatarRadius = 20;
// This serves as both the minimum and the hinted height; with a Fixed vertical policy, every card
// keeps it.
constexpr int kCardHeight = 78;

// A live game: both avatars overlapping, the two names, the series and the watchers, a play mark. The
// whole card is one button; everything on it is painted, names as cleaned plain text.
class MatchCard : public QAbstractButton {
 public:
  // Everything painted is read from the match once, here; the card never looks at the object
  // again.
  explicit MatchCard(const QJsonObject& match, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("matchCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setLayoutDirection(Qt::RightToLeft);
    setMinimumHeight(kCardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The title is also the button's text and accessible name, so assistive tools read both names.
    _title = SpectateScreen::matchTitle(match);
    _names[0] = json_read::text(match, QStringLiteral("p1Name"));
    _names[1] = json_read::text(match, QStringLiteral("p2Name"));
    _subtitle = SpectateScreen::matchSubtitle(match);
    setText(_title);
    setAccessibleName(_title);
    for (int p = 0; p < 2; ++p) {
      const QString n = QString::number(p + 1);
      // Keys are built from the player number, giving p1Avatar and p1Frame, then p2Avatar and
      // p2Frame.
      _pictures[p] = PlayerAvatar::decodeAvatar(
          json_read::text(match, QStringLiteral("p") + n + QStringLiteral("Avatar")));
      _frames[p] = frameStyleOf(json_read::text(match, QStringLiteral("p") + n + QStringLiteral("Frame")));
    }
  }
  QSize sizeHint() const override { return {420, kCardHeight}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 3, -1, -3);
    QPainterPath path;
    path.addRoundedRect(card, 16, 16);
    // WA_Hover makes underMouse repaint-driven, and hovering lightens the fill.
    p.fillPath(path, underMouse() ? QColor(0x5B, 0x3B, 0x1F, 235) : QColor(0x3E, 0x27, 0x23, 220));
    p.setPen(QPen(argb(TazraPalette::gold), 1.5));
    p.drawPath(path);
    if (hasFocus()) paintFocusRing(&p, card, 16);

    // Right to left: the avatars lead at the physical right, the play mark closes at the left.
    const double r = kAvatarRadius;
    const double cy = card.center().y();
    // The first player's avatar sits 14 px in from the right edge. The second is painted first,
    // 1.2 radii to its left, so the first avatar lies on top.
    const double first = card.right() - 14 - r;
    PlayerAvatar::paint(&p, QPointF(first - r * 1.2, cy), r, _pictures[1], _frames[1]);
    PlayerAvatar::paint(&p, QPointF(first, cy), r, _pictures[0], _frames[0]);
    // With r = 20, 2.2r is 44, which is the second avatar's far edge measured from the first
    // centre. Adding the 12 px gap puts textRight 56 px left of that centre.
    const double textRight = first - r * 2.2 - 12;
    const QRectF icon(card.left() + 12, cy - 16, 32, 32);
    p.setFont(iconFont(28));
    p.setPen(argb(TazraPalette::lightGold));
    p.drawText(icon, Qt::AlignCenter, materialIcon(u"play_circle_outline"));
    const QRectF text(icon.right() + 8, card.top(), textRight - icon.right() - 8, card.height());
    p.setLayoutDirection(Qt::RightToLeft);
    const QFont titleFont = cairoFont(16, 700);
    p.setFont(titleFont);
    p.setPen(argb(TazraPalette::sand));
    const QFontMetrics fm(titleFont);
    QString title = _title;
    // The title is rebuilt from the raw names only when it overflows; otherwise the title from
    // matchTitle is drawn as it is.
    if (fm.horizontalAdvance(title) > text.width()) {
      // Too long for one line: each name gives up the same room, so neither disappears.
      const QString sep = QStringLiteral("  ⚔  ");
      // Each name gets half the width left after the separator, never below zero. For example, 300
      // px with a 40 px separator gives 130 px per name.
      const int half = std::max(0, int(text.width() - fm.horizontalAdvance(sep)) / 2);
      const auto cut = [&](const QString& name) {
        // Each name is cleaned before it is elided, so the width is measured on the characters
        // that are actually drawn.
        return outside_text::isolated(
            fm.elidedText(outside_text::cleaned(name, outside_text::kNameChars), Qt::ElideRight, half));
      };
      title = cut(_names[0]) + sep + cut(_names[1]);
    }
    // The start of a right-to-left line: the right edge, whatever the painter's direction.
    const auto align = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    // Without a subtitle, the title is centred in the whole box. With one, the title sits just
    // above the centre line and the subtitle just below it.
    if (_subtitle.isEmpty()) {
      p.drawText(text, align, title);
      return;
    }
    p.drawText(QRectF(text.left(), cy - 26, text.width(), 28), align, title);
    p.setFont(cairoFont(13, 400));
    p.setPen(argb(TazraPalette::mutedSand));
    p.drawText(QRectF(text.left(), cy + 2, text.width(), 22), align, _subtitle);
  }

 private:
  QString _title;
  QString _names[2];
  QString _subtitle;
  QImage _pictures[2];
  std::optional<FrameStyle> _frames[2];
};

// Takes every item out, spacers and stretches included. Widgets are hidden at once so they vanish
// before their deferred deletion, and each layout item is deleted immediately.
void clearBox(QVBoxLayout* box) {
  while (QLayoutItem* item = box->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}
}  // namespace

QString SpectateScreen::matchTitle(const QJsonObject& m) {
  return outside_text::isolated(json_read::text(m, QStringLiteral("p1Name"))) + QStringLiteral("  ⚔  ") +
         outside_text::isolated(json_read::text(m, QStringLiteral("p2Name")));
}

QString SpectateScreen::matchSubtitle(const QJsonObject& m) {
  // A missing or unreadable number falls back to round 1 of 1 and 0 watchers. A part is added only
  // when it says something, so a single-round game with no watchers gets an empty subtitle, and
  // the card then draws its title alone.
  const int round = json_read::int32(m, QStringLiteral("round"), 1).value_or(1);
  const int rounds = json_read::int32(m, QStringLiteral("rounds"), 1).value_or(1);
  const int spectators = json_read::int32(m, QStringLiteral("spectators"), 0).value_or(0);
  QStringList parts;
  if (rounds > 1) parts << QStringLiteral("سلسلة ") + QString::number(round) + u'/' + QString::number(rounds);
  if (spectators > 0) parts << QStringLiteral("👁 ") + QString::number(spectators);
  return parts.join(QStringLiteral(" • "));
}

// The column is capped at kContentWidth and centred by equal stretches on both sides. _cards is
// kept so _showMatches can refill it.
QWidget* SpectateScreen::_buildListPage() {
  auto* content = new QWidget;
  auto* across = new QHBoxLayout(content);
  across->setContentsMargins(12, 8, 12, 24);
  auto* column = new QWidget(content);
  column->setMaximumWidth(kContentWidth);
  _cards = new QVBoxLayout(column);
  _cards->setContentsMargins(0, 0, 0, 0);
  _cards->setSpacing(6);
  across->addStretch(1);
  across->addWidget(column, 100);
  across->addStretch(1);

  auto* refreshButton = new BarIconButton(QStringLiteral("refresh"), QStringLiteral("تحديث"));
  refreshButton->setObjectName(QStringLiteral("spectateRefresh"));
  refreshButton->setFixedSize(44, 44);
  connect(refreshButton, &BarIconButton::clicked, this, &SpectateScreen::refresh);
  return new DesertScaffold(QStringLiteral("مشاهدة مباريات"), transparentScrollArea(content), -1, true,
                            QList<QWidget*>{refreshButton});
}

void SpectateScreen::_showMatches() {
  // Each refresh rebuilds the list from scratch, so repeated lists do not stack up.
  clearBox(_cards);
  // With no matches, an empty-state block gets its own refresh button, so a retry does not need
  // the app bar.
  if (_matches.isEmpty()) {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("spectateEmpty"));
    auto* col = new QVBoxLayout(empty);
    col->setContentsMargins(0, 40, 0, 0);
    col->setSpacing(12);
    col->addWidget(iconLabel(QStringLiteral("live_tv"), 56, TazraPalette::mutedSand, empty), 0,
                   Qt::AlignHCenter);
    auto* text = textLabel(QStringLiteral("لا مباريات جارية الآن"), 17, 700, TazraPalette::sand, empty);
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    auto* again = new QPushButton(QStringLiteral("تحديث"), empty);
    again->setObjectName(QStringLiteral("spectateEmptyRefresh"));
    again->setFont(cairoFont(16, 800));
    again->setStyleSheet(dialogButtonStyle(true));
    again->setMinimumSize(180, 46);
    again->setCursor(Qt::PointingHandCursor);
    connect(again, &QPushButton::clicked, this, &SpectateScreen::refresh);
    col->addWidget(again, 0, Qt::AlignHCenter);
    _cards->addWidget(empty);
    _cards->addStretch(1);
    return;
  }
  for (const QJsonObject& match : std::as_const(_matches)) {
    // The card is created without a parent; addWidget reparents it to the column.
    auto* card = new MatchCard(match, nullptr);
    // The id is captured by value, so a click watches the game this card was built from even after
    // _matches is replaced.
    const QString id = json_read::text(match, QStringLiteral("gameId"));
    connect(card, &QAbstractButton::clicked, this, [this, id] { watch(id); });
    _cards->addWidget(card);
  }
  _cards->addStretch(1);
}
