/*
 * Builds a replay screen with three stacked pages (waiting, failed and replay), tracked in _view
 * and selected in _stack by index. A record arrives in one of two ways. The first constructor
 * passes it in directly. The online constructor asks with _request and receives it through
 * OnlineService::gameRecordReceived, bounded by the _wait timeout. Both paths end in _setRecord,
 * which builds the step list with replayTimeline and calls _show. Every navigation call funnels
 * into goTo, which clamps the index and refreshes the board, bars, text lines, control tiles and
 * the move list's mark. Export, copy and import work on the held record, getting file paths
 * through a replaceable picker.
 */
#include "screens/history/replay_screen.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "elements/board_painter.h"
#include "elements/desert_scaffold.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "elements/scroll_page.h"
#include "navigator.h"
#include "progress_ring.h"
#include "screens/common/coming_soon.h"
#include "screens/game/framed_board.h"
#include "screens/game/game_controls.h"
#include "screens/game/player_bar.h"
#include "screens/history/history_texts.h"
#include "screens/history/replay_moves.h"
#include "screens/settings/settings_rows.h"
#include "services/app_session.h"
#include "services/online_service.h"
#include "theme.h"

namespace {

// Fixed height of each player bar framing the board.
constexpr int kBarHeight = 48;
// Width cap for the panel in the narrow layout, and cap on the board column's minimum height
// there.
constexpr int kColumnMax = 620;

// The default picker installed by _build; the suggested name is only used when saving.
QString defaultPicker(QWidget* parent, bool save, const QString& suggested) {
  const QString filter = QStringLiteral("Tazra (*.tazra);;* (*)");
  return save ? QFileDialog::getSaveFileName(parent, QStringLiteral("حفظ تسجيل المباراة"), suggested, filter)
              : QFileDialog::getOpenFileName(parent, QStringLiteral("فتح تسجيل مباراة"), QString(), filter);
}

// Styled push button used for the retry action on the failed page.
QPushButton* textButton(const QString& label, const QString& name, bool filled, QWidget* parent) {
  auto* b = new QPushButton(label, parent);
  b->setObjectName(name);
  b->setFont(cairoFont(15, 800));
  b->setStyleSheet(dialogButtonStyle(filled));
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(44);
  return b;
}

}  // namespace

// A local record needs no server: _setRecord switches straight to the replay page.
ReplayScreen::ReplayScreen(const GameRecord& record, QWidget* parent) : QWidget(parent) {
  _build();
  _setRecord(record);
}

ReplayScreen::ReplayScreen(OnlineService* online, const QString& gameId, QWidget* parent)
    : QWidget(parent), _online(online), _gameId(gameId) {
  _build();
  // Single-shot, so one unanswered request fails once; _onRecord and _fail both stop it.
  _wait.setSingleShot(true);
  _wait.setInterval(kWaitMs);
  connect(&_wait, &QTimer::timeout, this,
          [this] { _fail(QStringLiteral("تعذّر الوصول إلى الخادم. تحقّق من الاتصال وأعد المحاولة.")); });
  // _onRecord drops replies whose id differs from _gameId, so the shared signal can carry other
  // games' records.
  if (_online) connect(_online, &OnlineService::gameRecordReceived, this, &ReplayScreen::_onRecord);
  // With no service, _request fails at once instead of waiting for the timeout.
  _request();
}

void ReplayScreen::_build() {
  setObjectName(QStringLiteral("replayScreen"));
  setFocusPolicy(Qt::StrongFocus);
  // Set here so both constructors get it; setFilePicker can replace or clear it later.
  _picker = defaultPicker;

  auto* body = new QWidget;
  // Page order matters: _request, _fail and _setRecord select pages by index 0, 1 and 2, matching
  // the order of the addWidget calls below.
  _stack = new QStackedLayout(body);

  auto* waiting = new QWidget;
  waiting->setObjectName(QStringLiteral("replayWaiting"));
  auto* waitCol = new QVBoxLayout(waiting);
  waitCol->addSpacing(60);
  waitCol->addWidget(new ProgressRing(waiting), 0, Qt::AlignHCenter);
  waitCol->addStretch(1);
  _stack->addWidget(waiting);

  auto* failed = new QWidget;
  failed->setObjectName(QStringLiteral("replayFailed"));
  auto* failCol = new QVBoxLayout(failed);
  failCol->setContentsMargins(24, 60, 24, 24);
  failCol->setSpacing(16);
  _failureText = textLabel(QString(), 16, 600, TazraPalette::sand, failed);
  _failureText->setObjectName(QStringLiteral("replayFailure"));
  _failureText->setAlignment(Qt::AlignCenter);
  _failureText->setWordWrap(true);
  failCol->addWidget(_failureText);
  // Retry does nothing unless the view is failed and a game id remains.
  auto* again = textButton(QStringLiteral("إعادة المحاولة"), QStringLiteral("replayRetry"), true, failed);
  again->setMaximumWidth(260);
  connect(again, &QPushButton::clicked, this, &ReplayScreen::retry);
  failCol->addWidget(again, 0, Qt::AlignHCenter);
  failCol->addStretch(1);
  _stack->addWidget(failed);

  auto* replay = new QWidget;
  replay->setObjectName(QStringLiteral("replayView"));
  // Starts top to bottom; _arrange switches the direction on every resize.
  _split = new QBoxLayout(QBoxLayout::TopToBottom, replay);
  _split->setContentsMargins(8, 4, 8, 8);
  _split->setSpacing(12);

  _boardColumn = new QWidget(replay);
  auto* boardCol = new QVBoxLayout(_boardColumn);
  boardCol->setContentsMargins(0, 0, 0, 0);
  boardCol->setSpacing(2);
  _top = new PlayerBar(2, _boardColumn);
  _top->setFixedHeight(kBarHeight);
  _board = new BoardArea(_boardColumn);
  _board->setInset(4);
  // A replay only shows: the board never turns a tap into a move.
  _board->board()->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The filter sees the board area's resizes so eventFilter can size the player bars to the board.
  _board->installEventFilter(this);
  _bottom = new PlayerBar(1, _boardColumn);
  _bottom->setFixedHeight(kBarHeight);
  boardCol->addWidget(_top, 0, Qt::AlignHCenter);
  boardCol->addWidget(_board, 1);
  boardCol->addWidget(_bottom, 0, Qt::AlignHCenter);
  // Index 0 is the board column and index 1 the panel; _arrange reads the panel back with
  // itemAt(1).
  _split->addWidget(_boardColumn, 3);
  _split->addWidget(_buildPanel(), 2);
  // Narrow windows scroll the whole page, so the board keeps a useful size above the panel.
  _stack->addWidget(transparentScrollArea(replay));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new DesertScaffold(QStringLiteral("استعراض المباراة"), body, -1, true, {}, this);
  scaffold->setWideBody(true);
  outer->addWidget(scaffold);
}

QWidget* ReplayScreen::_buildPanel() {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("replayPanel"));
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);

  _names = new QWidget(panel);
  auto* names = new QHBoxLayout(_names);
  names->setContentsMargins(0, 0, 0, 0);
  names->setSpacing(8);
  _name1 = outsideLabel(16, 800, TazraPalette::sand, panel);
  _name1->setObjectName(QStringLiteral("replayPlayer1"));
  _name2 = outsideLabel(16, 800, TazraPalette::sand, panel);
  _name2->setObjectName(QStringLiteral("replayPlayer2"));
  names->addWidget(_name1, 1);
  auto* versus = textLabel(QStringLiteral("ضد"), 14, 600, TazraPalette::mutedSand, panel);
  names->addWidget(versus);
  names->addWidget(_name2, 1);
  col->addWidget(_names);
  _info = textLabel(QString(), 13, 500, TazraPalette::mutedSand, panel);
  _info->setObjectName(QStringLiteral("replayInfo"));
  col->addWidget(_info);
  _roundLine = textLabel(QString(), 14, 700, TazraPalette::lightGold, panel);
  _roundLine->setObjectName(QStringLiteral("replayRound"));
  col->addWidget(_roundLine);
  _stepLine = textLabel(QString(), 14, 600, TazraPalette::sand, panel);
  _stepLine->setObjectName(QStringLiteral("replayStep"));
  col->addWidget(_stepLine);

  // Right to left: the start at the right, the end at the left, the arrows pointing the way they go.
  auto* controls = new QHBoxLayout;
  controls->setSpacing(4);
  // Each entry names the member to fill, its icon, label, object name and slot. The loop stores
  // each created tile through that pointer so _show can enable or disable it.
  const struct {
    ControlTile** tile;
    const char* icon;
    QString label;
    const char* name;
    void (ReplayScreen::*action)();
  } tiles[] = {
      {&_startTile, "last_page", QStringLiteral("البداية"), "replayStart", &ReplayScreen::toStart},
      {&_backTile, "chevron_right", QStringLiteral("السابقة"), "replayBack", &ReplayScreen::stepBack},
      {&_forwardTile, "chevron_left", QStringLiteral("التالية"), "replayForward", &ReplayScreen::stepForward},
      {&_endTile, "first_page", QStringLiteral("النهاية"), "replayEnd", &ReplayScreen::toEnd},
  };
  for (const auto& t : tiles) {
    auto* tile = new ControlTile(QString::fromLatin1(t.icon), t.label, panel);
    tile->setObjectName(QString::fromLatin1(t.name));
    connect(tile, &QAbstractButton::clicked, this, t.action);
    *t.tile = tile;
    controls->addWidget(tile);
  }
  col->addLayout(controls);

  // Wrapped in a scroll area so _show can bring the marked move into view with ensureVisible.
  _moves = new MoveListView;
  connect(_moves, &MoveListView::moveChosen, this, &ReplayScreen::goToMove);
  _movesArea = transparentScrollArea(_moves);
  _movesArea->setObjectName(QStringLiteral("replayMovesArea"));
  // Two rows at least; _arrange raises this to five in the narrow layout.
  _movesArea->setMinimumHeight(MoveListView::kRowHeight * 2);
  col->addWidget(_movesArea, 1);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(4);
  // Unlike the step tiles these keep no member pointer, since nothing enables or disables them.
  const struct {
    const char* icon;
    QString label;
    const char* name;
    void (ReplayScreen::*action)();
  } acts[] = {
      {"save_alt", QStringLiteral("حفظ في ملف"), "replayExport", &ReplayScreen::chooseExport},
      {"content_copy", QStringLiteral("نسخ"), "replayCopy", &ReplayScreen::copyRecord},
      {"folder_open", QStringLiteral("فتح ملف"), "replayImport", &ReplayScreen::chooseImport},
  };
  for (const auto& a : acts) {
    auto* tile = new ControlTile(QString::fromLatin1(a.icon), a.label, panel);
    tile->setObjectName(QString::fromLatin1(a.name));
    connect(tile, &QAbstractButton::clicked, this, a.action);
    actions->addWidget(tile);
  }
  col->addLayout(actions);
  return panel;
}

void ReplayScreen::_request() {
  // The view becomes waiting before the request so that _onRecord accepts the reply.
  _view = View::waiting;
  _stack->setCurrentIndex(0);
  if (!_online) {
    _fail(QStringLiteral("تعذّر الوصول إلى الخادم. تحقّق من الاتصال وأعد المحاولة."));
    return;
  }
  _online->getGameRecord(_gameId);
  // If no matching reply arrives within kWaitMs, the timeout handler moves to the failed page.
  _wait.start();
}

void ReplayScreen::retry() {
  // Only a failed online load is retried; an imported record clears _gameId, so there is then
  // nothing to ask for.
  if (_view != View::failed || _gameId.isEmpty()) return;
  _request();
}

void ReplayScreen::_onRecord(const QString& id, const QString& status, const QString& text) {
  // Replies for other games are dropped here. So are late ones that arrive after a timeout, a
  // failure or an import.
  if (id != _gameId || _view != View::waiting) return;
  _wait.stop();
  // Any status other than ok is reported as a missing record.
  if (status != QLatin1String("ok")) {
    _fail(QStringLiteral("لم يُعثر على تسجيل هذه المباراة."));
    return;
  }
  QString error;
  std::optional<GameRecord> record = GameRecord::fromText(text, &error);
  if (!record) {
    // The parser's error text is passed through cleaned before display.
    _fail(QStringLiteral("تسجيل المباراة غير صالح: ") +
          outside_text::cleaned(error, outside_text::kLineChars));
    return;
  }
  _setRecord(*record);
}

void ReplayScreen::_fail(const QString& text) {
  // Stopping the timer keeps a later timeout from overwriting this message.
  _wait.stop();
  _view = View::failed;
  _failure = text;
  _failureText->setText(text);
  _stack->setCurrentIndex(1);
}

void ReplayScreen::_setRecord(const GameRecord& record) {
  _record = record;
  _steps = replayTimeline(record);
  // A record that yields no steps still gets one step holding the initial position, so currentStep
  // never indexes an empty vector.
  if (_steps.empty()) _steps.push_back({0, -1, -1, true, GameState::initial(), std::nullopt});
  _step = 0;
  _view = View::replay;
  _name1->setName(record.player1);
  _name2->setName(record.player2);
  // Player 2 sits in the top bar and player 1 at the bottom, matching the piece counts set in
  // _show.
  _top->setName(record.player2);
  _bottom->setName(record.player1);
  QStringList info{history_texts::modeText(record.mode, record.level)};
  // The date is added only when valid, so an undated record shows the mode alone with no
  // separator.
  if (record.started.isValid()) info << history_texts::dateText(record.started);
  _info->setText(info.join(QStringLiteral(" • ")));
  _moves->setRecord(record);
  _stack->setCurrentIndex(2);
  _show();
}

QString ReplayScreen::stepText() const {
  if (!_record || _steps.empty()) return {};
  const ReplayStep& s = currentStep();
  // moves counts only the current round's moves, not the whole series.
  const int moves = int(_record->rounds.at(size_t(s.round)).moves.size());
  // A negative move index is a round's opening position, which shows the round's move total
  // instead.
  if (s.move < 0)
    return QStringLiteral("البداية — ") + history_texts::ltr(QString::number(moves)) +
           QStringLiteral(" نقلة");
  QString text = QStringLiteral("النقلة ") + QString::number(s.move + 1) + QStringLiteral(" من ") +
                 QString::number(moves);
  const Move& move = _record->rounds.at(size_t(s.round)).moves.at(size_t(s.move));
  // The landing counter appears only for captures whose path has more than one entry; s.jump is
  // zero-based. Example: path size 3 at jump 1 reads as landing 2 of 3.
  if (move.isCapture() && move.path.size() > 1)
    text += QStringLiteral(" • القفزة ") + QString::number(s.jump + 1) + QStringLiteral(" من ") +
            QString::number(move.path.size());
  return text;
}

void ReplayScreen::_show() {
  if (!_record || _steps.empty()) return;
  const ReplayStep& s = currentStep();
  BoardPainter painter;
  // The board shows this step's position with s.shown as the move to highlight.
  painter.state = s.state;
  painter.lastMove = s.shown;
  _board->board()->setPainter(painter);
  _top->setCount(s.state.count(2));
  _bottom->setCount(s.state.count(1));
  // The bar of the side to move in this step's position is marked active.
  _top->setActive(s.state.currentPlayer == 2, true);
  _bottom->setActive(s.state.currentPlayer == 1, true);

  const RecordedRound& round = _record->rounds.at(size_t(s.round));
  // The score before this round, and the round's result once its last move is on the board.
  int wins1 = 0, wins2 = 0;
  // Only earlier rounds are counted, so during a round the score is the one it started from.
  for (int r = 0; r < s.round; ++r) {
    wins1 += _record->rounds[size_t(r)].winner == 1;
    wins2 += _record->rounds[size_t(r)].winner == 2;
  }
  QString line = QStringLiteral("الجولة ") + QString::number(s.round + 1) + QStringLiteral(" من ") +
                 QString::number(std::max<int>(_record->seriesLength, int(_record->rounds.size())));
  // The round's result counts only at the complete step of its last move, and only when
  // round.winner is not negative. Example: a three-move round won by player 1 adds that win at
  // move 2 with complete set.
  const bool roundOver = s.complete && s.move == int(round.moves.size()) - 1 && round.winner >= 0;
  if (roundOver) {
    wins1 += round.winner == 1;
    wins2 += round.winner == 2;
    line += QStringLiteral(" • ") +
            (round.winner == 0
                 ? QStringLiteral("تعادل")
                 : QStringLiteral("فاز ") +
                       outside_text::isolated(round.winner == 1 ? _record->player1 : _record->player2));
  }
  line += QStringLiteral(" • ") + history_texts::scoreText(wins1, wins2);
  _roundLine->setText(line);
  _stepLine->setText(stepText());

  // Start and back need an earlier step and forward and end a later one, so a single-step record
  // disables all four.
  _startTile->setEnabled(_step > 0);
  _backTile->setEnabled(_step > 0);
  _forwardTile->setEnabled(_step + 1 < int(_steps.size()));
  _endTile->setEnabled(_step + 1 < int(_steps.size()));
  _moves->setCurrent(s.round, s.move);
  const QRect cell = _moves->cellRect(s.round, s.move);
  // A marked move is scrolled into view. A round's opening has no cell, so the view scrolls to
  // that round's first move instead, with a 40-pixel margin.
  if (!cell.isEmpty())
    _movesArea->ensureVisible(cell.center().x(), cell.center().y(), 0, cell.height());
  else if (s.move < 0)
    _movesArea->ensureVisible(0, _moves->cellRect(s.round, 0).top(), 0, 40);
}

void ReplayScreen::goTo(int step) {
  if (_steps.empty()) return;
  // Out-of-range requests clamp to the first or last step. Because an unchanged index returns
  // early, stepForward at the end and stepBack at the start do nothing.
  const int clamped = std::clamp(step, 0, int(_steps.size()) - 1);
  if (clamped == _step) return;
  _step = clamped;
  _show();
}

void ReplayScreen::stepForward() {
  goTo(_step + 1);
}
void ReplayScreen::stepBack() {
  goTo(_step - 1);
}
void ReplayScreen::toStart() {
  goTo(0);
}
void ReplayScreen::toEnd() {
  goTo(int(_steps.size()) - 1);
}

void ReplayScreen::goToMove(int round, int move) {
  // A negative result from replayStepOf leaves the view unchanged.
  const int i = replayStepOf(_steps, round, move);
  if (i >= 0) goTo(i);
}

bool ReplayScreen::exportTo(const QString& path, QString* error) {
  // Without a record there is nothing to write, and error is left untouched.
  if (!_record) return false;
  QSaveFile file(path);
  const QByteArray bytes = _record->toText().toUtf8();
  // Success needs an open, a write of every byte and a commit; any failure reports QSaveFile's
  // errorString.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

bool ReplayScreen::importFrom(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  // The size is checked before reading, so an oversized file is never read into memory.
  if (file.size() > kMaxFileBytes) {
    if (error) *error = QStringLiteral("الملف أكبر من أن يكون تسجيل مباراة");
    return false;
  }
  QString why;
  std::optional<GameRecord> record = GameRecord::fromText(QString::fromUtf8(file.readAll()), &why);
  if (!record) {
    if (error) *error = why;
    return false;
  }
  // The imported record is no longer tied to the online game. Clearing _gameId disables retry, and
  // a reply still in flight then fails the id and view checks in _onRecord.
  _gameId.clear();
  _wait.stop();
  _setRecord(*record);
  return true;
}

void ReplayScreen::copyRecord() {
  if (!_record) return;
  QGuiApplication::clipboard()->setText(_record->toText());
  showNotice(this, QStringLiteral("نُسخ تسجيل المباراة"), kNoticeMs);
}

void ReplayScreen::chooseExport() {
  if (!_record || !_picker) return;
  // Suggests the record id plus .tazra, or tazra.tazra when the id is empty.
  const QString suggested =
      (_record->id.isEmpty() ? QStringLiteral("tazra") : _record->id) + QStringLiteral(".tazra");
  const QString path = _picker(this, true, suggested);
  if (path.isEmpty()) return;
  QString error;
  if (exportTo(path, &error)) {
    showNotice(this, QStringLiteral("حُفظ التسجيل"), kNoticeMs);
  } else {
    // Failure notices stay twice as long as success ones.
    showNotice(this,
               QStringLiteral("تعذّر حفظ الملف: ") + outside_text::cleaned(error, outside_text::kLineChars),
               kNoticeMs * 2);
  }
}

void ReplayScreen::chooseImport() {
  // With the picker cleared through setFilePicker, both file actions do nothing.
  if (!_picker) return;
  const QString path = _picker(this, false, QString());
  if (path.isEmpty()) return;
  QString error;
  if (!importFrom(path, &error))
    showNotice(this,
               QStringLiteral("تعذّر فتح الملف: ") + outside_text::cleaned(error, outside_text::kLineChars),
               kNoticeMs * 2);
}

void ReplayScreen::keyPressEvent(QKeyEvent* event) {
  // The arrows go the way the page reads: left is later, right is earlier.
  switch (event->key()) {
    case Qt::Key_Left:
      stepForward();
      return;
    case Qt::Key_Right:
      stepBack();
      return;
    case Qt::Key_Home:
      toStart();
      return;
    case Qt::Key_End:
      toEnd();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

bool ReplayScreen::eventFilter(QObject* watched, QEvent* event) {
  // The bars as wide as the board they frame.
  if (watched == _board && event->type() == QEvent::Resize) {
    // The bars take the board's drawn side rather than the area's width, with a floor of 200
    // pixels.
    const int side = std::max(BoardArea::boardSide(_board->size(), _board->inset()), 200);
    _top->setFixedWidth(side);
    _bottom->setFixedWidth(side);
  }
  return QWidget::eventFilter(watched, event);
}

void ReplayScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The layout is chosen again on every resize, since wide and narrow depend on the current size.
  _arrange();
}

void ReplayScreen::_arrange() {
  // Wide windows: the board and the panel side by side (the board at the right); else one above the other.
  // Narrow ones: the board as wide as the page allows, the names in the panel instead of the bars, and
  // the page scrolls to the moves.
  const bool wide = width() >= 760 && width() > height();
  _split->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  QWidget* panel = _split->itemAt(1)->widget();
  _top->setVisible(wide);
  _bottom->setVisible(wide);
  _names->setVisible(!wide);
  if (wide) {
    panel->setMaximumWidth(kPanelWidth);
    panel->setMinimumWidth(300);
    _boardColumn->setMinimumHeight(0);
    _movesArea->setMinimumHeight(MoveListView::kRowHeight * 2);
    _split->setStretch(0, 1);
    _split->setStretch(1, 0);
  } else {
    panel->setMaximumWidth(kColumnMax);
    panel->setMinimumWidth(0);
    // The board column stays at least as tall as the page width less 16 pixels of margins, capped
    // at kColumnMax. Example: a 400-pixel-wide window gives 384.
    _boardColumn->setMinimumHeight(std::min(width() - 16, kColumnMax));
    _movesArea->setMinimumHeight(MoveListView::kRowHeight * 5);
    _split->setStretch(0, 1);
    _split->setStretch(1, 0);
  }
}

ReplayScreen* openReplayScreen(QWidget* from, const GameRecord& record) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  ReplayScreen* screen = nullptr;
  // screen receives the widget the factory creates; it stays null if push has not run the factory
  // by the time it returns.
  nav->push([&]() -> QWidget* { return screen = new ReplayScreen(record); });
  return screen;
}

ReplayScreen* openOnlineReplay(QWidget* from, const QString& gameId, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  if (!nav) return nullptr;
  AppSession* s = session ? session : &AppSession::instance();
  ReplayScreen* screen = nullptr;
  // The service comes from the given session or the process-wide one, and gameId is copied into
  // the screen when it is constructed.
  nav->push([&]() -> QWidget* { return screen = new ReplayScreen(&s->online(), gameId); });
  return screen;
}
