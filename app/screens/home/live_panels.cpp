/*
 * Builds the desktop home's two live panels and keeps them filled from server messages. The
 * constructor makes both framed panels through panel(), shows their placeholders, subscribes
 * handle() to the service's messages and starts a timer whose refresh() asks for the "all"
 * leaderboard and the match list, but only while connected. handle() parses each reply into
 * _leaders or _games, capped at kLeaders and kGames, and rebuilds that panel's rows; both rebuilds
 * first empty the row layout through clear(). Each live-game row is a RowButton whose click emits
 * gameTapped with that row's game id.
 */
#include "live_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/kit_paint.h"
#include "elements/player_avatar.h"
#include "models/json_read.h"
#include "models/leaderboard_entry.h"
#include "models/rank.h"
#include "screens/settings/settings_rows.h"
#include "services/online_service.h"
#include "theme.h"

namespace {

// A whole row that acts as one button: tapped with the mouse or pressed with the keyboard.
class RowButton : public QAbstractButton {
 public:
  RowButton() {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // Sized by its row like a plain widget: a long name must not widen the panel.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  // The hints come from the row's own layout, so the button is as big as its contents; with no
  // layout it has no size hint at all.
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
  QSize minimumSizeHint() const override { return layout() ? layout()->totalMinimumSize() : QSize(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Nothing is painted at rest: the child labels and avatars draw the row, and this only adds
    // the hover tint and the focus ring.
    if (!underMouse() && !hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 246, 213, 28));
      p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
    if (hasFocus()) paintFocusRing(&p, QRectF(rect()).adjusted(1, 1, -1, -1), 8);
  }
};

// Takes items from the front until the layout is empty, deleting each layout item at once and each
// widget later.
void clear(QVBoxLayout* box) {
  while (QLayoutItem* item = box->takeAt(0)) {
    // Hidden at once: until the deferred delete runs, an old row would still paint under the new ones.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

// A panel: a gold title, "عرض الكل" at the far end, and the rows below.
GoldenFrame* panel(const QString& title, QVBoxLayout** rows, QPushButton** showAll, QWidget* parent) {
  // `rows` and `showAll` are out-parameters: the caller reads the row layout and the "show all"
  // button through them after this returns, so both are set before the frame is built.
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  auto* header = new QHBoxLayout;
  GoldTextStyle style;
  style.fontSize = 17;
  style.alignment =
      Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;  // the right edge, whatever the direction
  header->addWidget(new GoldText(title, style, content), 1);
  auto* all = new QPushButton(QStringLiteral("عرض الكل"), content);
  all->setFlat(true);
  all->setFont(cairoFont(13, 700));
  all->setCursor(Qt::PointingHandCursor);
  all->setFocusPolicy(Qt::TabFocus);
  all->setStyleSheet(QStringLiteral(
      "QPushButton { color: #F5D58A; border: 2px solid transparent; border-radius: 8px; padding: 0 4px; }"
      "QPushButton:focus { border-color: #FFF6D5; outline: none; }"));
  header->addWidget(all);
  *showAll = all;
  col->addLayout(header);
  *rows = new QVBoxLayout;
  (*rows)->setSpacing(4);
  col->addLayout(*rows);
  // The frame wraps `content`; padding and margin here are what separate the two stacked panels.
  GoldenFrameStyle frame;
  frame.padding = QMargins(14, 10, 14, 12);
  frame.margin = QMargins(4, 4, 4, 8);
  frame.glow = false;
  return new GoldenFrame(content, frame, parent);
}

// The placeholder shown when a panel has no rows: centred and wrapped so a long sentence stays
// inside the panel's width.
QLabel* muted(const QString& text, QWidget* parent) {
  auto* label = textLabel(text, 13, 400, TazraPalette::mutedSand, parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

LivePanels::LivePanels(OnlineService* online, QWidget* parent) : QWidget(parent), _online(online) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  QPushButton* allLeaders = nullptr;
  QPushButton* allGames = nullptr;
  // panel() sets _leaderRows, _gameRows and the two buttons, so these calls must come before the
  // buttons are named and connected and before the first _show calls.
  col->addWidget(panel(QStringLiteral("المتصدرون"), &_leaderRows, &allLeaders, this));
  col->addWidget(panel(QStringLiteral("مباريات جارية الآن"), &_gameRows, &allGames, this));
  allLeaders->setObjectName(QStringLiteral("leadersShowAll"));
  allGames->setObjectName(QStringLiteral("gamesShowAll"));
  connect(allLeaders, &QPushButton::clicked, this, &LivePanels::showAllLeaders);
  connect(allGames, &QPushButton::clicked, this, &LivePanels::showAllGames);
  col->addStretch(1);
  // Both lists are still empty here, so the panels start on their placeholders until the first
  // answers arrive.
  _showLeaders();
  _showGames();
  // With no service nothing arrives and refresh() returns early, so the placeholders stay.
  if (_online) connect(_online, &OnlineService::messages, this, &LivePanels::handle);
  connect(&_timer, &QTimer::timeout, this, &LivePanels::refresh);
  // Repeats every kRefreshMs (20000 ms); each tick is a no-op while disconnected and retries on
  // the next one.
  _timer.start(kRefreshMs);
  // Asks at once rather than waiting for the first 20-second tick.
  refresh();
}

QString LivePanels::placeText(int place) {
  return ::placeMark(place);
}

std::optional<LeaderRow> LivePanels::leaderFromJson(const QJsonObject& e) {
  // A row needs all six integer members to read as values: rank, division and rp are used, while
  // ladder, games and wins are only checked and then dropped.
  const auto place = json_read::int32(e, QStringLiteral("rank"));
  const auto division = json_read::int32(e, QStringLiteral("division"));
  const auto rp = json_read::integer(e, QStringLiteral("rp"));
  for (const char* key : {"ladder", "games", "wins"})
    if (!json_read::integer(e, QString::fromLatin1(key))) return std::nullopt;
  if (!place || !division || !rp) return std::nullopt;
  LeaderRow row;
  row.place = *place;
  // A missing name shows "لاعب"; a missing tier is read as "bronze".
  row.name = json_read::text(e, QStringLiteral("name"), QStringLiteral("لاعب"));
  row.rankLabel = rankLabelOf(
      RankTier::byCode(json_read::text(e, QStringLiteral("tier"), QStringLiteral("bronze"))), *division);
  row.rp = *rp;
  return row;
}

LiveGameRow LivePanels::gameFromJson(const QJsonObject& m) {
  LiveGameRow row;
  row.gameId = json_read::text(m, QStringLiteral("gameId"));
  row.p1Name = json_read::text(m, QStringLiteral("p1Name"), QStringLiteral("لاعب"));
  row.p2Name = json_read::text(m, QStringLiteral("p2Name"), QStringLiteral("لاعب"));
  // An empty name also falls back to "لاعب", whatever json_read::text returned for it.
  if (row.p1Name.isEmpty()) row.p1Name = QStringLiteral("لاعب");
  if (row.p2Name.isEmpty()) row.p2Name = QStringLiteral("لاعب");
  row.p1Avatar = json_read::text(m, QStringLiteral("p1Avatar"));
  row.p2Avatar = json_read::text(m, QStringLiteral("p2Avatar"));
  row.p1Frame = json_read::text(m, QStringLiteral("p1Frame"));
  row.p2Frame = json_read::text(m, QStringLiteral("p2Frame"));
  // A missing count becomes 0, and _showGames hides the spectator count at 0.
  row.spectators = json_read::int32(m, QStringLiteral("spectators")).value_or(0);
  return row;
}

void LivePanels::refresh() {
  // Both requests go out together; their answers come back through handle().
  if (!_online || !_online->isConnected()) return;
  _online->getLeaderboard(kLeaders, QStringLiteral("all"));
  _online->listMatches();
}

void LivePanels::handle(const QJsonObject& message) {
  const QString type = json_read::text(message, QStringLiteral("type"));
  if (type == QLatin1String("leaderboard")) {
    // Other scopes answer the leaderboard screen, not this panel.
    const QString scope = json_read::text(message, QStringLiteral("scope"), QStringLiteral("all"));
    if (scope != QLatin1String("all") && !scope.isEmpty()) return;
    QList<LeaderRow> rows;
    for (const QJsonObject& e : json_read::objects(json_read::array(message, QStringLiteral("entries")))) {
      // The cap is checked before adding and rejected entries are not counted: for entries good,
      // bad, good, good, good, good, good the panel shows entries 1, 3, 4, 5 and 6.
      if (rows.size() == kLeaders) break;
      if (auto row = leaderFromJson(e)) rows.append(*row);
    }
    // The whole list is replaced; a reply with no valid entries brings back the placeholder.
    _leaders = rows;
    _showLeaders();
  } else if (type == QLatin1String("matches_list")) {
    QList<LiveGameRow> rows;
    for (const QJsonObject& m : json_read::objects(json_read::array(message, QStringLiteral("matches")))) {
      // gameFromJson never rejects a match, so the first kGames (4) matches are shown.
      if (rows.size() == kGames) break;
      rows.append(gameFromJson(m));
    }
    _games = rows;
    _showGames();
  }
}

void LivePanels::_showLeaders() {
  // Rows are rebuilt from scratch on every reply rather than updated in place.
  clear(_leaderRows);
  if (_leaders.isEmpty()) {
    _leaderRows->addWidget(muted(QStringLiteral("لا متصدرون بعد — العب مباراة مصنّفة لتظهر هنا"), this));
    return;
  }
  for (const LeaderRow& r : _leaders) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(8);
    // Places 1 to 3 get the larger size of 18 for their medal marks, every other place 14.
    auto* place = textLabel(placeText(r.place), r.place >= 1 && r.place <= 3 ? 18 : 14, 700,
                            TazraPalette::lightGold, row);
    place->setMinimumWidth(28);
    place->setAlignment(Qt::AlignCenter);
    h->addWidget(place);
    // The server-given name goes through an outside label with setName rather than into a plain
    // text label.
    auto* name = outsideLabel(14, 700, TazraPalette::sand, row);
    name->setName(r.name);
    h->addWidget(name, 1);
    h->addWidget(textLabel(r.rankLabel, 12, 400, TazraPalette::mutedSand, row));
    h->addWidget(textLabel(QString::number(r.rp) + QStringLiteral(" RP"), 13, 700, TazraPalette::gold, row));
    _leaderRows->addWidget(row);
  }
}

void LivePanels::_showGames() {
  clear(_gameRows);
  if (_games.isEmpty()) {
    _gameRows->addWidget(muted(QStringLiteral("لا مباريات جارية الآن"), this));
    return;
  }
  for (const LiveGameRow& g : _games) {
    // The whole row is one button, so the mouse and the keyboard reach it the same way.
    auto* row = new RowButton;
    row->setObjectName(QStringLiteral("liveGame"));
    // The id is copied into the handler, so a row still emits its own game even after _games has
    // been replaced.
    const QString id = g.gameId;
    connect(row, &QAbstractButton::clicked, this, [this, id] { emit gameTapped(id); });
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(6);
    h->addWidget(new PlayerAvatar(g.p1Avatar, 14, g.p1Frame, row));
    h->addWidget(new PlayerAvatar(g.p2Avatar, 14, g.p2Frame, row));
    // Each name in a label of its own, so the row orders them right to left whatever their script.
    auto* p1 = outsideLabel(13, 700, TazraPalette::sand, row);
    p1->setName(g.p1Name);
    h->addWidget(p1);
    h->addWidget(textLabel(QStringLiteral("⚔"), 13, 700, TazraPalette::sand, row));
    auto* p2 = outsideLabel(13, 700, TazraPalette::sand, row);
    p2->setName(g.p2Name);
    h->addWidget(p2, 1);
    // The spectator count only appears when someone is watching.
    if (g.spectators > 0)
      h->addWidget(textLabel(QStringLiteral("👁 ") + QString::number(g.spectators), 12, 400,
                             TazraPalette::mutedSand, row));
    h->addWidget(iconLabel(QStringLiteral("play_circle_outline"), 20, TazraPalette::lightGold, row));
    // Runs after every child is added: each child lets mouse events pass through to the RowButton,
    // so hover and clicks land on the row; a child added after this loop would take clicks for
    // itself.
    for (QWidget* child : row->findChildren<QWidget*>())
      child->setAttribute(Qt::WA_TransparentForMouseEvents);
    _gameRows->addWidget(row);
  }
}
