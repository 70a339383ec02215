// `tournaments_list`: the tournaments list with sample cards of every status, tier and kind (or the empty
// state, the code dialog, the champion's greeting); `create_tournament`: the creation form.

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "app.h"
#include "navigator.h"
#include "screens/tournaments/choice_chips.h"
#include "screens/tournaments/create_tournament_screen.h"
#include "screens/tournaments/tournaments_list_screen.h"
#include "services/app_session.h"
#include "snap_registry.h"
#include "snap_session.h"

namespace {

// Milliseconds in an hour, for offsets added to the epoch-millisecond clock.
constexpr qint64 kHour = 3'600'000;

// Seven cards, ids 1 to 7, covering running, qualifying, registering, upcoming, finished and
// cancelled, with registering shown twice (a state qualifier and a player-made one). Times are
// offsets from the call: started an hour ago, starting in 26 hours or in 40 minutes (2,400,000
// ms), and registration opening in three days (259,200,000 ms).
QJsonArray sampleTournaments() {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  return {
      QJsonObject{{"id", 1},
                  {"name", "كأس الجمعة الذهبية"},
                  {"status", "running"},
                  {"tier", "gold"},
                  {"capacity", 32},
                  {"prizeBaraa", 1000},
                  {"prizeOud", 10},
                  {"startsAt", now - kHour}},
      QJsonObject{{"id", 2},
                  {"name", "بطولة موريتانيا"},
                  {"kind", "national"},
                  {"status", "qualifying"},
                  {"tier", "legendary"},
                  {"capacity", 16},
                  {"prizeBaraa", 5000},
                  {"prizeOud", 50},
                  {"prizeItem", "frame_camel"}},
      QJsonObject{{"id", 3},
                  {"name", "تصفيات ولاية نواكشوط الغربية"},
                  {"kind", "state"},
                  {"status", "registering"},
                  {"tier", "silver"},
                  {"capacity", 16},
                  {"prizeBaraa", 500},
                  {"startsAt", now + 26 * kHour}},
      QJsonObject{{"id", 4},
                  {"name", "دوري أصدقاء الحيّ لعشّاق تازرا في الأمسيات الطويلة"},
                  {"kind", "player"},
                  {"ownerId", 1},
                  {"ownerName", "سالم"},
                  {"status", "registering"},
                  {"capacity", 8},
                  {"entryFee", 50},
                  {"feeCurrency", "oud"},
                  {"startsAt", now + 40 * 60'000}},
      QJsonObject{{"id", 5},
                  {"name", "بطولة الأسبوع"},
                  {"status", "upcoming"},
                  {"tier", "bronze"},
                  {"capacity", 32},
                  {"regOpensAt", now + 3 * 24 * kHour}},
      QJsonObject{{"id", 6},
                  {"name", "كأس الواحة"},
                  {"status", "finished"},
                  {"championName", "مريم"},
                  {"capacity", 8},
                  {"prizeBaraa", 250}},
      QJsonObject{{"id", 7}, {"name", "Friday Cup"}, {"status", "cancelled"}, {"capacity", 4}},
  };
}

// Validates --scroll, then opens the list screen over a blank home page on the shared session. It
// then feeds the screen in order: the list (skipped with --waiting, empty with --empty), the code
// dialog and the champion's greeting, and scrolls last.
QImage renderList(const SnapRequest& req, QString* error) {
  bool ok = true;
  // A value outside 0..5000 or not an integer, e.g. --scroll 9000, turns `ok` false; the fallback
  // 0 means no scroll.
  const int scroll = req.intValue(QStringLiteral("scroll"), 0, 0, 5000, &ok);
  if (!ok) {
    *error = QStringLiteral("--scroll wants 0..5000");
    return {};
  }
  AppSession& session = snapSampleSession();
  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  TournamentsListScreen* screen = openTournamentsListScreen(app->navigator()->current(), &session);
  if (!req.has(QStringLiteral("waiting")))
    screen->handleMessage(
        QJsonObject{{"type", "tournaments"},
                    {"tournaments", req.has(QStringLiteral("empty")) ? QJsonArray() : sampleTournaments()}});
  // --code and --won act even with --waiting or --empty; the greeting repeats the first sample
  // card's name and prize.
  if (req.has(QStringLiteral("code"))) screen->openCodeDialog();
  if (req.has(QStringLiteral("won")))
    screen->handleMessage(QJsonObject{
        {"type", "tournament_won"}, {"name", "كأس الجمعة الذهبية"}, {"prizeBaraa", 1000}, {"prizeOud", 10}});
  // Three event passes let the page take its laid-out height before the value is set. setValue
  // clamps to the scroll bar's range, and a screen without a scroll area is left unscrolled.
  if (scroll > 0)
    if (auto* area = screen->findChild<QScrollArea*>()) {
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
      area->verticalScrollBar()->setValue(scroll);
    }
  return snapWidget(app, req);
}

// Opens the creation form over a blank home page and never reports an error. With --filled, the
// fields and chips are set through the form's accessors, and chips are chosen by their keys.
QImage renderCreate(const SnapRequest& req, QString*) {
  AppSession& session = snapSampleSession();
  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  CreateTournamentScreen* form = openCreateTournamentScreen(app->navigator()->current(), &session);
  if (req.has(QStringLiteral("filled"))) {
    form->nameField()->setText(QStringLiteral("كأس الواحة"));
    form->descriptionField()->setText(QStringLiteral("بطولة ودّية بين أبناء الحيّ"));
    form->capacityChips()->choose(QStringLiteral("16"));
    form->formatChips()->choose(QStringLiteral("double_elim"));
    form->visibilityChips()->choose(QStringLiteral("private"));
    form->passwordField()->setText(QStringLiteral("sirr"));
    form->delayChips()->choose(QStringLiteral("1440"));
    form->feeField()->setText(QStringLiteral("50"));
    form->currencyChips()->choose(QStringLiteral("oud"));
  }
  // Scrolled to the scroll bar's maximum after three event passes, so the bottom of the form is in
  // view whatever its height.
  if (req.has(QStringLiteral("end")))
    if (auto* area = form->findChild<QScrollArea*>()) {
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
      area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
  return snapWidget(app, req);
}

// With &&, the second registration is only attempted when the first succeeds; registerSnap returns
// false when a picture of that name is already in the registry.
const bool registered =
    registerSnap({QStringLiteral("tournaments_list"),
                  QStringLiteral("  --empty    no tournaments\n"
                                 "  --waiting  no list from the server yet\n"
                                 "  --code     the code dialog open\n"
                                 "  --won      the champion's greeting\n"
                                 "  --scroll N scrolled down by N pixels\n"),
                  renderList}) &&
    registerSnap({QStringLiteral("create_tournament"),
                  QStringLiteral("  --filled   a private, paid, double-elimination tournament\n"
                                 "  --end      scrolled to the button\n"),
                  renderCreate});

}  // namespace
