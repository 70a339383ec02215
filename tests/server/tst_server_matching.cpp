// Pairing and rooms through the real server: the ranked window counted in rank steps, and room passwords
// hashed away from the event loop with limits on guessing.
#include <QtTest>

#include "matchmaking_handler.h"
#include "server_fixture.h"

namespace {

const QString kTooMany = QStringLiteral("محاولات كثيرة — انتظر قليلاً ثم حاول مجدداً");
const QString kWrong = QStringLiteral("كلمة السر غير صحيحة");

}  // namespace

class TstServerMatching : public QObject {
  Q_OBJECT

  std::unique_ptr<TestServer> _server;
  int _guest = 0;

  std::unique_ptr<TestClient> player(const QString& name) {
    auto c = std::make_unique<TestClient>();
    if (!c->open(_server->port())) return nullptr;
    c->hello(QString("g_match_%1_%2").arg(QCoreApplication::applicationPid()).arg(++_guest), name);
    return c->publicId.isEmpty() ? nullptr : std::move(c);
  }
  bool setRank(const QString& publicId, int tier, int division) {
    return _server->hub().db().exec(
        "UPDATE players SET rank_games = 5, rank_tier = ?, rank_division = ? WHERE public_id = ?",
        {tier, division, publicId});
  }
  QString createRoom(TestClient& host, const QString& password) {
    host.send({{"type", "create_room"},
               {"password", password},
               {"config", QJsonObject{{"rounds", 1}, {"secondsPerMove", 0}}}});
    return host.waitFor("room_created")["code"].toString();
  }

 private slots:
  void initTestCase() { QVERIFY(TestPki::instance().ok); }
  void init() { _server = std::make_unique<TestServer>(); }
  void cleanup() { _server.reset(); }

  // Ranked play pairs the closest ranks; a distant player keeps waiting while the window is narrow.
  void rankedPairsClosestRanks() {
    QVERIFY(_server->start());
    auto far = player("Far"), high = player("High"), near = player("Near");
    QVERIFY(far && high && near);
    QVERIFY(setRank(high->publicId, 1, 2));
    QVERIFY(setRank(near->publicId, 1, 3));
    far->send({{"type", "queue_random"}, {"ranked", true}});
    high->send({{"type", "queue_random"}, {"ranked", true}});
    QVERIFY(!high->sees("match_found", 300));
    near->send({{"type", "queue_random"}, {"ranked", true}});
    QCOMPARE(high->waitFor("match_found")["opponent"].toObject()["publicId"].toString(), near->publicId);
    QVERIFY(!far->sees("match_found", 300));
    far->send({{"type", "cancel_queue"}});
  }

  // The gap is counted in promotions (divisions, summit tiers), not in the ladder's ordering numbers: up to
  // three steps pair at once, four after one widening of the window.
  void rankedWindowCountsRankSteps_data() {
    QTest::addColumn<int>("tierA");
    QTest::addColumn<int>("divisionA");
    QTest::addColumn<int>("tierB");
    QTest::addColumn<int>("divisionB");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("bronze I - silver III, 1 step") << 0 << 1 << 1 << 3 << true;
    QTest::newRow("diamond I - master, 1 step") << 4 << 1 << 5 << 0 << true;
    QTest::newRow("bronze I - silver I, 3 steps") << 0 << 1 << 1 << 1 << true;
    QTest::newRow("bronze III - silver II, 4 steps") << 0 << 3 << 1 << 2 << false;
    QTest::newRow("diamond II - legend, 4 steps") << 4 << 2 << 7 << 0 << false;
  }
  void rankedWindowCountsRankSteps() {
    QFETCH(int, tierA);
    QFETCH(int, divisionA);
    QFETCH(int, tierB);
    QFETCH(int, divisionB);
    QFETCH(bool, atOnce);
    _server->cfg.rankedWidenMs = 1000;
    QVERIFY(_server->start());
    auto a = player("A"), b = player("B");
    QVERIFY(a && b);
    QVERIFY(setRank(a->publicId, tierA, divisionA));
    QVERIFY(setRank(b->publicId, tierB, divisionB));
    a->send({{"type", "queue_random"}, {"ranked", true}});
    b->send({{"type", "queue_random"}, {"ranked", true}});
    if (atOnce) {
      QVERIFY(!a->waitFor("match_found", 500).isEmpty());
      return;
    }
    QVERIFY(!a->sees("match_found", 300));
    // One widening (1 s here) is enough; counted in ordering numbers it would take eight.
    const QJsonObject found = a->waitFor("match_found", 4000);
    QCOMPARE(found["opponent"].toObject()["publicId"].toString(), b->publicId);
    QCOMPARE(found["ranked"].toBool(), true);
  }

  // Guessers meet the per-connection and per-room limits while a game goes on; once the window has passed,
  // the right password gets in.
  void passwordGuessingIsLimited() {
    _server->cfg.guessWindowMs = 4000;
    QVERIFY(_server->start());
    auto host = player("Host"), x = player("X"), y = player("Y");
    QVERIFY(host && x && y);
    const QString code = createRoom(*host, "secret");
    QVERIFY(!code.isEmpty());
    Seat sx, sy;
    QVERIFY(meetFriendly(*x, *y, sx, sy));

    std::vector<std::unique_ptr<TestClient>> guessers;
    for (int i = 0; i < 3; ++i) {
      guessers.push_back(player(QString("Guess%1").arg(i)));
      QVERIFY(guessers.back());
    }
    // Rounds of one guess from each, until each has been stopped; a move goes round in the middle.
    std::vector<bool> stopped(guessers.size(), false);
    int wrong = 0;
    for (int round = 0; round < 7; ++round) {
      for (auto& g : guessers)
        g->send({{"type", "join_room"}, {"code", code}, {"password", QString("guess%1").arg(round)}});
      if (round == 2) {
        Seat& mover = sx.me == 1 ? sx : sy;
        QRandomGenerator rng(1);
        mover.client->send({{"type", "move"}, {"move", randomLegalMove(mover.ctl.state, rng)}});
        QCOMPARE(x->waitFor("move_applied")["byPlayer"].toInt(), 1);
        QCOMPARE(y->waitFor("move_applied")["byPlayer"].toInt(), 1);
      }
      for (size_t i = 0; i < guessers.size(); ++i) {
        const QString text = guessers[i]->waitFor("error")["message"].toString();
        QVERIFY2(text == kWrong || text == kTooMany, qPrintable(text));
        if (text == kWrong) {
          QVERIFY(!stopped[i]);
          wrong += 1;
        }
        stopped[i] = stopped[i] || text == kTooMany;
      }
    }
    QVERIFY(stopped[0] && stopped[1] && stopped[2]);
    QVERIFY(wrong <= 10);
    QVERIFY(!host->sees("match_found", 0));

    // Right now the room refuses even the right password; after the window it opens.
    auto friendOfHost = player("Friend");
    QVERIFY(friendOfHost);
    friendOfHost->send({{"type", "join_room"}, {"code", code}, {"password", "secret"}});
    QCOMPARE(friendOfHost->waitFor("error")["message"].toString(), kTooMany);
    QJsonObject found;
    for (int attempt = 0; attempt < 20 && found.isEmpty(); ++attempt) {
      QTest::qWait(500);
      friendOfHost->send({{"type", "join_room"}, {"code", code}, {"password", "secret"}});
      QJsonObject answer;
      while (answer.isEmpty() ||
             (answer["type"].toString() != "match_found" && answer["type"].toString() != "error"))
        answer = friendOfHost->next();
      if (answer["type"].toString() == "match_found")
        found = answer;
      else
        QCOMPARE(answer["message"].toString(), kTooMany);
    }
    QCOMPARE(found["opponent"].toObject()["publicId"].toString(), host->publicId);
  }

  // Connections that leave while their password is hashed leave nothing behind and break nothing.
  void hashOutlivesConnection() {
    QVERIFY(_server->start());
    auto host = player("Host");
    QVERIFY(host);
    const QString code = createRoom(*host, "secret");
    for (int i = 0; i < 4; ++i) {
      auto creator = player("Gone");
      auto joiner = player("Gone too");
      QVERIFY(creator && joiner);
      creator->send({{"type", "create_room"},
                     {"password", "pw"},
                     {"config", QJsonObject{{"rounds", 1}, {"secondsPerMove", 0}}}});
      joiner->send({{"type", "join_room"}, {"code", code}, {"password", "secret"}});
      creator->flush();
      joiner->flush();
      creator->abort();
      joiner->abort();
    }
    QTest::qWait(500);
    QCOMPARE(_server->hub().matchmaking().openRooms(), 1);
    QVERIFY(!host->sees("match_found", 0));
    auto guest = player("Guest");
    QVERIFY(guest);
    guest->send({{"type", "join_room"}, {"code", code}, {"password", "secret"}});
    QVERIFY(!guest->waitFor("match_found").isEmpty());
  }
};

QTEST_GUILESS_MAIN(TstServerMatching)
#include "tst_server_matching.moc"
