// The computer opponent: the fast search against a plain copy-per-node search written from the rules of
// the game, levels and budgets, legal answers, forced wins, the random share at easy, blocked positions.

#include <QTest>
#include <algorithm>
#include <cmath>

#include "ai.h"
#include "ai_bench.h"

namespace {

// The search as the rules describe it: a fresh move list and a copied position at every node, pieces
// scored one by one. Slow and obviously right; the engine must agree with it exactly.
struct PlainSearch {
  int side = 2;
  AiRandom random;
  uint64_t nodes = 0;
  std::vector<AiDepthResult> depths;

  static double evaluate(const GameState& s, int side) {
    if (s.count(1) == 0) return side == 2 ? 1'000'000 : -1'000'000;
    if (s.count(2) == 0) return side == 1 ? 1'000'000 : -1'000'000;
    double sum = 0;
    for (int r = 0; r < 9; ++r) {
      for (int c = 0; c < 9; ++c) {
        const std::optional<Piece> p = s.pieceAt(r, c);
        if (!p) continue;
        const int k = 4 - std::max(std::abs(r - 4), std::abs(c - 4));
        double worth = 0;
        if (p->isKing) {
          worth = 120 + 1.2 * k;
        } else {
          const int a = p->player == 1 ? 8 - r : r;
          const double b = (r + c) % 2 == 0 ? 3 : 0;
          worth = 32 + 1.6 * a + b + 0.6 * k;
        }
        if (p->player == side) {
          sum += worth;
        } else {
          sum -= worth;
        }
      }
    }
    return sum;
  }

  double negamax(const GameState& s, int depth, int side, double alpha, double beta) {
    ++nodes;
    const std::vector<Move> moves = MoveGenerator::allLegalMoves(s, side);
    if (moves.empty()) return -1'000'000 - depth;
    if (depth < 1 && (!moves.front().isCapture() || depth < -2)) return evaluate(s, side);
    double best = -2'000'000;
    for (const Move& m : moves) {
      GameState child = s.clone();
      MoveGenerator::applyMove(child, m);
      const int other = 3 - side;
      child.currentPlayer = other;
      const double score = -negamax(child, depth - 1, other, -beta, -alpha);
      best = std::max(best, score);
      alpha = std::max(alpha, best);
      if (alpha >= beta) return best;
    }
    return best;
  }

  std::size_t searchRoot(const GameState& s, const std::vector<Move>& moves,
                         const std::vector<std::size_t>& ordered, int depth) {
    AiDepthResult r;
    r.depth = depth;
    r.scores.assign(moves.size(), -2'000'000);
    double alpha = -2'000'000;
    for (std::size_t i : ordered) {
      GameState child = s.clone();
      MoveGenerator::applyMove(child, moves[i]);
      child.currentPlayer = 3 - side;
      const double score = -negamax(child, depth - 1, 3 - side, -2'000'000, -alpha);
      r.scores[i] = score;
      if (score > r.bestScore) {
        r.best = {i};
        r.bestScore = score;
      } else if (score == r.bestScore) {
        r.best.push_back(i);
      }
      // Just below the best, so that a move which is no better cannot come back equal to it.
      alpha = std::nextafter(r.bestScore, -2'000'000);
    }
    r.chosen = r.best[aiRandomIndex(random, r.best.size())];
    depths.push_back(r);
    return r.chosen;
  }

  std::size_t run(const GameState& s, int maxDepth) {
    const std::vector<Move> moves = MoveGenerator::allLegalMoves(s, side);
    std::vector<std::size_t> ordered(moves.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i] = i;
    std::size_t best = 0;
    for (int depth = 1; depth <= maxDepth; ++depth) {
      best = searchRoot(s, moves, ordered, depth);
      ordered.erase(std::find(ordered.begin(), ordered.end(), best));
      std::sort(ordered.begin(), ordered.end());
      ordered.insert(ordered.begin(), best);
    }
    return best;
  }
};

GameState fromText(const char* text, int player = 2) {
  GameState s;
  for (int sq = 0; sq < kNodeCount; ++sq) s.cells[sq] = static_cast<uint8_t>(text[sq] - '0');
  s.currentPlayer = player;
  return s;
}

GameState board(std::initializer_list<std::pair<Node, int>> pieces) {
  GameState s;
  for (const auto& [n, code] : pieces) s.cells[squareOf(n.r, n.c)] = static_cast<uint8_t>(code);
  s.currentPlayer = 2;
  return s;
}

// Positions from seeded random play, player 2 to move, with at least two moves; long games bring kings.
std::vector<GameState> randomPositions(int count, uint64_t seed, int minPlies, int maxPlies) {
  std::vector<GameState> out;
  AiRandom random(seed);
  while (static_cast<int>(out.size()) < count) {
    GameState s = GameState::initial();
    const int plies = minPlies + static_cast<int>(aiRandomIndex(random, maxPlies - minPlies + 1));
    for (int i = 0; i < plies; ++i) {
      const auto moves = MoveGenerator::allLegalMoves(s, s.currentPlayer);
      if (moves.empty()) break;
      MoveGenerator::applyMove(s, moves[aiRandomIndex(random, moves.size())]);
      s.currentPlayer = 3 - s.currentPlayer;
    }
    if (s.currentPlayer == 2 && MoveGenerator::allLegalMoves(s, 2).size() >= 2) out.push_back(s);
  }
  return out;
}

bool sameMove(const Move& a, const Move& b) {
  return a.fromR == b.fromR && a.fromC == b.fromC && a.toR == b.toR && a.toC == b.toC &&
         a.captured == b.captured && a.path == b.path && a.promotes == b.promotes;
}

bool isLegal(const GameState& s, const Move& m) {
  const auto moves = MoveGenerator::allLegalMoves(s, 2);
  return std::any_of(moves.begin(), moves.end(), [&](const Move& x) { return sameMove(x, m); });
}

// Player 2 to move with exactly one legal move: the capture (2,4)x(3,4) to (4,4).
const GameState kSingleMove = board({{{2, 4}, 2}, {{3, 4}, 1}, {{8, 8}, 1}});
// Player 2's only man is stuck: (1,1) is taken and the jump lands on an occupied node.
const GameState kBlocked = board({{{0, 1}, 2}, {{1, 1}, 1}, {{2, 1}, 1}});

int64_t fakeNow = 0;

}  // namespace

Q_DECLARE_METATYPE(GameState)

class TestAi : public QObject {
  Q_OBJECT

 private slots:
  void sameTreeAsThePlainSearch_data() {
    QTest::addColumn<GameState>("state");
    QTest::addColumn<int>("depth");
    QTest::addColumn<quint64>("seed");
    int i = 0;
    for (const GameState& s : aiBenchSuite()) QTest::addRow("suite %d", i++) << s << 3 << quint64(i);
    i = 0;
    for (const GameState& s : randomPositions(24, 11, 6, 40))
      QTest::addRow("early %d", i++) << s << 4 << quint64(i);
    i = 0;
    for (const GameState& s : randomPositions(24, 12, 60, 140)) {
      const auto kings =
          std::count_if(s.cells.begin(), s.cells.end(), [](uint8_t v) { return isKingCode(v); });
      QTest::addRow("late %d, %d kings", i++, int(kings)) << s << 4 << quint64(i);
    }
    // Flying kings make the longest and most varied chains: crown a few pieces of each side.
    AiRandom crown(15);
    i = 0;
    for (GameState s : randomPositions(16, 14, 16, 50)) {
      for (int n = 0; n < 6; ++n) {
        const auto sq = aiRandomIndex(crown, kNodeCount);
        if (s.cells[sq] == 1 || s.cells[sq] == 2) s.cells[sq] = static_cast<uint8_t>(s.cells[sq] + 2);
      }
      if (MoveGenerator::allLegalMoves(s, 2).size() < 2) continue;
      QTest::addRow("crowned %d", i++) << s << 3 << quint64(i);
    }
  }
  void sameTreeAsThePlainSearch() {
    QFETCH(GameState, state);
    QFETCH(int, depth);
    QFETCH(quint64, seed);
    PlainSearch plain{2, AiRandom(seed)};
    const std::size_t expected = plain.run(state, depth);

    TazraAi ai(AiLevel::hard, 2, AiRandom(seed));
    ai.limits.maxDepth = depth;
    ai.limits.budgetMs = -1;
    const std::optional<Move> answer = ai.searchMove(state);
    QVERIFY(answer);
    QVERIFY(sameMove(*answer, MoveGenerator::allLegalMoves(state, 2)[expected]));
    const AiReport& report = ai.report();
    QCOMPARE(report.depthCompleted, depth);
    QCOMPARE(report.nodes, plain.nodes);
    QCOMPARE(report.depths.size(), plain.depths.size());
    for (std::size_t d = 0; d < plain.depths.size(); ++d) {
      QCOMPARE(report.depths[d].scores, plain.depths[d].scores);
      QCOMPARE(report.depths[d].best, plain.depths[d].best);
      QCOMPARE(report.depths[d].chosen, plain.depths[d].chosen);
    }
  }

  // The random draw at the root is among equals: every move in it must be worth exactly the best score
  // when searched on its own with a full window, and that score must be the best any move reaches.
  void onlyMovesWorthTheBestShareTheDraw_data() {
    QTest::addColumn<GameState>("state");
    int i = 0;
    for (const GameState& s : randomPositions(40, 16, 16, 60)) QTest::addRow("middle game %d", i++) << s;
  }
  void onlyMovesWorthTheBestShareTheDraw() {
    QFETCH(GameState, state);
    const int depth = 3;
    TazraAi ai(AiLevel::hard, 2, AiRandom(1));
    ai.limits.maxDepth = depth;
    ai.limits.budgetMs = -1;
    QVERIFY(ai.searchMove(state));
    const std::vector<Move> moves = MoveGenerator::allLegalMoves(state, 2);
    PlainSearch plain;
    for (const AiDepthResult& d : ai.report().depths) {
      std::vector<double> exact;
      for (const Move& m : moves) {
        GameState child = state.clone();
        MoveGenerator::applyMove(child, m);
        child.currentPlayer = 1;
        exact.push_back(-plain.negamax(child, d.depth - 1, 1, -2'000'000, 2'000'000));
      }
      QCOMPARE(*std::max_element(exact.begin(), exact.end()), d.bestScore);
      for (std::size_t i : d.best)
        QVERIFY2(exact[i] == d.bestScore,
                 qPrintable(QStringLiteral("depth %1: move %2 is worth %3, the best %4")
                                .arg(d.depth)
                                .arg(i)
                                .arg(exact[i])
                                .arg(d.bestScore)));
      QVERIFY(std::find(d.best.begin(), d.best.end(), d.chosen) != d.best.end());
    }
  }

  void evaluationMatchesPieceByPieceScoring() {
    for (const GameState& s : randomPositions(40, 13, 0, 150)) {
      for (int side = 1; side <= 2; ++side)
        QCOMPARE(TazraAi::evaluate(s.cells, side), PlainSearch::evaluate(s, side));
    }
    QCOMPARE(TazraAi::evaluate(board({{{4, 4}, 1}}).cells, 1), 1'000'000.0);
    QCOMPARE(TazraAi::evaluate(board({{{4, 4}, 1}}).cells, 2), -1'000'000.0);
    // The initial layout is symmetric: equal worth for both sides.
    QCOMPARE(TazraAi::evaluate(GameState::initial().cells, 1), 0.0);
  }

  void levels_data() {
    QTest::addColumn<AiLevel>("level");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("budget");
    QTest::addColumn<double>("share");
    QTest::newRow("easy") << AiLevel::easy << "easy" << 2 << 200 << 0.35;
    QTest::newRow("medium") << AiLevel::medium << "medium" << 5 << 1000 << 0.0;
    QTest::newRow("hard") << AiLevel::hard << "hard" << 9 << 2500 << 0.0;
  }
  void levels() {
    QFETCH(AiLevel, level);
    QFETCH(QString, name);
    QFETCH(int, depth);
    QFETCH(int, budget);
    QFETCH(double, share);
    QCOMPARE(aiLimits(level).maxDepth, depth);
    QCOMPARE(aiLimits(level).budgetMs, budget);
    QCOMPARE(aiLimits(level).randomShare, share);
    QCOMPARE(aiLevelName(level), name);
    QCOMPARE(aiLevelFromName(name), std::optional<AiLevel>(level));
    QVERIFY(!aiLevelFromName(name.toUpper()));
  }

  void shortcutsAtEveryLevel_data() {
    QTest::addColumn<AiLevel>("level");
    QTest::newRow("easy") << AiLevel::easy;
    QTest::newRow("medium") << AiLevel::medium;
    QTest::newRow("hard") << AiLevel::hard;
  }
  void shortcutsAtEveryLevel() {
    QFETCH(AiLevel, level);
    for (uint64_t seed = 0; seed < 20; ++seed) {
      TazraAi ai(level, 2, AiRandom(seed));
      QVERIFY(!ai.chooseMove(kBlocked));
      QCOMPARE(ai.report().source, AiReport::Source::none);

      const std::optional<Move> only = ai.chooseMove(kSingleMove);
      QVERIFY(only && sameMove(*only, MoveGenerator::allLegalMoves(kSingleMove, 2).front()));
      QCOMPARE(ai.report().source, AiReport::Source::onlyMove);
      QCOMPARE(ai.report().nodes, uint64_t{0});

      GameState initial = GameState::initial();
      initial.currentPlayer = 2;
      const std::optional<Move> book = ai.chooseMove(initial);
      QVERIFY(book);
      QCOMPARE(ai.report().source, AiReport::Source::book);
      QCOMPARE(book->fromR, 3);
      QCOMPARE(book->fromC, 5);
      QCOMPARE(book->path, (std::vector<Node>{{4, 4}}));
    }
  }

  void answersOnlyMaximumCaptures_data() { shortcutsAtEveryLevel_data(); }
  void answersOnlyMaximumCaptures() {
    QFETCH(AiLevel, level);
    // The single capture (2,0)x(3,0) is legal only if no chain takes more: (2,4) can take two.
    const GameState s = board({{{2, 4}, 2}, {{2, 0}, 2}, {{3, 4}, 1}, {{5, 4}, 1}, {{3, 0}, 1}, {{7, 7}, 1}});
    for (uint64_t seed = 0; seed < 10; ++seed) {
      TazraAi ai(level, 2, AiRandom(seed));
      const std::optional<Move> m = ai.chooseMove(s);
      QVERIFY(m);
      QVERIFY(isLegal(s, *m));
      QCOMPARE(m->captured.size(), size_t{2});
    }
  }

  void takesTheWinningCapture() {
    // A king on (0,0) can sweep the long diagonal, taking both of player 1's pieces; the men's single
    // captures elsewhere take fewer and are not legal, but the king may land on several nodes.
    const GameState s = board({{{0, 0}, 4}, {{2, 2}, 1}, {{5, 5}, 1}, {{0, 8}, 2}});
    for (AiLevel level : {AiLevel::medium, AiLevel::hard}) {
      for (uint64_t seed = 0; seed < 5; ++seed) {
        TazraAi ai(level, 2, AiRandom(seed));
        const std::optional<Move> m = ai.chooseMove(s);
        QVERIFY(m);
        GameState after = s;
        MoveGenerator::applyMove(after, *m);
        QCOMPARE(after.count(1), 0);
        const AiDepthResult& last = ai.report().depths.back();
        QCOMPARE(last.bestScore, 1'000'000.0 + last.depth - 1);
      }
    }
  }

  void findsAForcedWinBehindAQuietMove() {
    // Player 1's last man on (8,1) can only step to (7,1). Moving (6,0) there blocks it for good, since
    // the man on (6,1) closes the jump; moving (6,1) there would open the jump instead.
    const GameState s = board({{{6, 0}, 2}, {{6, 1}, 2}, {{8, 1}, 1}});
    for (AiLevel level : {AiLevel::medium, AiLevel::hard}) {
      for (uint64_t seed = 0; seed < 5; ++seed) {
        TazraAi ai(level, 2, AiRandom(seed));
        const std::optional<Move> m = ai.chooseMove(s);
        QVERIFY(m);
        QCOMPARE(m->fromR, 6);
        QCOMPARE(m->fromC, 0);
        QCOMPARE(m->toR, 7);
        QCOMPARE(m->toC, 1);
        const AiDepthResult& last = ai.report().depths.back();
        QCOMPARE(last.bestScore, 1'000'000.0 + last.depth - 1);
      }
    }
  }

  void easyPlaysARandomMoveAboutAThirdOfTheTime() {
    const GameState s = aiBenchSuite().front();
    const auto moves = MoveGenerator::allLegalMoves(s, 2);
    AiRandom seeds(99);
    const int runs = 2000;
    int random = 0;
    std::vector<int> picked(moves.size());
    for (int i = 0; i < runs; ++i) {
      TazraAi ai(AiLevel::easy, 2, AiRandom(seeds()));
      const std::optional<Move> m = ai.chooseMove(s);
      QVERIFY(m && isLegal(s, *m));
      if (ai.report().source == AiReport::Source::random) {
        ++random;
        for (std::size_t j = 0; j < moves.size(); ++j) picked[j] += sameMove(moves[j], *m);
      } else {
        QCOMPARE(ai.report().source, AiReport::Source::search);
      }
    }
    // 35 % of 2000 is 700 with a standard deviation of about 21.
    QVERIFY2(std::abs(random - 700) < 90, qPrintable(QString::number(random)));
    // Every legal move turns up among the random ones.
    QVERIFY(std::all_of(picked.begin(), picked.end(), [](int n) { return n > 0; }));
  }

  void budgetStopsTheSearchAndKeepsTheLastDepth_data() { shortcutsAtEveryLevel_data(); }
  void budgetStopsTheSearchAndKeepsTheLastDepth() {
    QFETCH(AiLevel, level);
    // A clock that moves a millisecond every time it is read: each node costs one.
    const GameState s = aiBenchSuite()[0];
    TazraAi ai(level, 2, AiRandom(5));
    ai.limits.randomShare = 0;
    fakeNow = 0;
    ai.clock = [] { return fakeNow += 1'000'000; };
    const std::optional<Move> m = ai.chooseMove(s);
    QVERIFY(m);
    const AiReport& report = ai.report();
    const int budget = aiLimits(level).budgetMs;
    QVERIFY(report.timedOut);
    // One read at the start, one per node and one after each completed depth: the read that finds the
    // budget spent is the last.
    QCOMPARE(report.nodes + uint64_t(report.depthCompleted), uint64_t(budget));
    QVERIFY(report.depthCompleted >= 1);
    QVERIFY(report.depthCompleted < aiLimits(level).maxDepth);
    const auto moves = MoveGenerator::allLegalMoves(s, 2);
    QVERIFY(sameMove(*m, moves[report.depths.back().chosen]));
  }

  void firstMoveWhenNoDepthCompletes() {
    const GameState s = aiBenchSuite()[0];
    TazraAi ai(AiLevel::hard, 2, AiRandom(5));
    fakeNow = 0;
    ai.clock = [] { return fakeNow += 400'000'000; };
    const std::optional<Move> m = ai.chooseMove(s);
    QVERIFY(m);
    QCOMPARE(ai.report().depthCompleted, 0);
    QVERIFY(sameMove(*m, MoveGenerator::allLegalMoves(s, 2).front()));
  }

  void realClockAnswersSoonAfterTheBudget() {
    // A heavy position that medium cannot finish within its second; generous slack for a loaded machine.
    const GameState s = aiBenchSuite()[0];
    TazraAi ai(AiLevel::medium, 2, AiRandom(3));
    const std::optional<Move> m = ai.chooseMove(s);
    QVERIFY(m && isLegal(s, *m));
    QVERIFY2(ai.report().elapsedNs < 3'000'000'000LL, qPrintable(QString::number(ai.report().elapsedNs)));
  }

  void requestEntryUsesTheSeed() {
    AiRequest request{aiBenchSuite()[3], AiLevel::easy, 2, 77};
    const std::optional<Move> a = tazraAiEntry(request);
    const std::optional<Move> b = tazraAiEntry(request);
    QVERIFY(a && b && sameMove(*a, *b));
    QVERIFY(!tazraAiEntry(AiRequest{kBlocked, AiLevel::hard, 2, std::nullopt}));
  }
};

QTEST_GUILESS_MAIN(TestAi)
#include "tst_ai.moc"
