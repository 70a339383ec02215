/*
 * Shows the match history as two HistoryTab buttons over a stacked area: page 0 is a waiting ring,
 * and page 1 is a scrolling list that _show rebuilds from the current state. Online rows come a
 * page at a time. _request sends getGames with a cursor and starts a single-shot timer. _onListed
 * appends the answered summaries and keeps the next cursor, and the timer's expiry ends the wait.
 * `_awaiting` gates both paths, so at most one request is open and an answer arriving outside it
 * is dropped. Local rows are converted from LocalRecords when the screen opens and again each time
 * the local tab is selected.
 */
#include "screens/history/history_screen.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/kit_button.h"
#include "elements/kit_paint.h"
#include "elements/scroll_page.h"
#include "game_record.h"
#include "navigator.h"
#include "progress_ring.h"
#include "screens/common/coming_soon.h"
#include "screens/game/game_controls.h"
#include "screens/history/history_texts.h"
#include "screens/history/replay_screen.h"
#include "screens/settings/settings_rows.h"
#include "services/app_session.h"
#include "services/local_records.h"
#include "services/online_service.h"
#include "theme.h"

// A tab: filled with the gold gradient and dark text when current, dark with light text else.
class HistoryTab : public KitButton {
 public:
  // Checkable and horizontally expanding, so the two tabs share the row and the checked one marks
  // the current tab.
  HistoryTab(const QString& name, const QString& label, const QString& icon, QWidget* parent)
      : KitButton(parent), _label(label), _icon(icon) {
    setObjectName(QStringLiteral("historyTab_") + name);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return {150, 44}; }
  QSize minimumSizeHint() const override { return {110, 44}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    // paintChoiceBox paints the box for the checked state and returns the ink for the icon and the
    // text.
    const QColor ink = paintChoiceBox(&p, box, isChecked());
    const QFont font = cairoFont(14, 700);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(_label);
    const double iconSize = 18, gap = 6;
    // Icon and label are centred as one block. With a label 80 px wide, whole = 18 + 6 + 80 = 104.
    // Left to right, the icon spans cx−52..cx−34 and the text starts at cx−28. Right to left, the
    // icon spans cx+34..cx+52 and the text starts at cx−52.
    const double whole = iconSize + gap + textWidth;
    // The icon first in reading order: at the right under right-to-left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = box.center().x() + (rtl ? whole / 2 : -whole / 2);
    paintIcon(&p, QRectF(rtl ? start - iconSize : start, box.top(), iconSize, box.height()), _icon, ink,
              iconSize);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(rtl ? start - whole : start + iconSize + gap, box.top(), textWidth + 1, box.height()),
               Qt::AlignCenter, _label);
    // The focus mark sits one pixel outside the box.
    if (hasFocus()) paintFocusMark(&p, box.adjusted(-1, -1, 1, 1), 15);
  }

 private:
  QString _label;
  QString _icon;
};

namespace {

// One game: a rounded panel that opens the replay when tapped.
class GameRow : public QAbstractButton {
 public:
  explicit GameRow(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("historyRow"));
    setCursor(Qt::PointingHandCursor);
    // StrongFocus lets rows be reached with the keyboard as well as tapped.
    setFocusPolicy(Qt::StrongFocus);
  }
  // Follows the layout _row gives it; the fallback applies only to a row without one.
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(300, 64); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The fill is more opaque while hovered or pressed.
    p.setBrush(withOpacity(TazraPalette::earth, underMouse() || isDown() ? 0.9 : 0.72));
    p.setPen(QPen(withOpacity(TazraPalette::gold, hasFocus() ? 0.9 : 0.22), hasFocus() ? 1.6 : 1));
    p.drawRoundedRect(box, 12, 12);
  }
};

// The two listed result texts get their own colours; any other result text is drawn in lightGold.
QRgb resultColour(const QString& result) {
  if (result == QLatin1String("فوز")) return 0xFF66BB6A;
  if (result == QLatin1String("خسارة")) return 0xFFEF5350;
  return TazraPalette::lightGold;
}

}  // namespace

HistoryEntry HistoryEntry::fromSummary(const GameSummary& s) {
  HistoryEntry e;
  e.id = s.id;
  e.mode = s.mode;
  e.player1 = s.player1;
  e.player2 = s.player2;
  e.player1Id = s.player1Id;
  e.player2Id = s.player2Id;
  // A start of 0 or less leaves `started` invalid, and _row then leaves the date out.
  if (s.started > 0) e.started = QDateTime::fromMSecsSinceEpoch(s.started, Qt::UTC);
  e.score1 = s.score1;
  e.score2 = s.score2;
  e.winner = s.winner;
  return e;
}

HistoryEntry HistoryEntry::fromRecord(const GameRecord& r) {
  HistoryEntry e;
  e.id = r.id;
  e.mode = r.mode;
  e.level = r.level;
  e.player1 = r.player1;
  e.player2 = r.player2;
  e.player1Id = r.player1Id;
  e.player2Id = r.player2Id;
  e.started = r.started;
  const auto [one, two] = r.score();
  e.score1 = one;
  e.score2 = two;
  // A series decided by more rounds won; an unfinished last round leaves it open.
  const bool finished = !r.rounds.empty() && r.rounds.back().winner >= 0;
  e.winner = !finished ? -1 : one > two ? 1 : two > one ? 2 : 0;
  e.local = true;
  return e;
}

HistoryScreen::HistoryScreen(OnlineService* online, LocalRecords* local, const QString& publicId,
                             int pageSize, QWidget* parent)
    : QWidget(parent), _service(online), _records(local), _publicId(publicId), _pageSize(pageSize) {
  setObjectName(QStringLiteral("historyScreen"));
  // The default asks with a file dialog; setFilePicker replaces it, and an empty picker turns
  // importFile off.
  _picker = [](QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("فتح تسجيل مباراة"), QString(),
                                        QStringLiteral("Tazra (*.tazra);;* (*)"));
  };
  _wait.setSingleShot(true);
  _wait.setInterval(kWaitMs);
  // The wait ran out. With no page yet, the tab shows the failure box. With rows already shown
  // they stay, and since `_awaiting` is now false, _show offers the more button again when a
  // cursor is known.
  connect(&_wait, &QTimer::timeout, this, [this] {
    _awaiting = false;
    // A later page that does not come leaves the rows already shown.
    if (!_online) _failed = true;
    _show();
  });

  auto* content = new QWidget;
  content->setMaximumWidth(kContentWidth);
  QWidget* body = centredColumn(content, QMargins(10, 8, 10, 0));
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);

  auto* tabs = new QHBoxLayout;
  tabs->setSpacing(8);
  // The order of the items must match the enum's, because selectTab checks tab i when i ==
  // int(_tab).
  const struct {
    Tab tab;
    const char* name;
    QString label;
    const char* icon;
  } items[] = {{Tab::online, "online", QStringLiteral("أونلاين"), "public"},
               {Tab::local, "local", QStringLiteral("على هذا الجهاز"), "smartphone"}};
  for (const auto& item : items) {
    auto* tab =
        new HistoryTab(QString::fromLatin1(item.name), item.label, QString::fromLatin1(item.icon), content);
    tab->setChecked(item.tab == _tab);
    const Tab which = item.tab;
    connect(tab, &QAbstractButton::clicked, this, [this, tab, which] {
      // A click toggles the checkable button, so its state is reset to match `_tab` before
      // selectTab, which returns early for the tab that is already current.
      tab->setChecked(which == _tab);  // a tap never unchecks the current tab
      selectTab(which);
    });
    _tabs.append(tab);
    tabs->addWidget(tab);
  }
  col->addLayout(tabs);

  auto* holder = new QWidget(content);
  // Page 0 waits for the first online page; page 1 holds the list for both tabs.
  _area = new QStackedLayout(holder);
  auto* waiting = new QWidget;
  waiting->setObjectName(QStringLiteral("historyWaiting"));
  auto* waitCol = new QVBoxLayout(waiting);
  waitCol->addSpacing(40);
  waitCol->addWidget(new ProgressRing(waiting), 0, Qt::AlignHCenter);
  waitCol->addStretch(1);
  _list = new QWidget;
  _list->setObjectName(QStringLiteral("historyList"));
  _listColumn = new QVBoxLayout(_list);
  _listColumn->setContentsMargins(0, 0, 0, 24);
  _listColumn->setSpacing(8);
  _area->addWidget(waiting);
  _area->addWidget(transparentScrollArea(_list));
  col->addWidget(holder, 1);

  auto* open = new BarIconButton(QStringLiteral("folder_open"), QStringLiteral("فتح ملف تسجيل"));
  open->setObjectName(QStringLiteral("historyImport"));
  connect(open, &QAbstractButton::clicked, this, &HistoryScreen::importFile);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(QStringLiteral("سجل المباريات"), body, -1, true, {open}, this));

  if (_service) connect(_service, &OnlineService::gamesListed, this, &HistoryScreen::_onListed);
  if (_records) {
    for (const GameRecord& r : _records->list()) _local.append(HistoryEntry::fromRecord(r));
  }
  // The first request goes out even without a service. The timer then expires after kWaitMs and
  // the tab shows the failure box.
  _request(QString());
  _show();
}

HistoryScreen* openHistoryScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  AppSession* s = session ? session : &AppSession::instance();
  HistoryScreen* screen = nullptr;
  nav->push([&]() -> QWidget* {
    // The default page size applies; `screen` is null if push does not run the factory before
    // returning.
    return screen = new HistoryScreen(&s->online(), &s->localRecords(), s->profile().publicId());
  });
  return screen;
}

void HistoryScreen::selectTab(Tab tab) {
  // Selecting the current tab does nothing, not even a redraw.
  if (tab == _tab) return;
  _tab = tab;
  for (int i = 0; i < _tabs.size(); ++i) _tabs.at(i)->setChecked(i == int(_tab));
  if (_tab == Tab::local && _records) {
    // The device's records may have grown since the screen opened.
    _local.clear();
    for (const GameRecord& r : _records->list()) _local.append(HistoryEntry::fromRecord(r));
  }
  _show();
}

void HistoryScreen::_request(const QString& before) {
  // Clearing `_failed` lets _show leave the failure box for the waiting page, or for the spinner
  // under rows already shown.
  _awaiting = true;
  _failed = false;
  if (_service) _service->getGames(before, _pageSize);
  // start() restarts the timer, so each request gets the full kWaitMs.
  _wait.start();
}

void HistoryScreen::loadMore() {
  // Ignored while a request is open or when the last page is shown.
  if (_awaiting || _next.isEmpty()) return;
  _request(_next);
  _show();
}

void HistoryScreen::retry() {
  if (_awaiting) return;
  // Rows and cursor are dropped, so the list starts again from the first page.
  _online.reset();
  _next.clear();
  _request(QString());
  _show();
}

void HistoryScreen::_onListed(const QList<GameSummary>& games, const QString& next) {
  // Answers without an open request are dropped, including one that arrives after the timer gave
  // up.
  if (!_awaiting) return;
  _awaiting = false;
  _wait.stop();
  // The first answer creates the list even when it holds no games, which moves the tab from
  // waiting to the empty message.
  if (!_online) _online = QList<HistoryEntry>();
  for (const GameSummary& g : games) _online->append(HistoryEntry::fromSummary(g));
  // An empty cursor marks the last page, and the more button disappears.
  _next = next;
  _show();
}

void HistoryScreen::openEntry(const HistoryEntry& entry) {
  if (entry.local) {
    if (!_records) return;
    // Local rows open their record from LocalRecords by id; a record that fails to load gets a
    // three-second notice.
    if (std::optional<GameRecord> record = _records->load(entry.id)) {
      openReplayScreen(this, *record);
    } else {
      showNotice(this, QStringLiteral("تعذّر فتح تسجيل هذه المباراة"), 3000);
    }
    return;
  }
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  OnlineService* online = _service;
  const QString id = entry.id;
  // The factory captures the service and the id by value, so it does not depend on this screen or
  // the entry outliving the push.
  nav->push([online, id]() -> QWidget* { return new ReplayScreen(online, id); });
}

void HistoryScreen::importFile() {
  if (!_picker) return;
  const QString path = _picker(this);
  if (path.isEmpty()) return;
  // The replay is built unparented and deleted here when the import fails or no navigator holds
  // this screen; otherwise it goes to push.
  auto* screen = new ReplayScreen(GameRecord{});
  QString error;
  if (!screen->importFrom(path, &error)) {
    delete screen;
    showNotice(this,
               QStringLiteral("تعذّر فتح الملف: ") + outside_text::cleaned(error, outside_text::kLineChars),
               5000);
    return;
  }
  if (Navigator* nav = Navigator::of(this)) {
    nav->push(screen);
  } else {
    delete screen;
  }
}

void HistoryScreen::_show() {
  // Same clearing as in the hall: hide now, delete later, since the tapped more or retry button
  // may be among these widgets.
  while (QLayoutItem* item = _listColumn->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (_tab == Tab::online) {
    // Failure comes first. It is set only while no page exists, so no rows are lost to it.
    if (_failed) {
      _listColumn->addWidget(_failure());
    } else if (!_online) {
      // The waiting page is chosen and the function returns early, before adding the stretch or
      // selecting page 1.
      _area->setCurrentIndex(0);
      return;
    } else if (_online->isEmpty()) {
      _listColumn->addWidget(_empty(QStringLiteral("لا مباريات أونلاين بعد."),
                                    QStringLiteral("العب مباراة أونلاين لتظهر هنا!")));
    } else {
      for (const HistoryEntry& e : *_online) _listColumn->addWidget(_row(e));
      // While the next page is awaited a spinner stands under the rows. Otherwise the more button
      // is shown if a cursor is known.
      if (_awaiting) {
        _listColumn->addWidget(new ProgressRing(_list), 0, Qt::AlignHCenter);
      } else if (!_next.isEmpty()) {
        auto* more = new QPushButton(QStringLiteral("المزيد"), _list);
        more->setObjectName(QStringLiteral("historyMore"));
        more->setFont(cairoFont(15, 800));
        more->setStyleSheet(dialogButtonStyle(false));
        more->setCursor(Qt::PointingHandCursor);
        more->setMinimumHeight(44);
        connect(more, &QPushButton::clicked, this, &HistoryScreen::loadMore);
        _listColumn->addWidget(more);
      }
    }
  } else if (_local.isEmpty()) {
    _listColumn->addWidget(_empty(QStringLiteral("لا مباريات محفوظة على هذا الجهاز بعد."),
                                  QStringLiteral("مبارياتك ضد الكمبيوتر وعلى جهاز واحد تُحفظ هنا.")));
  } else {
    for (const HistoryEntry& e : _local) _listColumn->addWidget(_row(e));
  }
  _listColumn->addStretch(1);
  _area->setCurrentIndex(1);
}

QWidget* HistoryScreen::_row(const HistoryEntry& entry) {
  auto* row = new GameRow(_list);
  row->setProperty("gameId", entry.id);
  // As wide as the column, whatever its texts would like.
  row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(14, 8, 14, 8);
  h->setSpacing(10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* names = new QHBoxLayout;
  names->setSpacing(6);
  auto* one = outsideLabel(15, 700, TazraPalette::sand, row);
  one->setObjectName(QStringLiteral("historyPlayer1"));
  one->setName(entry.player1);
  auto* two = outsideLabel(15, 700, TazraPalette::sand, row);
  two->setObjectName(QStringLiteral("historyPlayer2"));
  two->setName(entry.player2);
  // Long names give way (cut with an ellipsis) before the result column does.
  names->addWidget(one, 0);
  names->addWidget(textLabel(QStringLiteral("ضد"), 13, 600, TazraPalette::mutedSand, row));
  names->addWidget(two, 1);
  // The 40 px minimum keeps each name partly visible however long the other one is.
  one->setMinimumWidth(40);
  two->setMinimumWidth(40);
  texts->addLayout(names);
  // The mode always comes first; the date follows, after a bullet, only when the start time is
  // valid.
  QStringList details{history_texts::modeText(entry.mode, entry.level)};
  if (entry.started.isValid()) details << history_texts::dateText(entry.started);
  auto* detail = textLabel(details.join(QStringLiteral(" • ")), 12, 500, TazraPalette::mutedSand, row);
  detail->setObjectName(QStringLiteral("historyDetail"));
  texts->addWidget(detail);
  h->addLayout(texts, 1);
  auto* ends = new QVBoxLayout;
  ends->setSpacing(0);
  // The result text depends on `winner` and on which player id equals the screen's `_publicId`;
  // resultColour then picks its colour from that text.
  const QString result = history_texts::resultText(entry.winner, entry.player1Id, entry.player2Id, _publicId,
                                                   entry.player1, entry.player2);
  auto* resultLabel = outsideLabel(14, 800, resultColour(result), row);
  resultLabel->setObjectName(QStringLiteral("historyResult"));
  resultLabel->setOutsideText(result, outside_text::kLineChars);
  resultLabel->setAlignment(Qt::AlignCenter);
  ends->addWidget(resultLabel);
  auto* score =
      textLabel(history_texts::scoreText(entry.score1, entry.score2), 14, 800, TazraPalette::gold, row);
  score->setObjectName(QStringLiteral("historyScore"));
  score->setAlignment(Qt::AlignCenter);
  ends->addWidget(score);
  h->addLayout(ends);
  // Children ignore the mouse, so hover, press and click all reach the GameRow itself.
  for (QWidget* child : row->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The entry is captured by value, so the row still opens its game after `_online` or `_local`
  // has been rebuilt.
  connect(row, &QAbstractButton::clicked, this, [this, entry] { openEntry(entry); });
  return row;
}

QWidget* HistoryScreen::_empty(const QString& first, const QString& second) {
  // Parented to the list, so _show's clearing removes it like a row.
  auto* box = new QWidget(_list);
  box->setObjectName(QStringLiteral("historyEmpty"));
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(8, 36, 8, 8);
  v->setSpacing(4);
  auto* top = textLabel(first, 16, 700, TazraPalette::sand, box);
  top->setAlignment(Qt::AlignCenter);
  top->setWordWrap(true);
  v->addWidget(top);
  auto* bottom = textLabel(second, 13, 500, TazraPalette::mutedSand, box);
  bottom->setAlignment(Qt::AlignCenter);
  bottom->setWordWrap(true);
  v->addWidget(bottom);
  return box;
}

QWidget* HistoryScreen::_failure() {
  QWidget* box =
      _empty(QStringLiteral("تعذّر الوصول إلى الخادم."), QStringLiteral("تحقّق من الاتصال وأعد المحاولة."));
  box->setObjectName(QStringLiteral("historyFailed"));
  auto* again = new QPushButton(QStringLiteral("إعادة المحاولة"), box);
  again->setObjectName(QStringLiteral("historyRetry"));
  again->setFont(cairoFont(15, 800));
  again->setStyleSheet(dialogButtonStyle(true));
  again->setCursor(Qt::PointingHandCursor);
  again->setMinimumHeight(44);
  again->setMaximumWidth(260);
  connect(again, &QPushButton::clicked, this, &HistoryScreen::retry);
  // The cast relies on _empty giving the box a QVBoxLayout; the retry button goes under its two
  // lines.
  static_cast<QVBoxLayout*>(box->layout())->addWidget(again, 0, Qt::AlignHCenter);
  return box;
}
