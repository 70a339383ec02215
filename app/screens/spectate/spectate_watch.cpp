/*
 * Builds and lays out the watching view, which only displays what it is given, and the cover shown
 * when a watched game ends. The view creates all its children once in its constructor. showGame
 * rebuilds the board painter and both player bars from the game and controller it is given, then
 * lays everything out again. setBubble, setEnd and setStatus each change one overlay and then call
 * _placeOverlays to position and restack the overlays. _layout stacks the title, top bar, board,
 * bottom bar, series bar and turn line down a centred column. SpectateEndOverlay sizes its panel
 * from the wrapped result text and keeps its button at the panel's foot.
 */
#include "screens/spectate/spectate_watch.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>

#include "cosmetics_visuals.h"
#include "elements/board_painter.h"
#include "elements/gold_text.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "elements/player_avatar.h"
#include "screens/game/framed_board.h"
#include "screens/game/game_controls.h"
#include "screens/game/online_fx/flight_layer.h"
#include "screens/game/online_fx/gift_burst.h"
#include "screens/game/online_overlays.h"
#include "screens/game/player_bar.h"
#include "screens/game/series_bar.h"
#include "screens/game/turn_indicator.h"
#include "screens/spectate/spectate_screen.h"
#include "services/profile_state.h"
#include "theme.h"

namespace {
constexpr double kAvatarRadius = 14;
constexpr double kReactionSize = 46;
// The end panel is at most 360 wide and at least 32 narrower than the cover; kPad is its inner
// margin on every side and kButtonHeight the height of its only button.
constexpr int kPanelWidth = 360;
constexpr int kPad = 22;
constexpr int kButtonHeight = 44;

// An absent or empty title gives an empty subtitle without asking ProfileState for a label.
QString titleLabel(const std::optional<QString>& title) {
  return title && !title->isEmpty() ? ProfileState::achievementLabel(*title) : QString();
}
}  // namespace

SpectateEndOverlay::SpectateEndOverlay(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("spectateEnd"));
  setLayoutDirection(Qt::RightToLeft);
  _more = new QPushButton(QStringLiteral("مباريات أخرى"), this);
  _more->setObjectName(QStringLiteral("moreGames"));
  _more->setFont(cairoFont(15, 800));
  _more->setStyleSheet(dialogButtonStyle(true));
  _more->setCursor(Qt::PointingHandCursor);
  connect(_more, &QPushButton::clicked, this, &SpectateEndOverlay::moreGames);
  // Stays hidden until SpectateWatchView::setEnd hands it a text.
  hide();
}

void SpectateEndOverlay::setText(const QString& text) {
  _text = text;
  // The panel's height follows the text, so the button must be moved now rather than at the next
  // real resize; resizeEvent never reads its argument, so passing null is harmless.
  resizeEvent(nullptr);
  update();
}

QRect SpectateEndOverlay::_panel() const {
  const int w = std::min(kPanelWidth, width() - 32);
  const QFontMetrics fm(cairoFont(18, 700));
  // Measured with the same font and flags that paintEvent draws with, inside the panel's width
  // less both pads; 1000 is only a tall enough bound for the wrapping.
  const int textH =
      fm.boundingRect(QRect(0, 0, w - 2 * kPad, 1000), Qt::AlignCenter | Qt::TextWordWrap, _text).height();
  // Pad, text, a 22 gap, the button, pad: text 50 high gives 22+50+22+44+22 = 160, centred
  // vertically in the cover.
  const int h = kPad + textH + 22 + kButtonHeight + kPad;
  return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void SpectateEndOverlay::resizeEvent(QResizeEvent*) {
  const QRect panel = _panel();
  _more->setGeometry(panel.left() + kPad, panel.bottom() - kPad - kButtonHeight, panel.width() - 2 * kPad,
                     kButtonHeight);
}

void SpectateEndOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The translucent black dims everything behind the whole cover, not only behind the panel.
  p.fillRect(rect(), QColor(0, 0, 0, 150));
  const QRect panel = _panel();
  QPainterPath path;
  path.addRoundedRect(panel, 20, 20);
  p.fillPath(path, argb(TazraPalette::bark));
  p.setPen(QPen(argb(TazraPalette::gold), 2));
  p.drawPath(path);
  p.setPen(argb(TazraPalette::sand));
  p.setFont(cairoFont(18, 700));
  // The text box is the panel less both pads, the button and the 22 gap, which matches the height
  // _panel measured, so the wrapped lines fit.
  const QRect textRect(panel.left() + kPad, panel.top() + kPad, panel.width() - 2 * kPad,
                       panel.height() - 2 * kPad - kButtonHeight - 22);
  p.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, _text);
}

SpectateWatchView::SpectateWatchView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("spectateWatch"));
  setLayoutDirection(Qt::RightToLeft);
  _back = new BarIconButton(QStringLiteral("arrow_forward"), QStringLiteral("رجوع"), this);
  _back->setObjectName(QStringLiteral("spectateBack"));
  connect(_back, &BarIconButton::clicked, this, &SpectateWatchView::backRequested);
  // Player 2's bar sits at the head and player 1's at the foot; each bar's number later picks its
  // slot in _avatarKey.
  _top = new PlayerBar(2, this);
  _bottom = new PlayerBar(1, this);
  _board = new BoardArea(this);
  // Watching only: the board never turns a tap into a move.
  _board->board()->setAttribute(Qt::WA_TransparentForMouseEvents);
  _series = new SeriesBar(this);
  // Hidden until showGame sees a series of more than one round.
  _series->hide();
  _turn = new TurnIndicator(this);
  _status = new StatusBanner(this);
  _float = new FloatBubble(this);
  _float->hide();
  _flights = new FlightLayer(this);
  _burst = new GiftBurst(this);
  // Its moreGames is passed on as the view's own signal, just as the back arrow's click becomes
  // backRequested.
  _end = new SpectateEndOverlay(this);
  connect(_end, &SpectateEndOverlay::moreGames, this, &SpectateWatchView::moreGames);
}

void SpectateWatchView::showGame(const WatchedGame& g, const GameController& c, const QString& boardTheme) {
  _room = g.room;
  BoardPainter painter;
  // The painter is rebuilt from scratch on every call, so nothing from an earlier position
  // lingers; a missing skin is looked up as an empty wire name.
  painter.state = c.state;
  painter.lastMove = c.lastMove;
  painter.theme = boardThemeOf(boardTheme);
  painter.skin1 = skinFromWire(g.p1Skin.value_or(QString()));
  painter.skin2 = skinFromWire(g.p2Skin.value_or(QString()));
  _board->board()->setPainter(painter);

  const struct {
    PlayerBar* bar;
    const QString& name;
    const std::optional<QString>& avatar;
    const std::optional<QString>& frame;
    const std::optional<QString>& title;
  } sides[] = {{_bottom, g.p1Name, g.p1Avatar, g.p1Frame, g.p1Title},
               {_top, g.p2Name, g.p2Avatar, g.p2Frame, g.p2Title}};
  for (const auto& s : sides) {
    const int p = s.bar->player();
    // A new avatar widget only when the picture or the frame changed: decoding is not free.
    const QString key = s.avatar.value_or(QString()) + QLatin1Char('|') + s.frame.value_or(QString());
    // A bar with no leading widget always gets one, even when the key matches; picture "a" with no
    // frame gives the key "a|".
    if (!s.bar->leadingWidget() || _avatarKey[p - 1] != key) {
      s.bar->setLeadingWidget(
          new PlayerAvatar(s.avatar.value_or(QString()), kAvatarRadius, s.frame.value_or(QString())));
      _avatarKey[p - 1] = key;
    }
    s.bar->setName(s.name);
    s.bar->setSubtitle(titleLabel(s.title));
    s.bar->setCount(c.state.count(p));
    // Counts and the active highlight are read from the controller's state on every call, so the
    // bars always follow the latest move.
    s.bar->setActive(c.state.currentPlayer == p);
  }
  _series->setSeries(g.round, g.rounds, g.scoreP1, g.scoreP2);
  // _seriesShown also sets the series bar's height in _layout, so it must be updated before
  // _layout runs below.
  _seriesShown = g.rounds > 1;
  _series->setVisible(_seriesShown);
  // Any current player other than 1 is named as player 2, through nameOf.
  _turn->setText(QStringLiteral("الدور: ") + outside_text::isolated(g.nameOf(c.state.currentPlayer)), false);
  _layout();
  update();
}

void SpectateWatchView::setBubble(const std::optional<QString>& line) {
  if (line) {
    _float->showText(*line);
  } else {
    _float->hide();
  }
  // Where the line goes depends on whether the banner is showing, so the overlays are placed again
  // after every change.
  _placeOverlays();
}

void SpectateWatchView::setEnd(const std::optional<QString>& text) {
  _end->setText(text.value_or(QString()));
  // nullopt hides the cover and clears its text, while an empty string still shows it.
  _end->setVisible(text.has_value());
  _placeOverlays();
}

void SpectateWatchView::setStatus(const QString& text) {
  _status->setText(text);
  _placeOverlays();
}

void SpectateWatchView::flyReaction(const QString& emoji, int player) {
  // While the view is hidden, or for an empty emoji, the reaction is dropped, not kept for later.
  if (emoji.isEmpty() || !isVisible()) return;
  const QRect board = _board->geometry();
  // Player 1 rises from the bottom bar, player 2 from the top bar, any other number from the
  // board's bottom centre; all fly to the board's centre.
  const QPointF from = player == 1   ? QPointF(_bottom->geometry().center())
                       : player == 2 ? QPointF(_top->geometry().center())
                                     : QPointF(board.center().x(), board.bottom());
  _flights->fly(emoji, from, board.center(), kReactionSize);
}

void SpectateWatchView::showGift(const QString& from, const GiftItem& item) {
  // Like reactions, gifts are dropped while the view is hidden.
  if (!isVisible()) return;
  _burst->showGift(from, item);
}

void SpectateWatchView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, height());
  // A room that is set and has a known style tints the background; otherwise it is the
  // earth-to-night gradient.
  const auto style = _room ? roomStyleOf(*_room) : std::nullopt;
  g.setColorAt(0, style ? style->top : argb(TazraPalette::earth));
  g.setColorAt(1, style ? style->bottom : argb(TazraPalette::night));
  p.fillRect(rect(), g);
  p.setLayoutDirection(Qt::RightToLeft);
  // The title keeps 60 px clear on each side, where the back arrow sits on the right.
  GoldText::paint(&p, QRectF(60, 0, width() - 120, kTitleHeight), QStringLiteral("مشاهدة حيّة"),
                  GoldTextStyle{26, 800});
}

void SpectateWatchView::resizeEvent(QResizeEvent*) {
  _layout();
}

void SpectateWatchView::_layout() {
  // Right to left: the back arrow leads at the physical right.
  _back->setGeometry(width() - 52, 6, 44, 44);
  const int seriesH = _seriesShown ? kSeriesHeight : 0;
  const int column = std::min(width() - 24, kMaxColumn);
  // Everything except the board: a height of 800 without a series gives fixed = 56+100+0+40+20 =
  // 216, so space = 584; the 20 covers the gaps added below.
  const int fixed = kTitleHeight + 2 * kBarHeight + seriesH + kTurnHeight + 20;
  const int space = std::max(0, height() - fixed);
  const int side = BoardArea::boardSide(QSize(column, space), 4);
  // If boardSide returned 500, the area would be 508 wide and min(584, 508) = 508 high.
  const int areaW = side + 8;
  const int areaH = std::min(space, areaW);
  // The bars match the board's width but are never narrower than 160.
  const int barW = std::max(std::min(column, side), 160);
  const int x = (width() - barW) / 2;
  // The leftover height is split evenly above and below, centring the column under the title.
  int y = kTitleHeight + std::max(0, (space - areaH) / 2);
  _top->setGeometry(x, y, barW, kBarHeight);
  y += kBarHeight + 2;
  _board->setInset(4);
  _board->setGeometry((width() - areaW) / 2, y, areaW, areaH);
  y += areaH + 2;
  _bottom->setGeometry(x, y, barW, kBarHeight);
  y += kBarHeight + 4;
  // With no series shown, seriesH is 0 and the turn line moves up into its place.
  _series->setGeometry(x, y, barW, seriesH);
  y += seriesH;
  _turn->setGeometry(x, y, barW, kTurnHeight);
  _placeOverlays();
}

void SpectateWatchView::_placeOverlays() {
  // The banner and the line stand over the top of the board, the line under a banner that is showing.
  const QRect board = _board->geometry();
  // The banner is as wide as its hint but at least 260, capped at the board's width less 24;
  // max(w, 0) guards a board narrower than 24.
  const int w = std::min(board.width() - 24, std::max(260, _status->sizeHint().width()));
  _status->setGeometry(board.center().x() - w / 2, board.top() + 10, std::max(w, 0), 40);
  // With the banner showing, the line starts 58 below the board's top (banner at 10, 40 high, then
  // 8 clear); otherwise at 12.
  const int lineTop = board.top() + (_status->isVisible() ? 58 : 12);
  _float->placeAt(board.center().x(), lineTop, std::max(120, std::min(board.width() - 24, 460)));
  _end->setGeometry(rect());
  // Only visible overlays are raised, each above the one before; the end cover goes above them and
  // the back arrow above everything, so it stays reachable over the end cover.
  for (QWidget* w2 : {static_cast<QWidget*>(_status), static_cast<QWidget*>(_float),
                      static_cast<QWidget*>(_flights), static_cast<QWidget*>(_burst)})
    if (w2->isVisible()) w2->raise();
  if (_end->isVisible()) _end->raise();
  _back->raise();
}
