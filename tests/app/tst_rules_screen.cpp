// "طريقة اللعب": every diagram shows what the rules allow in its position and illustrates what its card
// says; the screen scrolls on a phone and keeps every diagram inside the page; the about screen and the
// home screen's menu open it.

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <set>

#include "app.h"
#include "board_rules.h"
#include "elements/golden_frame.h"
#include "home_test_support.h"
#include "move_generator.h"
#include "navigator.h"
#include "screens/about/about_screen.h"
#include "screens/home/home_menu.h"
#include "screens/home/home_screen.h"
#include "screens/rules/rule_board.h"
#include "screens/rules/rule_cards.h"
#include "screens/rules/rules_screen.h"

using DiagramCheck = std::function<bool(const RuleDiagram&, const std::vector<Move>&)>;
// Registering DiagramCheck as a metatype lets it sit in a QTest data column, so each row of
// diagramsIllustrateTheirRule_data carries its own predicate and QFETCH hands it back to the test.
Q_DECLARE_METATYPE(DiagramCheck)

namespace {

using Shows = RuleDiagram::Shows;

// A move by everything it carries, so two sets of moves compare by content.
QString key(const Move& m) {
  // The key starts at the origin, lists each path node with ">" and each captured node with "x" in
  // order, then adds the landing and a crowned mark, so two moves differing only in route or
  // captures get different keys. Example: from 5,2 over 4,3 to 3,4 gives "5,2 >3,4 x4,3 to 3,4".
  QString s = QStringLiteral("%1,%2").arg(m.fromR).arg(m.fromC);
  for (const Node& n : m.path) s += QStringLiteral(" >%1,%2").arg(n.r).arg(n.c);
  for (const Node& n : m.captured) s += QStringLiteral(" x%1,%2").arg(n.r).arg(n.c);
  s += QStringLiteral(" to %1,%2").arg(m.toR).arg(m.toC);
  if (m.promotes) s += QStringLiteral(" crowned");
  return s;
}

// A std::set drops duplicates and sorts, so comparisons ignore the order in which the generator or
// the diagram lists its moves.
std::set<QString> keys(const std::vector<Move>& moves) {
  std::set<QString> out;
  for (const Move& m : moves) out.insert(key(m));
  return out;
}

// Joining the sorted keys gives one string for QCOMPARE, which then prints both whole sets when
// they differ.
QString describe(const std::set<QString>& s) {
  QStringList l(s.begin(), s.end());
  return l.join(QStringLiteral(" | "));
}

// Null when no card has that id; diagramsIllustrateTheirRule checks for it, while
// diagramsShowWhatTheRulesAllow dereferences at once because its rows are made from ruleCards()
// itself.
const RuleCard* cardById(const QString& id) {
  for (const RuleCard& c : ruleCards())
    if (c.id == id) return &c;
  return nullptr;
}

// Walks every node and stops at the first piece of the player with a non-capturing step; the
// compulsory row uses it to prove a simple move was available.
bool anySimpleMove(const GameState& s, int player) {
  for (int r = 0; r < kBoardSize; ++r)
    for (int c = 0; c < kBoardSize; ++c)
      if (ownerOfCode(s.code(r, c)) == player && !MoveGenerator::simpleMovesFrom(s, r, c).empty())
        return true;
  return false;
}

// These sizes serve the about and home-menu tests; the scrolling test brings its own sizes.
const QSize kPhone(390, 780);
const QSize kDesktop(1280, 800);

}  // namespace

class TstRulesScreen : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  // Kept as a member so it lives through homeMenuOpensRules' app and screens; cleanup resets it
  // after each test function.
  std::unique_ptr<AppSession> _session;

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    // Pointing the shared store at the temporary directory before any screen is built keeps
    // preferences written here inside that directory.
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
    TazraApp::applyToApplication();
  }
  void cleanup() { _session.reset(); }

  // What is drawn is exactly what the move generator allows: all of the side's moves, all of the drawn
  // pieces' moves, or (the lines card) the neighbours along the lines of the ringed nodes.
  void diagramsShowWhatTheRulesAllow_data() {
    QTest::addColumn<QString>("id");
    for (const RuleCard& card : ruleCards()) QTest::newRow(qPrintable(card.id)) << card.id;
  }
  void diagramsShowWhatTheRulesAllow() {
    QFETCH(QString, id);
    const RuleDiagram& d = cardById(id)->diagram;
    // Moves are generated for the diagram's own side to move, so a position drawn for player 2 is
    // checked with player 2's moves.
    const int side = d.position.currentPlayer;
    const std::vector<Move> legal = MoveGenerator::allLegalMoves(d.position, side);
    const std::set<QString> shown = keys(d.moves);
    switch (d.shows) {
      case Shows::allMoves:
        // Exactly the legal moves must be drawn, none missing and none extra.
        QCOMPARE(describe(shown), describe(keys(legal)));
        break;
      case Shows::pieceMoves: {
        // The drawn moves pick the pieces; every legal move from one of their origins must be
        // drawn, and only those. The non-empty check stops an empty diagram from matching an empty
        // filter.
        QVERIFY(!d.moves.empty());
        std::vector<Move> ofPieces;
        for (const Move& m : legal)
          if (std::any_of(d.moves.begin(), d.moves.end(),
                          [&](const Move& s) { return s.fromR == m.fromR && s.fromC == m.fromC; }))
            ofPieces.push_back(m);
        QCOMPARE(describe(shown), describe(keys(ofPieces)));
        break;
      }
      case Shows::quietMove: {
        // Only a subset is needed here, but each drawn move must be legal and neither capture nor
        // crown.
        QVERIFY(!d.moves.empty());
        const std::set<QString> all = keys(legal);
        for (const Move& m : d.moves) {
          QVERIFY2(all.count(key(m)), qPrintable(key(m)));
          QVERIFY(!m.isCapture() && !m.promotes);
        }
        break;
      }
      case Shows::lines: {
        // Nothing is drawn as a move; the marked nodes must equal, as a set, the neighbours of the
        // focus nodes along nodeDirections, with any neighbour off the board dropped.
        QVERIFY(d.moves.empty());
        std::set<QString> joined;
        for (const Node& f : d.focus)
          for (const Dir& dir : nodeDirections(f.r, f.c))
            if (onBoard(f.r + dir[0], f.c + dir[1]))
              joined.insert(QStringLiteral("%1,%2").arg(f.r + dir[0]).arg(f.c + dir[1]));
        std::set<QString> marked;
        for (const Node& n : d.marked) marked.insert(QStringLiteral("%1,%2").arg(n.r).arg(n.c));
        QCOMPARE(describe(marked), describe(joined));
        break;
      }
    }
    // A game in progress: both sides have pieces, and the ringed pieces are the side's own.
    QVERIFY(d.shows == Shows::lines || (d.position.count(1) > 0 && d.position.count(2) > 0));
    // Every ringed node must hold a piece of the side to move.
    if (d.shows != Shows::lines)
      for (const Node& n : d.focus) QCOMPARE(ownerOfCode(d.position.code(n.r, n.c)), side);
  }

  // Each position illustrates its card: the rule it states is what decides the moves there.
  void diagramsIllustrateTheirRule_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<DiagramCheck>("holds");
    using Check = DiagramCheck;
    // Generic over the predicate, so each row can pass its own lambda.
    const auto all = [](const std::vector<Move>& v, auto pred) {
      return std::all_of(v.begin(), v.end(), pred);
    };
    // Reads the code at a move's origin, which isKingCode then splits into men and kings. Rows
    // capture these helpers by value because the stored checks run after this data function has
    // returned.
    const auto pieceAt = [](const RuleDiagram& d, int r, int c) { return d.position.code(r, c); };
    QTest::newRow("start: the initial position, player 1 first")
        << QStringLiteral("start") << Check([](const RuleDiagram& d, const std::vector<Move>&) {
             return d.position == GameState::initial();
           });
    QTest::newRow("man moves: simple steps of men, forward only")
        << QStringLiteral("man_move") << Check([=](const RuleDiagram& d, const std::vector<Move>& m) {
             return all(m, [&](const Move& x) {
               // Each move must go exactly one row toward row 0, so this check expects the
               // diagram's side to advance toward lower rows.
               return !x.isCapture() && !isKingCode(pieceAt(d, x.fromR, x.fromC)) && x.toR == x.fromR - 1;
             });
           });
    QTest::newRow("man captures: sideways and backwards, one piece each")
        << QStringLiteral("man_capture") << Check([=](const RuleDiagram& d, const std::vector<Move>& m) {
             // Backwards means landing on a higher row and sideways on the same row; both must
             // occur, and every move takes exactly one piece with a man.
             const bool backwards =
                 std::any_of(m.begin(), m.end(), [](const Move& x) { return x.toR > x.fromR; });
             const bool sideways =
                 std::any_of(m.begin(), m.end(), [](const Move& x) { return x.toR == x.fromR; });
             return backwards && sideways && all(m, [&](const Move& x) {
                      return x.captured.size() == 1 && !isKingCode(pieceAt(d, x.fromR, x.fromC));
                    });
           });
    QTest::newRow("king moves: a king, stopping further than one node away")
        << QStringLiteral("king_move") << Check([=](const RuleDiagram& d, const std::vector<Move>&) {
             const auto& m = d.moves;
             const bool far = std::any_of(m.begin(), m.end(), [](const Move& x) {
               // Chebyshev distance above 2 excludes a one-node step and a man's two-node jump;
               // for example 4,4 to 1,4 gives 3. This row checks the drawn moves, not the legal
               // list.
               return std::max(std::abs(x.toR - x.fromR), std::abs(x.toC - x.fromC)) > 2;
             });
             return far && all(m, [&](const Move& x) { return isKingCode(pieceAt(d, x.fromR, x.fromC)); });
           });
    QTest::newRow("king captures: from afar, with a choice of landings")
        << QStringLiteral("king_capture") << Check([=](const RuleDiagram& d, const std::vector<Move>& m) {
             return m.size() > 1 && all(m, [&](const Move& x) {
                      // path[0] is the first landing; more than two rows from the start means the
                      // king jumped from afar, e.g. row 7 to row 3 gives 4.
                      return x.isCapture() && isKingCode(pieceAt(d, x.fromR, x.fromC)) &&
                             std::abs(x.path[0].r - x.fromR) > 2;
                    });
           });
    QTest::newRow("compulsory: a simple move exists, yet only captures are allowed")
        << QStringLiteral("compulsory") << Check([=](const RuleDiagram& d, const std::vector<Move>& m) {
             // A simple step exists somewhere, yet the generator offers only captures.
             return anySimpleMove(d.position, d.position.currentPlayer) &&
                    all(m, [](const Move& x) { return x.isCapture(); });
           });
    QTest::newRow("maximum: a shorter capture exists and is not allowed")
        << QStringLiteral("maximum") << Check([=](const RuleDiagram& d, const std::vector<Move>& m) {
             // A capture is proven discarded when some own piece starts no legal move yet still
             // has a single jump; the one allowed move must then take more than one piece.
             bool shorter = false;
             for (int r = 0; r < kBoardSize; ++r)
               for (int c = 0; c < kBoardSize; ++c)
                 if (ownerOfCode(d.position.code(r, c)) == d.position.currentPlayer &&
                     std::none_of(m.begin(), m.end(),
                                  [&](const Move& x) { return x.fromR == r && x.fromC == c; }) &&
                     !MoveGenerator::singleJumps(d.position, r, c).empty())
                   shorter = true;
             return shorter && m.size() == 1 && m[0].captured.size() > 1;
           });
    QTest::newRow("chain: several jumps turning on the way")
        << QStringLiteral("chain") << Check([](const RuleDiagram&, const std::vector<Move>& m) {
             // More than two path nodes means at least three landings in one move.
             return m.size() == 1 && m[0].path.size() > 2;
           });
    QTest::newRow("crowning: crowned on the far row, then capturing on as a king")
        << QStringLiteral("crowning") << Check([=](const RuleDiagram& d, const std::vector<Move>& m) {
             const int side = d.position.currentPlayer;
             return all(m, [&](const Move& x) {
               // Finds the first landing on the promotion row; a node after it shows the capture
               // went on past crowning, and the origin must still be a man.
               const auto first = std::find_if(x.path.begin(), x.path.end(),
                                               [&](const Node& n) { return n.r == promotionRow(side); });
               return x.promotes && !isKingCode(pieceAt(d, x.fromR, x.fromC)) && first != x.path.end() &&
                      first + 1 != x.path.end();
             });
           });
    QTest::newRow("end: the side to move has pieces but no move")
        << QStringLiteral("end") << Check([](const RuleDiagram& d, const std::vector<Move>& m) {
             // The side to move still has pieces, yet the generator gives it nothing.
             return m.empty() && d.position.count(d.position.currentPlayer) > 0;
           });
    QTest::newRow("series: the second round, the sticks start")
        << QStringLiteral("series") << Check([](const RuleDiagram& d, const std::vector<Move>&) {
             // The initial position with only the side to move changed to player 2.
             GameState start = GameState::initial();
             start.currentPlayer = 2;
             return d.position == start;
           });
  }
  void diagramsIllustrateTheirRule() {
    QFETCH(QString, id);
    using Check = DiagramCheck;
    QFETCH(Check, holds);
    const RuleCard* card = cardById(id);
    QVERIFY2(card, qPrintable(id));
    // The predicate receives both the card's diagram and the moves legal for its side.
    const std::vector<Move> legal =
        MoveGenerator::allLegalMoves(card->diagram.position, card->diagram.position.currentPlayer);
    QVERIFY(holds(card->diagram, legal));
  }

  // On a phone and on small desktop windows the cards scroll and every diagram stays inside the page.
  void screenScrollsAndKeepsDiagramsInside_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << QSize(360, 640);
    QTest::newRow("small window") << QSize(900, 600);
    QTest::newRow("large window") << QSize(1920, 1080);
  }
  void screenScrollsAndKeepsDiagramsInside() {
    QFETCH(QSize, size);
    // The lambda builds the first screen the navigator shows.
    TazraApp app([] { return new RulesScreen; });
    app.resize(size);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    auto* screen = qobject_cast<RulesScreen*>(app.navigator()->current());
    QVERIFY(screen);
    QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
    QScrollArea* scroll = screen->scrollArea();
    // QTRY waits for layout after show; a positive maximum means the content is taller than the
    // viewport, which this test expects at all three sizes, the large window included.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QWidget* viewport = scroll->viewport();
    QCOMPARE(screen->boards().size(), qsizetype(ruleCards().size()));
    for (RuleBoard* board : screen->boards()) {
      // The board's top-left is mapped into the scrolled content; its left and right edges must
      // lie inside the viewport width, while height is left to the scroll bar.
      const QRect r(board->mapTo(scroll->widget(), QPoint(0, 0)), board->size());
      QVERIFY2(r.left() >= 0 && r.right() < viewport->width(), qPrintable(board->objectName()));
    }
    // Our texts are plain text, and none is cut off: each label is as tall as its wrapped text needs.
    for (QLabel* label : screen->findChildren<QLabel*>()) {
      QCOMPARE(label->textFormat(), Qt::PlainText);
      // heightForWidth is the height the wrapped text needs at the label's current width; hidden
      // or unwrapped labels are skipped.
      if (label->wordWrap() && label->isVisible())
        QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
    }
  }

  void aboutScreenOpensRules() {
    TazraApp app([] { return new AboutScreen; });
    app.resize(kPhone);
    app.show();
    // One event pass lets the screen lay out before its row's centre is clicked.
    QCoreApplication::processEvents();
    auto* row = app.navigator()->current()->findChild<GoldenFrame*>(QStringLiteral("rulesRow"));
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QTRY_VERIFY(qobject_cast<RulesScreen*>(app.navigator()->current()));
    // Depth 2 means the rules screen was pushed on top of the about screen.
    QCOMPARE(app.navigator()->depth(), 2);
  }

  void homeMenuOpensRules_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << kPhone;
    QTest::newRow("desktop") << kDesktop;
  }
  void homeMenuOpensRules() {
    QFETCH(QSize, size);
    // Each size gets its own file so the two rows share no stored state; the preset values start
    // the session with an entered, named player.
    const PreferenceStore store =
        PreferenceStore::file(_dir.filePath(QStringLiteral("home%1.ini").arg(size.width())));
    store.write({{QStringLiteral("tazra_entered"), QVariant(true)},
                 {QStringLiteral("tazra_player_name"), QVariant(QStringLiteral("سالم"))},
                 {QStringLiteral("tazra_player_gender"), QVariant(QStringLiteral("male"))}});
    _session = offlineSession(store);
    bool started = false;
    _session->start([&] { started = true; });
    // The start callback may arrive later on the event loop, so the test waits up to ten seconds.
    QVERIFY(QTest::qWaitFor([&] { return started; }, 10000));
    HomeScreen* home = nullptr;
    TazraApp app([&] {
      home = new HomeScreen(_session.get());
      return home;
    });
    app.resize(size);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));

    // The first HomeMenuButton visible relative to the home screen is used, so the same steps run
    // at both window sizes.
    auto visibleButton = [&]() -> HomeMenuButton* {
      for (auto* b : home->findChildren<HomeMenuButton*>())
        if (b->isVisibleTo(home)) return b;
      return nullptr;
    };
    QTRY_VERIFY(visibleButton());
    HomeMenuButton* button = visibleButton();

    // A tap outside the panel closes it and opens nothing.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(button->menu());
    // The click lands 5 pixels above the overlay's bottom edge, meant to miss the panel; a null
    // menu() shows it closed, and depth 1 shows nothing opened.
    QTest::mouseClick(button->menu(), Qt::LeftButton, {},
                      QPoint(button->menu()->width() / 2, button->menu()->height() - 5));
    QTRY_VERIFY(!button->menu());
    QCOMPARE(app.navigator()->depth(), 1);

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(button->menu());
    // The panel stands inside the window.
    const QRect panel = button->menu()->panel()->geometry();
    // The panel's geometry is relative to the overlay, so comparing it with the overlay's rect
    // tests that it stays inside.
    QVERIFY(button->menu()->rect().contains(panel));
    auto* rules = button->menu()->findChild<QAbstractButton*>(QStringLiteral("menuRules"));
    QVERIFY(rules);
    QTest::mouseClick(rules, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<RulesScreen*>(app.navigator()->current()));
    // Choosing an entry also closes the menu.
    QTRY_VERIFY(!button->menu());
  }
};

QTEST_MAIN(TstRulesScreen)
#include "tst_rules_screen.moc"
