/*
 * Checks the text form of game records: node and move names, random legal series that must survive
 * writing and reading unchanged, precise errors for malformed text, and lenient reading of
 * hand-written input. fromText reads a version tag and header tags, then for each round its
 * [Round], [First] and [Winner] tags followed by numbered moves with optional times in braces. It
 * replays each move against the rules, so an illegal or incomplete move is refused with its line
 * and move number. positions(i) replays round i from the initial position with that round's first
 * player to move. score and finishedRounds summarise the rounds, and randomSeries supplies the
 * records together with the positions the rules produced while playing them.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "game_record.h"
#include "move_generator.h"

namespace {

// A series of random legal games: each round is played from the initial position until the side to move
// has no move or a ply limit, with random times on some rounds. `positions` receives what the rules gave
// after each move, to be compared with what the record rebuilds.
GameRecord randomSeries(quint32 seed, std::vector<std::vector<GameState>>* positions) {
  // A fixed seed makes each series, and so each data row, repeat exactly on every run.
  QRandomGenerator rng(seed);
  GameRecord rec;
  rec.id = QStringLiteral("g%1").arg(seed);
  rec.mode = QStringLiteral("ranked");
  // Names with the characters the tag form must escape, and Arabic.
  rec.player1 = QStringLiteral("سالم \"الأول\" \\ %1").arg(seed);
  rec.player2 = QStringLiteral("خصم [2]");
  // Pads seed modulo 1000 to three digits, so seed 7 gives TZ-AAA007.
  rec.player1Id = QStringLiteral("TZ-AAA%1").arg(seed % 1000, 3, 10, QLatin1Char('0'));
  // A fixed base in milliseconds plus up to 10^9 ms of random offset, in UTC, so the date tag is
  // round-tripped on varied times.
  rec.started = QDateTime::fromMSecsSinceEpoch(1700000000000LL + rng.bounded(1000000000), Qt::UTC);
  const int rounds = 1 + int(rng.bounded(4));
  // seriesLength equals the rounds played or is one more, so both complete and unfinished series
  // are written.
  rec.seriesLength = rounds + int(rng.bounded(2));
  for (int i = 0; i < rounds; ++i) {
    RecordedRound round;
    round.firstPlayer = 1 + int(rng.bounded(2));
    // Two rounds in three get a time for every move; the rest have an empty moveMs.
    const bool timed = rng.bounded(3) != 0;
    GameState s = GameState::initial();
    s.currentPlayer = round.firstPlayer;
    std::vector<GameState> seen{s};
    // The 400-ply cap ends rounds in which neither side runs out of moves.
    for (int ply = 0; ply < 400; ++ply) {
      const auto moves = MoveGenerator::allLegalMoves(s, s.currentPlayer);
      if (moves.empty()) break;
      // Captures are compulsory, so any legal move already plays the whole chain the rules demand.
      const Move& m = moves[rng.bounded(int(moves.size()))];
      round.moves.push_back(m);
      if (timed) round.moveMs.push_back(int(rng.bounded(600000)));
      MoveGenerator::applyMove(s, m);
      // The side to move is flipped here after each applied move, so each stored position already
      // names the next player, as positions() must reproduce.
      s.currentPlayer = opponentOf(s.currentPlayer);
      seen.push_back(s);
    }
    // winner is drawn from -1 to 2 without regard to the moves played. -1 gets an empty reason and
    // other values no_moves, so both shapes of the round tags are written and read back.
    round.winner = int(rng.bounded(4)) - 1;
    round.reason = round.winner < 0 ? QString() : QStringLiteral("no_moves");
    rec.rounds.push_back(std::move(round));
    if (positions) positions->push_back(std::move(seen));
  }
  return rec;
}

// Paths are compared only when a move captures: a simple move is written as from-to, so the path
// the reader rebuilds for it is not held to the generator's.
bool sameMove(const Move& a, const Move& b) {
  return a.fromR == b.fromR && a.fromC == b.fromC && a.toR == b.toR && a.toC == b.toC &&
         a.captured == b.captured && a.promotes == b.promotes &&
         (a.path == b.path || (!a.isCapture() && !b.isCapture()));
}

const QString kHeader = QStringLiteral("[Tazra \"1\"]\n[Id \"x\"]\n");

}  // namespace

class TestGameRecord : public QObject {
  Q_OBJECT
 private slots:
  void nodeNames_data() {
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("c");
    QTest::addColumn<QString>("name");
    QTest::newRow("centre") << 4 << 4 << "e5";
    QTest::newRow("top left") << 0 << 0 << "a9";
    QTest::newRow("top right") << 0 << 8 << "i9";
    QTest::newRow("bottom left") << 8 << 0 << "a1";
    QTest::newRow("bottom right") << 8 << 8 << "i1";
    QTest::newRow("below centre") << 5 << 4 << "e4";
  }
  // Columns run a to i from left to right, and ranks run 9 down to 1 from row 0 to row 8. For
  // example, (5,4) is column e with rank 9-5=4, hence e4.
  void nodeNames() {
    QFETCH(int, r);
    QFETCH(int, c);
    QFETCH(QString, name);
    QCOMPARE(nodeName(r, c), name);
    const auto n = parseNodeName(name);
    QVERIFY(n);
    QCOMPARE(*n, (Node{r, c}));
  }

  // All 81 nodes map to a name that parses back to the same row and column.
  void everyNodeReadsBack() {
    for (int r = 0; r < kBoardSize; ++r)
      for (int c = 0; c < kBoardSize; ++c) QCOMPARE(parseNodeName(nodeName(r, c)), (Node{r, c}));
  }

  void badNodeNames_data() {
    QTest::addColumn<QString>("name");
    for (const char* s : {"", "e", "e10", "j5", "e0", "E5", " e5", "5e", "ee"})
      QTest::newRow(s) << QString(s);
  }
  // Each row breaks one part of the form: it is empty, lacks a rank, has rank 10 or 0, uses column
  // j or an upper-case letter, has a leading space, reverses the order or doubles the letter.
  void badNodeNames() {
    QFETCH(QString, name);
    QVERIFY(!parseNodeName(name));
  }

  // A simple move joins from and to with a dash. A chain joins the start and each landing with x
  // and leaves the captured nodes out: (6,4), (4,4), (4,6) read e3xe5xg5.
  void moveTexts() {
    Move simple;
    simple.fromR = 5, simple.fromC = 4, simple.toR = 4, simple.toC = 4;
    QCOMPARE(moveText(simple), QStringLiteral("e4-e5"));
    Move chain;
    chain.fromR = 6, chain.fromC = 4, chain.toR = 4, chain.toC = 6;
    chain.captured = {{5, 4}, {4, 5}};
    chain.path = {{4, 4}, {4, 6}};
    QCOMPARE(moveText(chain), QStringLiteral("e3xe5xg5"));
  }

  // Random legal series survive text and back: every move with its captures and crowning, the times, the
  // round tags, the header, and each position equals the one the rules produced while playing.
  void randomSeriesRoundTrip_data() {
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 24; ++seed) QTest::newRow(qPrintable(QString::number(seed))) << seed;
  }
  // Besides field-by-field equality, the re-read record must write identical text, which makes the
  // written form canonical, and its replayed positions must equal those seen during play.
  void randomSeriesRoundTrip() {
    QFETCH(quint32, seed);
    std::vector<std::vector<GameState>> played;
    const GameRecord rec = randomSeries(seed, &played);
    const QString text = rec.toText();
    QString error;
    const auto back = GameRecord::fromText(text, &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->id, rec.id);
    QCOMPARE(back->mode, rec.mode);
    // randomSeries never sets level, so this compares the default value on both sides.
    QCOMPARE(back->level, rec.level);
    QCOMPARE(back->player1, rec.player1);
    QCOMPARE(back->player2, rec.player2);
    QCOMPARE(back->player1Id, rec.player1Id);
    QCOMPARE(back->player2Id, rec.player2Id);
    QCOMPARE(back->started, rec.started);
    QCOMPARE(back->seriesLength, rec.seriesLength);
    QCOMPARE(back->rounds.size(), rec.rounds.size());
    for (size_t i = 0; i < rec.rounds.size(); ++i) {
      const RecordedRound& a = rec.rounds[i];
      const RecordedRound& b = back->rounds[i];
      QCOMPARE(b.firstPlayer, a.firstPlayer);
      QCOMPARE(b.winner, a.winner);
      QCOMPARE(b.reason, a.reason);
      QCOMPARE(b.moveMs, a.moveMs);
      QCOMPARE(b.moves.size(), a.moves.size());
      for (size_t k = 0; k < a.moves.size(); ++k)
        QVERIFY2(sameMove(a.moves[k], b.moves[k]),
                 qPrintable(
                     QStringLiteral("round %1 move %2: %3").arg(i + 1).arg(k + 1).arg(moveText(a.moves[k]))));
      QVERIFY(back->positions(int(i)) == played[i]);
    }
    QCOMPARE(back->toText(), text);
    QCOMPARE(back->score(), rec.score());
  }

  // The random games above are only worth something if they reach the hard cases.
  void randomSeriesReachChainsAndCrowning() {
    // A chain is a capture with two or more landings; crowning is any move with promotes set.
    bool chain = false, crowned = false;
    for (quint32 seed = 1; seed <= 24; ++seed) {
      for (const RecordedRound& r : randomSeries(seed, nullptr).rounds) {
        for (const Move& m : r.moves) {
          chain = chain || m.path.size() >= 2;
          crowned = crowned || m.promotes;
        }
      }
    }
    QVERIFY(chain);
    QVERIFY(crowned);
  }

  void malformed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");  // the start of the error
    const QString r1 = kHeader + "[Round \"1\"]\n[First \"1\"]\n";
    QTest::newRow("empty") << QString() << "line 1: empty record";
    QTest::newRow("no version first") << "[Id \"x\"]\n[Tazra \"1\"]\n"
                                      << "line 1: the record must start";
    QTest::newRow("newer version") << "[Tazra \"2\"]\n"
                                   << "line 1: unsupported record version \"2\"";
    QTest::newRow("second version") << kHeader + "[Tazra \"1\"]\n"
                                    << "line 3: a second [Tazra]";
    QTest::newRow("unclosed tag") << kHeader + "[Mode \"ranked]\n"
                                  << "line 3: malformed tag";
    QTest::newRow("bad escape") << kHeader + "[Mode \"a\\n\"]\n"
                                << "line 3: malformed tag";
    QTest::newRow("bare quote") << kHeader + "[Mode \"a\"b\"]\n"
                                << "line 3: malformed tag";
    QTest::newRow("bad date") << kHeader + "[Date \"yesterday\"]\n"
                              << "line 3: bad date";
    QTest::newRow("series zero") << kHeader + "[Series \"0\"]\n"
                                 << "line 3: bad series length";
    QTest::newRow("round out of order") << kHeader + "[Round \"2\"]\n"
                                        << "line 3: expected [Round \"1\"]";
    QTest::newRow("round repeated") << r1 + "[Round \"1\"]\n"
                                    << "line 5: expected [Round \"2\"]";
    QTest::newRow("first outside round") << kHeader + "[First \"1\"]\n"
                                         << "line 3: [First] outside a round";
    QTest::newRow("bad first") << kHeader + "[Round \"1\"]\n[First \"3\"]\n"
                               << "line 4: bad first player";
    QTest::newRow("bad winner") << r1 + "[Winner \"x\"]\n"
                                << "line 5: bad winner";
    // Once a round has moves, its [First] tag can no longer change.
    QTest::newRow("first after moves") << r1 + "1. e4-e5\n[First \"2\"]\n"
                                       << "line 6: [First] after";
    QTest::newRow("moves before round") << kHeader + "1. e4-e5\n"
                                        << "line 3: moves before";
    QTest::newRow("node off board") << r1 + "1. e4-e0\n"
                                    << "line 5: bad node \"e0\"";
    QTest::newRow("column off board") << r1 + "1. j4-j5\n"
                                      << "line 5: bad node \"j4\"";
    QTest::newRow("mixed separators") << r1 + "1. e4-e5xe6\n"
                                      << "line 5: bad move";
    QTest::newRow("one node") << r1 + "1. e4\n"
                              << "line 5: bad move";
    QTest::newRow("simple with three nodes") << r1 + "1. e3-e4-e5\n"
                                             << "line 5: bad move";
    // a1 is (8,0) and a2 is (7,0), both held by player 1 at the start, so the step is illegal.
    QTest::newRow("own piece in the way") << r1 + "1. a1-a2\n"
                                          << "line 5: move 1 \"a1-a2\"";
    // e6 is (3,4), a player 2 man, while player 1 opens round 1.
    QTest::newRow("wrong side") << r1 + "1. e6-e5\n"
                                << "line 5: move 1 \"e6-e5\" of round 1 is not legal for player 1";
    // Moves on one line alternate sides, so the second belongs to player 2, yet f4 is player 1's
    // man at (5,5).
    QTest::newRow("second move wrong side") << r1 + "1. e4-e5 f4-f5\n"
                                            << "line 5: move 2 \"f4-f5\"";
    // x marks a jump, but no piece stands between e4 and e5.
    QTest::newRow("simple written as capture") << r1 + "1. e4xe5\n"
                                               << "line 5: move 1 \"e4xe5\"";
    QTest::newRow("time first") << r1 + "1. {2.0} e4-e5\n"
                                << "line 5: time {2.0} does not follow";
    QTest::newRow("two times") << r1 + "1. e4-e5 {2.0} {1}\n"
                               << "line 5: time {1} does not follow";
    QTest::newRow("bad time") << r1 + "1. e4-e5 {soon}\n"
                              << "line 5: bad time";
    QTest::newRow("negative time") << r1 + "1. e4-e5 {-1}\n"
                                   << "line 5: bad time";
  }
  void malformed() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    // Seeded with a marker so that the prefix check also shows fromText overwrote the error
    // string.
    QString got = QStringLiteral("untouched");
    QVERIFY(!GameRecord::fromText(text, &got));
    QVERIFY2(got.startsWith(error), qPrintable(got));
  }

  // A capture chain cut short is refused: the rules demand the whole chain, and the reader must hold the
  // record to them rather than guess the rest.
  void chainCutShortIsRefused() {
    // Cuts the first chain found in the first round of any seed. The round is trimmed to end at
    // that move, its last landing is dropped, and the destination is moved back to the new last
    // landing. The text still parses as a move but plays less than the rules demand.
    for (quint32 seed = 1; seed <= 24; ++seed) {
      const GameRecord rec = randomSeries(seed, nullptr);
      for (size_t k = 0; k < rec.rounds[0].moves.size(); ++k) {
        const Move& m = rec.rounds[0].moves[k];
        if (m.path.size() < 2) continue;
        GameRecord cut = rec;
        // Later rounds are dropped so the error can only come from the cut move.
        cut.rounds.resize(1);
        cut.rounds[0].moves.resize(k + 1);
        cut.rounds[0].moves[k].path.pop_back();
        cut.rounds[0].moves[k].toR = cut.rounds[0].moves[k].path.back().r;
        cut.rounds[0].moves[k].toC = cut.rounds[0].moves[k].path.back().c;
        QString error;
        QVERIFY(!GameRecord::fromText(cut.toText(), &error));
        QVERIFY2(
            error.contains(QStringLiteral("move %1 \"%2\"").arg(k + 1).arg(moveText(cut.rounds[0].moves[k]))),
            qPrintable(error));
        // One cut chain is enough; running through all seeds without finding a chain fails the
        // test.
        return;
      }
    }
    QFAIL("no capture chain in the random games");
  }

  // What a hand-written or newer record may hold beyond ours: comments, unknown tags, CRLF line ends,
  // missing move numbers and times on only some moves.
  void lenientReading() {
    // The text holds a semicolon comment line, an unknown Event tag, an escaped backslash and
    // quotes in Player1, a blank line, CRLF ends, an unnumbered move and a time of 1.5 seconds.
    const QString text = QStringLiteral(
        "[Tazra \"1\"]\r\n; a comment\r\n[Event \"ignored\"]\r\n[Player1 \"a\\\\b \\\"c\\\"\"]\r\n\r\n"
        "[Round \"1\"]\r\n[First \"1\"]\r\n[Winner \"*\"]\r\ne4-e5 {1.5}\r\n");
    QString error;
    const auto rec = GameRecord::fromText(text, &error);
    QVERIFY2(rec, qPrintable(error));
    QCOMPARE(rec->player1, QStringLiteral("a\\b \"c\""));
    QCOMPARE(rec->rounds.size(), size_t(1));
    // The asterisk winner reads as -1, the undecided value.
    QCOMPARE(rec->rounds[0].winner, -1);
    // Times in braces are seconds, stored as milliseconds: 1.5 becomes 1500.
    QCOMPARE(rec->rounds[0].moveMs, std::vector<int>{1500});
    const auto pos = rec->positions(0);
    QCOMPARE(pos.size(), size_t(2));
    // positions(0) holds the start and the position after e4-e5: (5,4) is empty, (4,4) is player
    // 1's, and player 2 is to move.
    QVERIFY(!pos[1].pieceAt(5, 4));
    QCOMPARE(pos[1].pieceAt(4, 4)->player, 1);
    QCOMPARE(pos[1].currentPlayer, 2);
    // A round index beyond the record yields no positions.
    QVERIFY(rec->positions(1).empty());
  }

  void secondRoundStartsAfresh() {
    // The second round's player 2 opens from the initial position, not from where round 1 stopped.
    const QString text = kHeader +
                         "[Round \"1\"]\n[First \"1\"]\n[Winner \"1\"]\n1. e4-e5\n"
                         "[Round \"2\"]\n[First \"2\"]\n[Winner \"*\"]\n1. e6-e5\n";
    // e6-e5 is only legal on a fresh board: after round 1's e4-e5, e5 is already occupied.
    QString error;
    const auto rec = GameRecord::fromText(text, &error);
    QVERIFY2(rec, qPrintable(error));
    QCOMPARE(rec->rounds[1].firstPlayer, 2);
    QCOMPARE(rec->positions(1).front(), [] {
      GameState s = GameState::initial();
      s.currentPlayer = 2;
      return s;
    }());
    // Round 1 won by player 1 and round 2 undecided give a score of one to nothing and one
    // finished round.
    QCOMPARE(rec->score(), std::make_pair(1, 0));
    QCOMPARE(rec->finishedRounds(), 1);
  }
};

QTEST_GUILESS_MAIN(TestGameRecord)
#include "tst_game_record.moc"
