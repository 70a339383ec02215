/*
 * A leaderboard screen with three scopes. The constructor builds the scope tabs and a stacked area
 * holding a waiting ring (index 0) and a scrolling list (index 1), wraps them in a DesertScaffold,
 * subscribes to the service and sends the first request. _entries left unset means "waiting":
 * selectScope() clears it and asks again, and handleMessage() accepts only leaderboard answers for
 * the current scope, storing the entries, the player's place, wilaya name and progress. _show()
 * rebuilds the list from that state each time.
 */
#include "screens/leaderboard/leaderboard_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/kit_button.h"
#include "elements/kit_paint.h"
#include "elements/rank_badge.h"
#include "elements/scroll_page.h"
#include "models/json_read.h"
#include "models/leaderboard_entry.h"
#include "navigator.h"
#include "progress_ring.h"
#include "screens/settings/settings_rows.h"
#include "services/app_session.h"
#include "services/online_service.h"
#include "theme.h"

// A scope's tab: filled with the gold gradient and dark text when current, dark with light text else.
class ScopeTab : public KitButton {
 public:
  // The tab is checkable but not auto-exclusive: the screen decides which tab is checked, through
  // selectScope().
  ScopeTab(const QString& scope, const QString& label, const QString& icon, QWidget* parent)
      : KitButton(parent), _label(label), _icon(icon) {
    setObjectName(QStringLiteral("leaderboardTab_") + scope);
    setCheckable(true);
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return {120, 44}; }
  QSize minimumSizeHint() const override { return {84, 44}; }

 protected:
  // Centres icon plus label as one group. With a 40-px label, whole = 18 + 6 + 40 = 64; at centre
  // 60 left to right, start is 28, the icon takes 28–46 and the text 52–92; right to left, start
  // is 92, the icon takes 74–92 and the text 28–69.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QColor ink = paintChoiceBox(&p, box, isChecked());
    const QFont font = cairoFont(14, 700);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(_label);
    const double iconSize = 18, gap = 6;
    const double whole = iconSize + gap + textWidth;
    // Icon first in reading order: on the right under right-to-left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = box.center().x() + (rtl ? whole / 2 : -whole / 2);
    const QRectF iconRect(rtl ? start - iconSize : start, box.top(), iconSize, box.height());
    paintIcon(&p, iconRect, _icon, ink, iconSize);
    const QRectF textRect(rtl ? start - whole : start + iconSize + gap, box.top(), textWidth + 1,
                          box.height());
    p.setFont(font);
    p.setPen(ink);
    p.drawText(textRect, Qt::AlignCenter, _label);
    if (hasFocus()) paintFocusMark(&p, box.adjusted(-1, -1, 1, 1), 15);
  }

 private:
  QString _label;
  QString _icon;
};

namespace {

// Numbers and Latin letters kept in their own left-to-right order inside the Arabic line.
QString ltr(const QString& text) {
  // U+2066 and U+2069 are the Unicode left-to-right isolate and its closing mark.
  return QChar(0x2066) + text + QChar(0x2069);
}

// A rounded panel: the player's card, or one row of the list (gold tint and border when it is the player's).
class Panel : public QWidget {
 public:
  // `highlighted` is fixed at construction; it picks between the two fills painted below.
  Panel(bool highlighted, QWidget* parent = nullptr) : QWidget(parent), _highlighted(highlighted) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_highlighted) {
      p.setBrush(withOpacity(TazraPalette::gold, 0.18));
      p.setPen(QPen(argb(TazraPalette::gold), 1.6));
    } else {
      p.setBrush(withOpacity(TazraPalette::earth, 0.72));
      p.setPen(QPen(withOpacity(TazraPalette::gold, 0.18), 1));
    }
    p.drawRoundedRect(box, 12, 12);
  }

 private:
  bool _highlighted;
};

}  // namespace

LeaderboardScreen::LeaderboardScreen(OnlineService* online, const QString& publicId, QWidget* parent)
    : QWidget(parent), _online(online), _publicId(publicId) {
  setObjectName(QStringLiteral("leaderboardScreen"));

  auto* content = new QWidget;
  content->setMaximumWidth(kContentWidth);
  // `body` holds `content` centred; the column layout is set on `content` right after.
  QWidget* body = centredColumn(content, QMargins(10, 8, 10, 0));
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);

  auto* tabs = new QHBoxLayout;
  tabs->setSpacing(8);
  const QStringList labels = {QStringLiteral("عام"), QStringLiteral("ولايتي"), QStringLiteral("الأصدقاء")};
  const QStringList icons = {QStringLiteral("public"), QStringLiteral("location_on"),
                             QStringLiteral("people")};
  for (int i = 0; i < 3; ++i) {
    // Tabs follow the order of scopes(), which lines up with `labels` and `icons`, and
    // selectScope() relies on the same order.
    const QString scope = scopes().at(i);
    auto* tab = new ScopeTab(scope, labels.at(i), icons.at(i), content);
    tab->setChecked(scope == _scope);
    // A checkable tab has already toggled itself on click: tapping the current tab unchecks it and
    // this restores it, and selectScope() then returns early; tapping another tab unchecks it here
    // and selectScope() checks it.
    connect(tab, &QAbstractButton::clicked, this, [this, tab, scope] {
      // A tap never unchecks: the current tab stays filled.
      tab->setChecked(scope == _scope);
      selectScope(scope);
    });
    _tabs.append(tab);
    tabs->addWidget(tab);
  }
  col->addLayout(tabs);

  auto* areaHolder = new QWidget(content);
  // _show() switches by index: 0 is the waiting ring, 1 the list, which is the order in which they
  // are added below.
  _area = new QStackedLayout(areaHolder);
  auto* waiting = new QWidget;
  waiting->setObjectName(QStringLiteral("leaderboardWaiting"));
  auto* waitCol = new QVBoxLayout(waiting);
  waitCol->addSpacing(40);
  auto* ring = new ProgressRing(waiting);
  waitCol->addWidget(ring, 0, Qt::AlignHCenter);
  waitCol->addStretch(1);
  _list = new QWidget;
  _list->setObjectName(QStringLiteral("leaderboardList"));
  _listColumn = new QVBoxLayout(_list);
  _listColumn->setContentsMargins(0, 0, 0, 24);
  _listColumn->setSpacing(8);
  _area->addWidget(waiting);
  _area->addWidget(transparentScrollArea(_list));
  col->addWidget(areaHolder, 1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(QStringLiteral("لوحة المتصدرين"), body, -1, true, {}, this));

  // With no service nothing arrives and _request() sends nothing, so the ring stays.
  if (_online) connect(_online, &OnlineService::messages, this, &LeaderboardScreen::handleMessage);
  _show();
  _request();
}

// Returns null when `from` has no navigator; otherwise `screen` is set only if push() runs the
// factory before returning.
LeaderboardScreen* openLeaderboardScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  AppSession* s = session ? session : &AppSession::instance();
  LeaderboardScreen* screen = nullptr;
  nav->push(
      [&]() -> QWidget* { return screen = new LeaderboardScreen(&s->online(), s->profile().publicId()); });
  return screen;
}

// The order here is the tabs' order: selectScope() and the constructor index tabs and scopes
// together.
QStringList LeaderboardScreen::scopes() {
  return {QStringLiteral("all"), QStringLiteral("wilaya"), QStringLiteral("friends")};
}

QString LeaderboardScreen::placeText(int rank) {
  return ::placeMark(rank);
}

// The friends and wilaya scopes each have their own texts; wilaya has two, depending on whether
// the player's wilaya is known; any other scope gets the general pair.
QPair<QString, QString> LeaderboardScreen::emptyTexts(const QString& scope,
                                                      const std::optional<QString>& wilayaName) {
  if (scope == QLatin1String("friends"))
    return {QStringLiteral("لا أصدقاء مصنّفون بعد."), QStringLiteral("أضِف أصدقاء والعبوا مباريات مصنّفة!")};
  if (scope == QLatin1String("wilaya")) {
    if (!wilayaName)
      return {QStringLiteral("لم تحدّد ولايتك بعد."), QStringLiteral("حدّدها من ملفك لترى متصدري ولايتك.")};
    return {QStringLiteral("لا مصنّفون في ") + *wilayaName + QStringLiteral(" بعد."),
            QStringLiteral("كن أوّل بطل لولايتك!")};
  }
  return {QStringLiteral("لا مصنّفون بعد."), QStringLiteral("العب مباراة مصنّفة لتظهر على اللوحة!")};
}

// No games: unranked. During placement: games played over placement games, e.g. 3/5. Otherwise RP
// then wins over games, e.g. 1200 RP • 7/10, each number run isolated.
QString LeaderboardScreen::standingText(const RankProgress& progress) {
  if (progress.games == 0) return QStringLiteral("غير مصنّف بعد — العب مباراة مصنّفة");
  if (progress.inPlacement)
    return QStringLiteral("تموضع ") +
           ltr(QString::number(progress.games) + QLatin1Char('/') + QString::number(progress.placementGames));
  return ltr(QString::number(progress.rp) + QStringLiteral(" RP")) + QStringLiteral(" • ") +
         ltr(QString::number(progress.wins) + QLatin1Char('/') + QString::number(progress.games)) +
         QStringLiteral(" فوز");
}

void LeaderboardScreen::selectScope(const QString& scope) {
  // A tap on the current tab, or an unknown scope, changes nothing and sends no request.
  if (scope == _scope || !scopes().contains(scope)) return;
  _scope = scope;
  // Unset entries make _show() put the ring up until this scope's answer arrives.
  _entries.reset();
  // _tabs and scopes() share their order, so index i matches the scope.
  for (int i = 0; i < _tabs.size(); ++i) _tabs.at(i)->setChecked(scopes().at(i) == _scope);
  _show();
  _request();
}

void LeaderboardScreen::_request() {
  // With the line down the request is dropped and the indicator stays until the next scope or visit.
  if (_online) _online->getLeaderboard(kLimit, _scope);
}

void LeaderboardScreen::handleMessage(const QJsonObject& message) {
  if (json_read::text(message, QStringLiteral("type")) != QLatin1String("leaderboard")) return;
  const QJsonValue scope = message.value(QStringLiteral("scope"));
  // A late answer for a scope the player has left belongs to nobody here.
  if ((json_read::isAbsent(scope) ? QStringLiteral("all") : json_read::textOf(scope)) != _scope) return;
  QList<LeaderboardEntry> entries;
  for (const QJsonObject& e : json_read::objects(json_read::array(message, QStringLiteral("entries"))))
    if (auto entry = LeaderboardEntry::fromJson(e)) entries.append(*entry);
  _entries = entries;
  // A missing place becomes 0, and _card() shows no place column at 0.
  _myRank = json_read::int32(message, QStringLiteral("myRank")).value_or(0);
  _myWilayaName = json_read::optionalText(message, QStringLiteral("myWilayaName"), false);
  const QJsonValue progress = message.value(QStringLiteral("myProgress"));
  // The previous progress stays when this reply has none or it cannot be read.
  if (progress.isObject()) {
    if (auto p = RankProgress::fromJson(progress.toObject())) _myProgress = *p;
  }
  _show();
}

void LeaderboardScreen::_show() {
  // Hidden at once, since until the deferred delete runs an old row would still paint under the
  // new ones; the stretch item from the last rebuild is removed here too.
  while (QLayoutItem* item = _listColumn->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // No answer yet for this scope: show the ring.
  if (!_entries) {
    _area->setCurrentIndex(0);
    return;
  }
  // The player's card comes first whenever progress is known, even above an empty list.
  if (_myProgress) _listColumn->addWidget(_card(*_myProgress));
  if (_entries->isEmpty()) {
    _listColumn->addWidget(_empty());
  } else {
    for (const LeaderboardEntry& e : *_entries) _listColumn->addWidget(_row(e));
  }
  // The stretch keeps short lists at the top of the scroll area.
  _listColumn->addStretch(1);
  _area->setCurrentIndex(1);
}

QWidget* LeaderboardScreen::_card(const RankProgress& progress) {
  auto* card = new Panel(false, _list);
  card->setObjectName(QStringLiteral("leaderboardMyCard"));
  auto* h = new QHBoxLayout(card);
  h->setContentsMargins(14, 12, 14, 12);
  h->setSpacing(12);
  h->addWidget(new RankBadge(progress.tier, 48, progress.division, card), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = textLabel(QStringLiteral("رتبتك: ") + progress.label(), 16, 800, TazraPalette::sand, card);
  title->setObjectName(QStringLiteral("leaderboardMyLabel"));
  texts->addWidget(title);
  auto* standing = textLabel(standingText(progress), 13, 500, TazraPalette::mutedSand, card);
  standing->setObjectName(QStringLiteral("leaderboardMyStanding"));
  standing->setWordWrap(true);
  texts->addWidget(standing);
  h->addLayout(texts, 1);
  // The place column appears only for a positive place.
  if (_myRank > 0) {
    auto* place = new QVBoxLayout;
    place->setSpacing(0);
    auto* number =
        textLabel(ltr(QStringLiteral("#") + QString::number(_myRank)), 26, 900, TazraPalette::gold, card);
    number->setObjectName(QStringLiteral("leaderboardMyRank"));
    number->setAlignment(Qt::AlignCenter);
    place->addWidget(number);
    auto* word = textLabel(QStringLiteral("عالمياً"), 11, 600, TazraPalette::mutedSand, card);
    word->setAlignment(Qt::AlignCenter);
    place->addWidget(word);
    h->addLayout(place);
  }
  return card;
}

QWidget* LeaderboardScreen::_row(const LeaderboardEntry& entry) {
  // An empty own id never matches, so entries without an id are not highlighted.
  const bool mine = !_publicId.isEmpty() && entry.publicId == _publicId;
  auto* row = new Panel(mine, _list);
  row->setObjectName(QStringLiteral("leaderboardRow"));
  // The "own" property exposes whether this row is the player's own on the widget itself.
  row->setProperty("own", mine);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(12, 8, 14, 8);
  h->setSpacing(10);
  // Places 1 to 3 are drawn larger and in gold; the rest are smaller and muted.
  const bool medal = entry.rank >= 1 && entry.rank <= 3;
  auto* place = textLabel(placeText(entry.rank), medal ? 24 : 15, 800,
                          medal ? TazraPalette::gold : TazraPalette::mutedSand, row);
  place->setObjectName(QStringLiteral("leaderboardPlace"));
  place->setAlignment(Qt::AlignCenter);
  place->setMinimumWidth(34);
  h->addWidget(place);
  h->addWidget(new RankBadge(entry.tier, 34, entry.division, row), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* name = outsideLabel(15, mine ? 800 : 600, TazraPalette::sand, row);
  name->setObjectName(QStringLiteral("leaderboardName"));
  name->setName(entry.name);
  texts->addWidget(name);
  auto* detail =
      textLabel(entry.label() + QStringLiteral(" • ") +
                    ltr(QString::number(entry.wins) + QLatin1Char('/') + QString::number(entry.games)) +
                    QStringLiteral(" فوز"),
                12, 500, TazraPalette::mutedSand, row);
  detail->setObjectName(QStringLiteral("leaderboardDetail"));
  texts->addWidget(detail);
  h->addLayout(texts, 1);
  auto* rp =
      textLabel(ltr(QString::number(entry.rp) + QStringLiteral(" RP")), 15, 800, TazraPalette::gold, row);
  rp->setObjectName(QStringLiteral("leaderboardRp"));
  h->addWidget(rp);
  return row;
}

QWidget* LeaderboardScreen::_empty() {
  // The wilaya's name comes from the server: cleaned and isolated inside our sentence.
  std::optional<QString> wilaya = _myWilayaName;
  // Only a known name is isolated; with none, emptyTexts() gives the texts asking the player to
  // set a wilaya.
  if (wilaya) wilaya = outside_text::isolated(*wilaya);
  const auto [first, second] = emptyTexts(_scope, wilaya);
  auto* box = new QWidget(_list);
  box->setObjectName(QStringLiteral("leaderboardEmpty"));
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(8, 36, 8, 8);
  v->setSpacing(4);
  auto* top = textLabel(first, 16, 700, TazraPalette::sand, box);
  top->setObjectName(QStringLiteral("leaderboardEmptyFirst"));
  top->setAlignment(Qt::AlignCenter);
  top->setWordWrap(true);
  v->addWidget(top);
  auto* bottom = textLabel(second, 13, 500, TazraPalette::mutedSand, box);
  bottom->setObjectName(QStringLiteral("leaderboardEmptySecond"));
  bottom->setAlignment(Qt::AlignCenter);
  bottom->setWordWrap(true);
  v->addWidget(bottom);
  return box;
}
