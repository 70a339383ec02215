// The strength chooser inside the app shell: its tiles, and the game each one opens in its place.

#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app.h"
#include "elements/desert_scaffold.h"
#include "navigator.h"
#include "screens/game/ai_level_screen.h"
#include "screens/game/game_controls.h"
#include "screens/game/game_screen.h"
#include "services/identity_service.h"
#include "theme.h"

Q_DECLARE_METATYPE(AiLevel)

class TstAiLevelScreen : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  QWidget* _home = nullptr;

  std::unique_ptr<TazraApp> makeApp(QSize size) {
    auto app = std::make_unique<TazraApp>([this] {
      _home = new QWidget;
      _home->setObjectName(QStringLiteral("home"));
      return _home;
    });
    app->resize(size);
    app->show();
    QCoreApplication::processEvents();
    return app;
  }

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    // The game screens opened here use the process-wide services: keep them off the player's settings.
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("prefs.ini"))));
    // Painted as in the program: its fonts, theme and right-to-left direction for the whole process.
    TazraApp::applyToApplication();
  }

  void tilesOpenTheGameInTheChoosersPlace_data() {
    QTest::addColumn<AiLevel>("level");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("icon");
    QTest::newRow("easy") << AiLevel::easy << QStringLiteral("عادي") << QStringLiteral("مناسب للمبتدئين")
                          << QStringLiteral("sentiment_satisfied_alt");
    QTest::newRow("medium") << AiLevel::medium << QStringLiteral("متوسط") << QStringLiteral("يتطلّب تركيزاً")
                            << QStringLiteral("bolt");
    QTest::newRow("hard") << AiLevel::hard << QStringLiteral("قوي") << QStringLiteral("خصم عنيد يفكّر بعمق")
                          << QStringLiteral("local_fire_department");
  }
  void tilesOpenTheGameInTheChoosersPlace() {
    QFETCH(AiLevel, level);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, icon);
    auto app = makeApp({480, 820});
    Navigator* nav = app->navigator();
    AiLevelScreen* chooser = openAiLevelScreen(_home);
    QVERIFY(chooser);
    QCOMPARE(nav->depth(), 2);
    AiLevelTile* tile = chooser->tile(level);
    QVERIFY(tile);
    QCOMPARE(tile->title(), title);
    QCOMPARE(tile->subtitle(), subtitle);
    QCOMPARE(tile->iconName(), icon);
    QVERIFY(!materialIcon(icon).isEmpty());

    QPointer<AiLevelScreen> guard(chooser);
    QSignalSpy chosen(chooser, &AiLevelScreen::levelChosen);
    QTest::mouseClick(tile, Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    auto* game = qobject_cast<GameScreen*>(nav->current());
    QVERIFY(game);
    QCOMPARE(nav->depth(), 2);  // the chooser was replaced, not covered
    QCOMPARE(game->config(), GameConfig::vsComputer(level));
    QCOMPARE(game->config().mode, GameMode::humanVsComputer);
    QCOMPARE(game->config().aiLevel, level);
    QCOMPARE(game->config().yourPlayer, 1);
    QCOMPARE(game->controller().state.currentPlayer, 1);
    QVERIFY(!game->inputLocked());
    QTRY_VERIFY(guard.isNull());

    // Leaving the game goes straight back to the home screen.
    QTest::mouseClick(game->backButton(), Qt::LeftButton);
    QCOMPARE(nav->depth(), 1);
    QCOMPARE(nav->current(), _home);
  }

  void backButtonReturnsHome() {
    auto app = makeApp({480, 820});
    AiLevelScreen* chooser = openAiLevelScreen(_home);
    auto* frame = chooser->findChild<DesertScaffold*>();
    QVERIFY(frame);
    QCOMPARE(frame->currentSection(), -1);
    frame->goBack();
    QCOMPARE(app->navigator()->depth(), 1);
  }

  // The content is at most 420 wide on a wide window, and scrolls when the window is short.
  void contentIsNarrowAndScrolls() {
    auto wide = makeApp({1280, 720});
    AiLevelScreen* chooser = openAiLevelScreen(_home);
    QCoreApplication::processEvents();
    QVERIFY(chooser->content()->width() <= AiLevelScreen::kMaxContentWidth);
    QVERIFY(chooser->content()->width() >= 300);

    auto shortApp = makeApp({480, 300});
    AiLevelScreen* squeezed = openAiLevelScreen(_home);
    QCoreApplication::processEvents();
    auto* scroll = squeezed->findChild<QScrollArea*>(QStringLiteral("levelScroll"));
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    // Scrolled to the end, the last tile can be reached.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    AiLevelTile* hard = squeezed->tile(AiLevel::hard);
    const QPoint bottom = hard->mapTo(scroll->viewport(), QPoint(0, hard->height() - 9));
    QVERIFY(bottom.y() <= scroll->viewport()->height());
  }
};

QTEST_MAIN(TstAiLevelScreen)
#include "tst_ai_level_screen.moc"
