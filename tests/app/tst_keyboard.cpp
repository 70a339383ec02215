// The keyboard on the real widgets: Escape closes the top dialog or panel or goes back one screen, Enter
// presses a dialog's default (or focused) button, Tab walks the controls in reading order without leaving
// a dialog, and the focused control shows a mark that reads on dark and on gold.

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "app.h"
#include "elements/custom_bottom_bar.h"
#include "elements/desert_scaffold.h"
#include "elements/desktop_rail.h"
#include "elements/gold_button.h"
#include "elements/golden_frame.h"
#include "elements/kit_paint.h"
#include "elements/wilaya_picker.h"
#include "home_test_support.h"
#include "models/wilaya.h"
#include "navigator.h"
#include "screens/auth/outlined_button.h"
#include "screens/game/ai_level_screen.h"
#include "screens/game/end_dialog.h"
#include "screens/game/game_controls.h"
#include "screens/game/game_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/play_tile.h"
#include "screens/notifications/notifications_popup.h"
#include "screens/settings/gold_switch.h"
#include "screens/update/update_dialog.h"
#include "services/notifications_state.h"
#include "theme.h"

namespace {

const QSize kDesktop(1280, 800);

// The key as the window delivers it: to the widget holding the keyboard, else to the window.
void press(QWidget* window, int key, Qt::KeyboardModifiers mods = {}) {
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != window) target = window;
  QTest::keyClick(target, Qt::Key(key), mods);
}

// A plain host filled with one colour, as the surface a control sits on.
std::unique_ptr<QWidget> surface(QRgb colour) {
  auto host = std::make_unique<QWidget>();
  host->setLayoutDirection(Qt::RightToLeft);
  host->setAutoFillBackground(true);
  QPalette pal = host->palette();
  pal.setColor(QPalette::Window, argb(colour));
  host->setPalette(pal);
  host->resize(560, 420);
  return host;
}

int luminance(QRgb c) {
  return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
}

// Pixels whose brightness the focus changed clearly.
int markPixels(const QImage& before, const QImage& after) {
  int n = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x)
      if (std::abs(luminance(before.pixel(x, y)) - luminance(after.pixel(x, y))) >= 60) ++n;
  return n;
}

}  // namespace

class TstKeyboard : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  int _stores = 0;
  std::unique_ptr<AppSession> _session;
  HomeScreen* _home = nullptr;

  std::unique_ptr<TazraApp> makeApp(QSize size) {
    const PreferenceStore store =
        PreferenceStore::file(_dir.filePath(QStringLiteral("prefs%1.ini").arg(++_stores)));
    store.write({{QStringLiteral("tazra_entered"), QVariant(true)},
                 {QStringLiteral("tazra_player_name"), QVariant(QStringLiteral("سالم"))},
                 {QStringLiteral("tazra_player_gender"), QVariant(QStringLiteral("male"))}});
    _session = offlineSession(store);
    bool started = false;
    _session->start([&] { started = true; });
    if (!QTest::qWaitFor([&] { return started; }, 10000)) return nullptr;
    auto app = std::make_unique<TazraApp>([this] {
      _home = new HomeScreen(_session.get());
      return _home;
    });
    app->resize(size);
    app->show();
    if (!QTest::qWaitForWindowActive(app.get())) return nullptr;
    QCoreApplication::processEvents();
    return app;
  }

  // The widget of `kind`, made on `parent`, and how many times it was pressed so far.
  static QWidget* control(const QString& kind, QWidget* parent, int* presses) {
    QWidget* w = nullptr;
    auto count = [presses] { ++*presses; };
    if (kind == "gold button") {
      w = new GoldButton(QStringLiteral("لاعبان على جهاز"), QStringLiteral("people"), count, 60, parent);
      w->resize(380, 60 + 2 * GoldButton::kBleed);
    } else if (kind == "play tile") {
      auto* t = new PlayTile(QStringLiteral("اللعب أونلاين"), QStringLiteral("العب"), "public", 0, parent);
      t->finishAppearance();
      QObject::connect(t, &QAbstractButton::clicked, count);
      w = t;
    } else if (kind == "switch") {
      auto* s = new GoldSwitch(parent);
      s->resize(s->sizeHint());
      QObject::connect(s, &QAbstractButton::clicked, count);
      w = s;
    } else if (kind == "outlined button") {
      auto* b = new OutlinedButton(QStringLiteral("الدخول كضيف"), QStringLiteral("person"), parent);
      b->resize(b->sizeHint());
      QObject::connect(b, &QAbstractButton::clicked, count);
      w = b;
    } else if (kind == "control tile") {
      auto* t = new ControlTile(QStringLiteral("volume_up"), QStringLiteral("الصوت"), parent);
      t->resize(t->sizeHint());
      QObject::connect(t, &QAbstractButton::clicked, count);
      w = t;
    } else if (kind == "bar icon") {
      auto* b = new BarIconButton(QStringLiteral("refresh"), QStringLiteral("إعادة"), parent);
      b->resize(b->sizeHint());
      QObject::connect(b, &QAbstractButton::clicked, count);
      w = b;
    } else if (kind == "level tile") {
      auto* t = new AiLevelTile(AiLevel::medium, parent);
      t->resize(420, 84);
      QObject::connect(t, &QAbstractButton::clicked, count);
      w = t;
    } else if (kind == "tappable frame") {
      auto* f = new GoldenFrame(new QWidget, GoldenFrameStyle{}, parent);
      f->setTapAction(count);
      f->resize(300, 90);
      w = f;
    } else if (kind == "dialog button" || kind == "dialog outline button") {
      auto* b = new QPushButton(QStringLiteral("لاحقاً"), parent);
      b->setStyleSheet(dialogButtonStyle(kind == "dialog button"));
      b->setFont(cairoFont(15, 700));
      b->resize(150, 44);
      QObject::connect(b, &QAbstractButton::clicked, count);
      w = b;
    } else if (kind == "side rail") {
      auto* rail = new DesktopRail(2, parent);
      rail->resize(DesktopRail::kWidth, 420);
      QObject::connect(rail, &DesktopRail::tapped, count);
      w = rail;
    } else if (kind == "bottom bar") {
      auto* bar = new CustomBottomBar(2, parent);
      bar->resize(520, bar->sizeHint().height());
      QObject::connect(bar, &CustomBottomBar::tapped, count);
      w = bar;
    }
    if (w) w->move(12, 12);
    return w;
  }

  static QStringList controlKinds() {
    return {"gold button", "play tile",  "switch",         "outlined button", "control tile",
            "bar icon",    "level tile", "tappable frame", "dialog button",   "dialog outline button",
            "side rail",   "bottom bar"};
  }

 private slots:
  void initTestCase() {
    QVERIFY(_dir.isValid());
    PreferenceStore::setShared(PreferenceStore::file(_dir.filePath(QStringLiteral("shared.ini"))));
    registerTazraFonts();
    TazraApp::applyToApplication();
  }
  void cleanup() {
    _home = nullptr;
    _session.reset();
  }

  // Escape from every place a player can be in the shell: one step back each time, never past home.
  void escapeClosesTheTopOrGoesBack_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("depthAfter");
    QTest::newRow("home: nothing happens") << "home" << 1;
    QTest::newRow("a screen pushed on home: back to home") << "scaffold" << 1;
    QTest::newRow("the game: left as by its back button") << "game" << 1;
    QTest::newRow("the game's end dialog: its menu button") << "end dialog" << 1;
    QTest::newRow("the update offer on home: closed, home stays") << "update" << 1;
    QTest::newRow("the inbox over a pushed screen: closed, the screen stays") << "inbox" << 2;
  }
  void escapeClosesTheTopOrGoesBack() {
    QFETCH(QString, place);
    QFETCH(int, depthAfter);
    auto app = makeApp(kDesktop);
    QVERIFY(app);
    Navigator* nav = app->navigator();
    QPointer<QWidget> top;
    std::unique_ptr<QSignalSpy> left;
    if (place == "scaffold" || place == "inbox") {
      nav->push(new DesertScaffold(QStringLiteral("حول اللعبة"), new QWidget));
    } else if (place == "game" || place == "end dialog") {
      GameScreen* game = openGameScreen(_home, GameConfig::twoPlayers());
      QVERIFY(game);
      left = std::make_unique<QSignalSpy>(game, &GameScreen::left);
      if (place == "end dialog") {
        // Player 1 has nothing left: the game is over at once.
        GameState over;
        over.currentPlayer = 1;
        over.cells[squareOf(3, 4)] = 2;
        game->setPosition(over);
        QTRY_VERIFY(game->endDialog() && game->endDialog()->isVisible());
        top = game->endDialog();
      }
    } else if (place == "update") {
      UpdateInfo info;
      info.version = QStringLiteral("2.0.0");
      top = new UpdateDialog(info, _home);
    }
    NotificationsState inbox;
    if (place == "inbox") {
      top = showNotificationsPopup(nav->current(), true, &inbox, &_session->online());
      QVERIFY(top);
    }
    QCoreApplication::processEvents();
    const int depthBefore = nav->depth();
    QWidget* screenBefore = nav->current();

    press(app.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(nav->depth(), depthAfter);
    if (top) QTRY_VERIFY(!top || !top->isVisible());
    if (left) QCOMPARE(left->size(), 1);
    if (top && place != "end dialog") QCOMPARE(nav->current(), screenBefore);
    if (depthBefore == 1) QCOMPARE(nav->current(), _home);

    // Once more: one more step back, and on home still nothing.
    const int depthNow = nav->depth();
    press(app.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(nav->depth(), std::max(1, depthNow - 1));
    QVERIFY(nav->current());
    QVERIFY(nav->current()->isVisible());
  }

  // A dialog that must be answered keeps its screen beneath: Escape does nothing at all.
  void escapeLeavesAMustAnswerDialogOpen() {
    auto app = makeApp(kDesktop);
    QVERIFY(app);
    Navigator* nav = app->navigator();
    nav->push(new DesertScaffold(QStringLiteral("حول اللعبة"), new QWidget));
    EndDialog* dialog = new EndDialog(QStringLiteral("انتهت"), QStringLiteral("نص"), false, nav->current());
    dialog->setCancelButton(nullptr);
    QSignalSpy menu(dialog, &EndDialog::menuChosen);
    press(app.get(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(dialog->isVisible());
    QCOMPARE(menu.size(), 0);
    QCOMPARE(nav->depth(), 2);
  }

  // Enter presses the default button when the dialog opens, and the focused one after Tab.
  void enterPressesTheDefaultOrFocusedButton_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("pressed");
    QTest::newRow("end of a local game") << "local end" << 0 << "endNewGame";
    QTest::newRow("end of a local game, after Tab") << "local end" << 1 << "endMenu";
    QTest::newRow("end of an online game") << "online end" << 0 << "endMenu";
    QTest::newRow("update offer") << "update" << 0 << "updateNow";
    QTest::newRow("update offer, after Shift+Tab") << "update" << -1 << "updateLater";
  }
  void enterPressesTheDefaultOrFocusedButton() {
    QFETCH(QString, dialog);
    QFETCH(int, tabs);
    QFETCH(QString, pressed);
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(700, 500);
    auto* beneath = new QPushButton(QStringLiteral("تحت"), &window);
    beneath->move(10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    beneath->setFocus();
    QWidget* d = nullptr;
    if (dialog == "update") {
      UpdateInfo info;
      info.url = QStringLiteral("https://127.0.0.1:1/tazra-setup.exe");
      d = new UpdateDialog(info, &window);
    } else {
      d = new EndDialog(QStringLiteral("🏆 فاز العيدان"), QStringLiteral("نص"), dialog == "local end",
                        &window);
    }
    QCoreApplication::processEvents();
    QMap<QString, int> clicks;
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
      connect(b, &QAbstractButton::clicked, this, [&clicks, b] { ++clicks[b->objectName()]; });
    QSignalSpy beneathClicks(beneath, &QAbstractButton::clicked);
    for (int i = 0; i < std::abs(tabs); ++i)
      press(&window, Qt::Key_Tab, tabs < 0 ? Qt::ShiftModifier : Qt::NoModifier);
    press(&window, Qt::Key_Return);
    QCOMPARE(clicks.value(pressed), 1);
    int total = 0;
    for (int n : clicks) total += n;
    QCOMPARE(total, 1);
    QCOMPARE(beneathClicks.size(), 0);
  }

  // Tab and Shift+Tab go round a dialog's buttons from the right, never to the screen beneath.
  void tabStaysInsideADialogInReadingOrder() {
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(700, 500);
    auto* beneath = new QPushButton(QStringLiteral("تحت"), &window);
    beneath->move(10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* dialog = new EndDialog(QStringLiteral("تعادل"), QStringLiteral("نص"), true, &window);
    QCoreApplication::processEvents();
    QPushButton* menu = dialog->menuButton();
    QPushButton* again = dialog->newGameButton();
    QVERIFY(menu->geometry().center().x() > again->geometry().center().x());  // "القائمة" leads
    QCOMPARE(QApplication::focusWidget(), again);
    QList<QWidget*> seen;
    for (int i = 0; i < 4; ++i) {
      press(&window, Qt::Key_Tab);
      seen.append(QApplication::focusWidget());
    }
    QCOMPARE(seen, (QList<QWidget*>{menu, again, menu, again}));
    press(&window, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), menu);
    // Closed, the dialog gives the keyboard back to where it was.
    dialog->hide();
    QVERIFY(QApplication::focusWidget() == &window || QApplication::focusWidget() == beneath ||
            !QApplication::focusWidget() || !dialog->isAncestorOf(QApplication::focusWidget()));
  }

  // On the desktop home screen Tab starts at the side rail (at the right) and steps its sections, then
  // the player's card, the games' history, the bell and the menu, then the tiles row by row from the right;
  // it goes round and never reaches a screen beneath.
  void tabWalksHomeInReadingOrder() {
    auto app = makeApp(kDesktop);
    QVERIFY(app);
    for (PlayTile* t : _home->findChildren<PlayTile*>()) t->finishAppearance();
    QCoreApplication::processEvents();
    auto* rail = _home->findChild<DesktopRail*>(QStringLiteral("homeNav"));
    QVERIFY(rail);
    QList<QString> stops;
    QList<QWidget*> widgets;
    for (int i = 0; i < 40; ++i) {
      press(app.get(), Qt::Key_Tab);
      QWidget* f = QApplication::focusWidget();
      QVERIFY(f);
      QVERIFY2(f->isVisible() && _home->isAncestorOf(f), qPrintable(f->objectName()));
      widgets.append(f);
      stops.append(f == rail ? QStringLiteral("rail%1").arg(rail->focusedItem()) : f->objectName());
    }
    const int first = int(stops.indexOf(QStringLiteral("rail0")));
    QVERIFY2(first >= 0, qPrintable(stops.join(' ')));
    const QStringList expected{"rail0",      "rail1",       "rail2",    "rail3",          "rail4",
                               "playerCard", "homeHistory", "homeBell", "homeMenuButton", "tile0"};
    QCOMPARE(stops.mid(first, expected.size()), expected);
    // The tiles: the top row from the right (online, then two players), then the lower row.
    const auto at = [&](const QString& n) { return stops.indexOf(n, first); };
    QVERIFY2(at("tile0") < at("tile2") && at("tile2") < at("tile1") && at("tile1") < at("tile3"),
             qPrintable(stops.join(' ')));
    // Round again to the rail's first section.
    QVERIFY(stops.indexOf(QStringLiteral("rail0"), first + 1) > first);

    // Behind a pushed screen the home screen takes no Tab.
    app->navigator()->push(new DesertScaffold(QStringLiteral("حول اللعبة"), new QWidget));
    QCoreApplication::processEvents();
    for (int i = 0; i < 12; ++i) {
      press(app.get(), Qt::Key_Tab);
      QVERIFY(!_home->isAncestorOf(QApplication::focusWidget()));
    }
  }

  // Space, Enter and Return press every drawn control the keyboard is on.
  void keysPressTheFocusedControl_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    for (const QString& kind : controlKinds()) {
      if (kind.startsWith("dialog")) continue;  // a dialog's keys are the dialog's
      QTest::newRow(qPrintable(kind + ": space")) << kind << int(Qt::Key_Space);
      QTest::newRow(qPrintable(kind + ": return")) << kind << int(Qt::Key_Return);
      QTest::newRow(qPrintable(kind + ": keypad enter")) << kind << int(Qt::Key_Enter);
    }
  }
  void keysPressTheFocusedControl() {
    QFETCH(QString, kind);
    QFETCH(int, key);
    auto host = surface(TazraPalette::night);
    int presses = 0;
    QWidget* w = control(kind, host.get(), &presses);
    QVERIFY(w);
    host->show();
    QVERIFY(QTest::qWaitForWindowActive(host.get()));
    QVERIFY(w->focusPolicy() & Qt::TabFocus);
    w->setFocus(Qt::TabFocusReason);
    QVERIFY(w->hasFocus());
    QTest::keyClick(w, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTRY_COMPARE(presses, 1);
  }

  // The focused control shows a clear ring, on the night page and on gold.
  void focusMarkReadsOnDarkAndGold_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<uint>("background");
    for (const QString& kind : controlKinds()) {
      QTest::newRow(qPrintable(kind + " on night")) << kind << uint(TazraPalette::night);
      QTest::newRow(qPrintable(kind + " on gold")) << kind << uint(TazraPalette::gold);
    }
  }
  void focusMarkReadsOnDarkAndGold() {
    QFETCH(QString, kind);
    QFETCH(uint, background);
    auto host = surface(background);
    int presses = 0;
    QWidget* w = control(kind, host.get(), &presses);
    QVERIFY(w);
    // Something else holds the keyboard first.
    auto* other = new QPushButton(QStringLiteral("x"), host.get());
    other->setGeometry(500, 380, 40, 30);
    host->show();
    QVERIFY(QTest::qWaitForWindowActive(host.get()));
    other->setFocus();
    QCoreApplication::processEvents();
    const QImage plain = host->grab(w->geometry()).toImage();
    w->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage marked = host->grab(w->geometry()).toImage();
    // About a line's worth of pixels all round the control (or its focused item) changed clearly.
    QRect ring = w->rect();
    if (auto* rail = qobject_cast<DesktopRail*>(w)) ring = rail->itemRect(0).toRect();
    if (auto* bar = qobject_cast<CustomBottomBar*>(w)) ring = bar->itemRect(0).toRect();
    const int changed = markPixels(plain, marked);
    QVERIFY2(changed >= ring.width() + ring.height(),
             qPrintable(QStringLiteral("%1 pixels changed, ring %2x%3")
                            .arg(changed)
                            .arg(ring.width())
                            .arg(ring.height())));
    // A click does not leave the mark on a drawn control (only the keyboard brings it).
    other->setFocus();
    if (!kind.startsWith("dialog") && kind != "tappable frame") {
      QTest::mouseClick(w, Qt::LeftButton, {}, ring.center());
      QVERIFY(!w->hasFocus());
    }
  }

  // The wilaya list opens on the ticked row; the arrows move along it and Enter chooses.
  void wilayaPickerByKeyboard_data() {
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("expectedRow");
    QTest::newRow("Enter on the ticked row") << 0 << 4;
    QTest::newRow("two rows down, then Enter") << 2 << 6;
  }
  void wilayaPickerByKeyboard() {
    QFETCH(int, downs);
    QFETCH(int, expectedRow);
    const QList<Wilaya>& table = wilayas();
    QWidget window;
    window.resize(600, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    WilayaPicker picker(table.at(4).code, &window);
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    QTRY_COMPARE(QApplication::focusWidget(), picker.rows().at(4));
    for (int i = 0; i < downs; ++i) press(&picker, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), picker.rows().at(expectedRow));
    press(&picker, Qt::Key_Return);
    QTRY_COMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.chosen(), std::optional<QString>(table.at(expectedRow).code));
  }
};

QTEST_MAIN(TstKeyboard)
#include "tst_keyboard.moc"
