// Password guessing beside a game, on the shipped server in its own process: a crowd of connections guessing
// room passwords (each guess a PBKDF2 hash) while two players play. The players' move round trip with and
// without the guessing goes to the test log (speed is for reading, not asserting); what is asserted is that
// every move and every guess is answered and no guess gets into a room.
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "server_process.h"

namespace {

const QString kWrong = QStringLiteral("كلمة السر غير صحيحة");
const QString kTooMany = QStringLiteral("محاولات كثيرة — انتظر قليلاً ثم حاول مجدداً");
const QString kBusy = QStringLiteral("السيرفر مشغول الآن — حاول مجدداً بعد لحظات");

constexpr int kRooms = 6;
constexpr int kGuessers = 12;
constexpr int kGuessesEach = 8;  // past the per-connection allowance, so the limit answers too
constexpr int kMoves = 12;

QString summary(std::vector<double> ms) {
  if (ms.empty()) return QStringLiteral("no moves");
  std::sort(ms.begin(), ms.end());
  return QStringLiteral("p50 %1 ms, max %2 ms over %3 moves")
      .arg(ms[ms.size() / 2], 0, 'f', 1)
      .arg(ms.back(), 0, 'f', 1)
      .arg(ms.size());
}

}  // namespace

class TstServerGuessing : public QObject {
  Q_OBJECT

  // Plays up to `moves` moves, timing each from the send to its echo at the mover. False when a move went
  // unanswered or something unexpected arrived; stops early at the end of the series.
  static bool play(Seat& a, Seat& b, QRandomGenerator& rng, int moves, std::vector<double>* ms) {
    for (int i = 0; i < moves && a.gameOver.isEmpty(); ++i) {
      Seat& mover = a.ctl.state.currentPlayer == a.me ? a : b;
      Seat& other = &mover == &a ? b : a;
      const QJsonObject mv = randomLegalMove(mover.ctl.state, rng);
      if (mv.isEmpty()) return false;
      QElapsedTimer t;
      t.start();
      mover.client->send({{"type", "move"}, {"move", mv}});
      if (!readTurn(mover)) return false;
      ms->push_back(t.nsecsElapsed() / 1e6);
      if (!readTurn(other)) return false;
    }
    return true;
  }

 private slots:
  void guessingLeavesPlayersAnswered() {
    QVERIFY(TestPki::instance().ok);
    ServerProcess server;
    QVERIFY2(server.start({}), qPrintable(server.error()));
    const quint16 port = server.port();

    std::vector<std::unique_ptr<TestClient>> owners, guessers;
    QStringList codes;
    for (int i = 0; i < kRooms; ++i) {
      owners.push_back(std::make_unique<TestClient>());
      TestClient& o = *owners.back();
      QVERIFY(o.open(port) && !o.hello(QString("guess_owner%1").arg(i), "Owner").isEmpty());
      o.send({{"type", "create_room"},
              {"password", "right-password"},
              {"config", QJsonObject{{"rounds", 1}, {"secondsPerMove", 0}}}});
      const QString code = o.waitFor("room_created", 15000).value("code").toString();
      QVERIFY(!code.isEmpty());
      codes << code;
    }
    for (int i = 0; i < kGuessers; ++i) {
      guessers.push_back(std::make_unique<TestClient>());
      QVERIFY(guessers.back()->open(port) &&
              !guessers.back()->hello(QString("guesser%1").arg(i), "Guesser").isEmpty());
    }
    TestClient x, y;
    QVERIFY(x.open(port) && !x.hello("guess_x", "X").isEmpty());
    QVERIFY(y.open(port) && !y.hello("guess_y", "Y").isEmpty());
    Seat sx, sy;
    QVERIFY(meetFriendly(x, y, sx, sy));
    QRandomGenerator rng(11);

    std::vector<double> quiet, busy;
    QVERIFY(play(sx, sy, rng, kMoves, &quiet));
    // Every guess at once, spread over the rooms; the players move while the server hashes them.
    for (int g = 0; g < kGuessers; ++g)
      for (int k = 0; k < kGuessesEach; ++k)
        guessers[g]->send({{"type", "join_room"},
                           {"code", codes[(g + k) % kRooms]},
                           {"password", QString("guess-%1-%2").arg(g).arg(k)}});
    QVERIFY(play(sx, sy, rng, kMoves, &busy));

    int wrong = 0, limited = 0;
    for (auto& g : guessers)
      for (int k = 0; k < kGuessesEach; ++k) {
        const QString text = g->waitFor("error", 30000).value("message").toString();
        QVERIFY2(text == kWrong || text == kTooMany || text == kBusy, qPrintable(text));
        (text == kWrong ? wrong : limited) += 1;
      }
    for (auto& g : guessers) QVERIFY(!g->sees("match_found", 0));
    for (auto& o : owners) QVERIFY(!o->sees("match_found", 0));
    qInfo("move round trip without guessing: %s", qPrintable(summary(quiet)));
    qInfo(
        "move round trip with %d connections guessing %d times each at %d rooms (%d hashed and wrong, %d "
        "refused by the limits): %s",
        kGuessers, kGuessesEach, kRooms, wrong, limited, qPrintable(summary(busy)));
  }
};

QTEST_GUILESS_MAIN(TstServerGuessing)
#include "tst_server_guessing.moc"
