/*
 * Tests how GameConfig is built for local play and from a server's match_found message. The
 * vsComputer and twoPlayers constructors are compared with a default-built config of the same
 * mode, so any extra member they set shows up. fromMatchFound turns a JSON object into an optional
 * config. Absent members get defaults, some wrongly typed members are read loosely, and the others
 * make it return nothing with an error that names the member. Each slot parses its own message, so
 * no state is shared between them.
 */
#include <QJsonDocument>
#include <QtTest>

#include "models/game_config.h"

using OptText = std::optional<QString>;
// Lets the data columns and QFETCH carry std::optional<QString>; OptText() is the empty optional,
// which the rows use for a member that is absent.
Q_DECLARE_METATYPE(OptText)

namespace {
// Any parse error in a test literal aborts the whole run through qFatal, so a typo cannot pass as
// a message that fromMatchFound rejected.
QJsonObject json(const char* text) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
  if (error.error != QJsonParseError::NoError) qFatal("bad test JSON: %s", text);
  return doc.object();
}
// Any address will do: the configuration only carries the connection.
OnlineService* const kConnection = reinterpret_cast<OnlineService*>(0x1000);
}  // namespace

// Runs without widgets: only value types and parsing are exercised.
class TstGameConfig : public QObject {
  Q_OBJECT

 private slots:
  // The level travels through the table as an int and is cast back to AiLevel in the test.
  void localConfigurations_data() {
    QTest::addColumn<int>("level");
    QTest::newRow("easy") << int(AiLevel::easy);
    QTest::newRow("medium") << int(AiLevel::medium);
    QTest::newRow("hard") << int(AiLevel::hard);
  }
  void localConfigurations() {
    QFETCH(int, level);
    const GameConfig vs = GameConfig::vsComputer(AiLevel(level));
    QCOMPARE(vs.mode, GameMode::humanVsComputer);
    QCOMPARE(vs.aiLevel, AiLevel(level));
    QCOMPARE(vs.yourPlayer, 1);
    QCOMPARE(vs.aiPlayer, 2);
    QCOMPARE(vs.online, nullptr);
    // Equality with a config built from the mode alone, with only aiLevel changed, proves
    // vsComputer changes no other member.
    GameConfig expected(GameMode::humanVsComputer);
    expected.aiLevel = AiLevel(level);
    QCOMPARE(vs, expected);  // everything else at its default

    // The two-player config keeps the default medium level even though no computer plays.
    const GameConfig two = GameConfig::twoPlayers();
    QCOMPARE(two.mode, GameMode::humanVsHuman);
    QCOMPARE(two.aiLevel, AiLevel::medium);
    QCOMPARE(two.yourPlayer, 1);
    QCOMPARE(two.opponentName, QStringLiteral("الخصم"));
    QCOMPARE(two, GameConfig(GameMode::humanVsHuman));
  }

  // The smallest accepted message shows the defaults: one round, no move timer, unranked, the
  // opponent named "الخصم" and every optional member empty.
  void onlyYourPlayer() {
    const auto config =
        GameConfig::fromMatchFound(json(R"({"type":"match_found","yourPlayer":2})"), kConnection);
    QVERIFY(config);
    QCOMPARE(config->mode, GameMode::online);
    QCOMPARE(config->online, kConnection);
    QCOMPARE(config->yourPlayer, 2);
    QCOMPARE(config->opponentName, QStringLiteral("الخصم"));
    QCOMPARE(config->rounds, 1);
    QCOMPARE(config->secondsPerMove, 0);
    QCOMPARE(config->ranked, false);
    QCOMPARE(config->youStart, false);
    QCOMPARE(config->room, OptText());
    QCOMPARE(config->gameId, OptText());
    QCOMPARE(config->aiLevel, AiLevel::medium);
    QCOMPARE(config->aiPlayer, 2);
    QVERIFY(!config->opponentPublicId && !config->opponentAvatar && !config->opponentTitle &&
            !config->opponentGender && !config->opponentSkin && !config->opponentFrame);
  }

  // Every member is present, so each one must be copied through, including the opponent's nested
  // fields.
  void fullMessage() {
    const auto config = GameConfig::fromMatchFound(json(R"({
        "type":"match_found","yourPlayer":1,"youStart":true,"rounds":3,"secondsPerMove":15,
        "ranked":true,"room":"room_oasis","gameId":"g42",
        "opponent":{"name":"سالم","publicId":"P-77","avatar":"av_3","title":"title_sheikh",
                    "gender":"male","skin":"stick_fire+dung_moon","frame":"frame_gold"}})"),
                                                   kConnection);
    QVERIFY(config);
    QCOMPARE(config->yourPlayer, 1);
    QVERIFY(config->youStart);
    QCOMPARE(config->rounds, 3);
    QCOMPARE(config->secondsPerMove, 15);
    QVERIFY(config->ranked);
    QCOMPARE(config->room, OptText("room_oasis"));
    QCOMPARE(config->gameId, OptText("g42"));
    QCOMPARE(config->opponentName, QStringLiteral("سالم"));
    QCOMPARE(config->opponentPublicId, OptText("P-77"));
    QCOMPARE(config->opponentAvatar, OptText("av_3"));
    QCOMPARE(config->opponentTitle, OptText("title_sheikh"));
    QCOMPARE(config->opponentGender, OptText("male"));
    QCOMPARE(config->opponentSkin, OptText("stick_fire+dung_moon"));
    QCOMPARE(config->opponentFrame, OptText("frame_gold"));
  }

  // Wrong-typed booleans are not rejected. "true" as text and 1 as a number both read as false,
  // and null counts as absent. A numeric name or publicId is taken through its text, for example
  // 42 becomes "42". A whole number written as 2.0 is accepted for yourPlayer.
  void lenientMembers_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("youStart");
    QTest::addColumn<bool>("ranked");
    QTest::addColumn<QString>("name");
    QTest::addColumn<OptText>("publicId");
    QTest::newRow("booleans as text are false")
        << R"({"youStart":"true","ranked":"true"})" << false << false << "الخصم" << OptText();
    QTest::newRow("booleans as numbers are false")
        << R"({"youStart":1,"ranked":1})" << false << false << "الخصم" << OptText();
    QTest::newRow("nulls are absent")
        << R"({"youStart":null,"yourPlayer":null,"rounds":null,"opponent":null})" << false << false << "الخصم"
        << OptText();
    QTest::newRow("opponent without name") << R"({"opponent":{}})" << false << false << "الخصم" << OptText();
    QTest::newRow("number name through its text")
        << R"({"opponent":{"name":42,"publicId":7}})" << false << false << "42" << OptText("7");
    QTest::newRow("whole number as double")
        << R"({"yourPlayer":2.0,"youStart":true})" << true << false << "الخصم" << OptText();
  }
  void lenientMembers() {
    QFETCH(QString, message);
    QFETCH(bool, youStart);
    QFETCH(bool, ranked);
    QFETCH(QString, name);
    QFETCH(OptText, publicId);
    // A null connection is passed here; none of these rows depends on it.
    const auto config = GameConfig::fromMatchFound(json(message.toUtf8().constData()), nullptr);
    QVERIFY(config);
    QCOMPARE(config->youStart, youStart);
    QCOMPARE(config->ranked, ranked);
    QCOMPARE(config->opponentName, name);
    QCOMPARE(config->opponentPublicId, publicId);
  }

  // In each row exactly one member is bad. yourPlayer must be the whole number 1 or 2. rounds must
  // be a positive number of reasonable size, so both 0 and 1e12 are refused. secondsPerMove must
  // not be negative. opponent must be an object.
  void wrongTypesRejected_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("member");
    QTest::newRow("yourPlayer as text") << R"({"yourPlayer":"2"})"
                                        << "yourPlayer";
    QTest::newRow("yourPlayer as boolean") << R"({"yourPlayer":true})"
                                           << "yourPlayer";
    QTest::newRow("yourPlayer fractional") << R"({"yourPlayer":1.5})"
                                           << "yourPlayer";
    QTest::newRow("yourPlayer 3") << R"({"yourPlayer":3})"
                                  << "yourPlayer";
    QTest::newRow("yourPlayer 0") << R"({"yourPlayer":0})"
                                  << "yourPlayer";
    QTest::newRow("rounds as text") << R"({"rounds":"3"})"
                                    << "rounds";
    QTest::newRow("rounds as list") << R"({"rounds":[3]})"
                                    << "rounds";
    QTest::newRow("rounds zero") << R"({"rounds":0})"
                                 << "rounds";
    QTest::newRow("rounds huge") << R"({"rounds":1e12})"
                                 << "rounds";
    QTest::newRow("secondsPerMove as text") << R"({"secondsPerMove":"15"})"
                                            << "secondsPerMove";
    QTest::newRow("secondsPerMove negative") << R"({"secondsPerMove":-1})"
                                             << "secondsPerMove";
    QTest::newRow("opponent as text") << R"({"opponent":"سالم"})"
                                      << "opponent";
    QTest::newRow("opponent as list") << R"({"opponent":[]})"
                                      << "opponent";
  }
  void wrongTypesRejected() {
    QFETCH(QString, message);
    QFETCH(QString, member);
    QString error;
    // The error must quote the failing member's name in double quotes; for example, the rounds
    // rows need the text "rounds" in quotes somewhere in the message.
    QVERIFY(!GameConfig::fromMatchFound(json(message.toUtf8().constData()), kConnection, &error));
    QVERIFY2(error.contains(QLatin1Char('"') + member + QLatin1Char('"')), qPrintable(error));
  }
};

QTEST_GUILESS_MAIN(TstGameConfig)
#include "tst_game_config.moc"
