// The app shell: the desktop-layout test, the phone-width column wrapper, direction and typeface, the
// notice area and the navigator.

#include <QFontInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "app.h"
#include "error_view.h"
#include "messenger.h"
#include "navigator.h"

// Each case builds its own shell, shown at a fixed window size; the unique_ptr deletes it when the
// case ends.
class TstAppShell : public QObject {
  Q_OBJECT

  // An app whose first screen is a plain page, shown offscreen at a window size.
  static std::unique_ptr<TazraApp> makeApp(QSize size, QWidget** home = nullptr) {
    // The shell calls this factory for its first screen; the page is reported through home when
    // the caller asks for it.
    auto app = std::make_unique<TazraApp>([home] {
      auto* page = new QLabel(QStringLiteral("الرئيسية"));
      page->setObjectName(QStringLiteral("home"));
      if (home) *home = page;
      return page;
    });
    app->resize(size);
    app->show();
    return app;
  }

 private slots:
  // The rows bracket the rule: width 899 fails at any height, 900x782 passes while 900x783, one
  // pixel taller, does not, and 1000x900 is wide enough but too square.
  void desktopLayout_data() {
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<bool>("desktop");
    QTest::newRow("1200x1000 wide enough") << QSizeF(1200, 1000) << true;
    QTest::newRow("1000x900 too square") << QSizeF(1000, 900) << false;
    QTest::newRow("900x782 at the ratio") << QSizeF(900, 782) << true;
    QTest::newRow("900x783 just past the ratio") << QSizeF(900, 783) << false;
    QTest::newRow("899x400 too narrow") << QSizeF(899, 400) << false;
    QTest::newRow("1280x720 host window") << QSizeF(1280, 720) << true;
    QTest::newRow("390x844 phone") << QSizeF(390, 844) << false;
  }
  void desktopLayout() {
    QFETCH(QSizeF, window);
    QFETCH(bool, desktop);
    QCOMPARE(isDesktopLayout(window), desktop);
  }

  // Up to 680 wide the content fills the window; wider, a 640 column is centred, so 681 gives a
  // left edge of 20 (41 spare, halved and truncated) and 1000 gives 180; a desktop-sized window
  // fills again.
  void wrapper_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("content");
    QTest::addColumn<bool>("desktop");
    QTest::newRow("680x900 fills") << QSize(680, 900) << QRect(0, 0, 680, 900) << false;
    QTest::newRow("681x900 column") << QSize(681, 900) << QRect(20, 0, 640, 900) << false;
    QTest::newRow("1000x900 column") << QSize(1000, 900) << QRect(180, 0, 640, 900) << false;
    QTest::newRow("1200x1000 desktop fills") << QSize(1200, 1000) << QRect(0, 0, 1200, 1000) << true;
    QTest::newRow("360x640 phone fills") << QSize(360, 640) << QRect(0, 0, 360, 640) << false;
  }
  void wrapper() {
    QFETCH(QSize, window);
    QFETCH(QRect, content);
    QFETCH(bool, desktop);
    // The rectangle is checked as a pure function of the window size before the real shell is
    // built.
    QCOMPARE(TazraApp::contentRect(window), content);

    // The real shell: the screen sits in that rectangle and is told the column's size.
    QWidget* home = nullptr;
    auto app = makeApp(window, &home);
    QVERIFY(home);
    QCOMPARE(app->contentHost()->geometry(), content);
    // The screen is told the column's size, not the window's, and judges desktop layout from that.
    QCOMPARE(mediaSizeOf(home), content.size());
    QCOMPARE(isDesktopLayout(home), desktop);
    // Retried because the screen may take its new size only after pending layout events run.
    QTRY_COMPARE(home->size(), content.size());
  }

  // Going from a desktop size to a narrower one moves the host into the centred column at once and
  // turns the screen's desktop flag off.
  void wrapperFollowsResize() {
    QWidget* home = nullptr;
    auto app = makeApp({1200, 1000}, &home);
    QVERIFY(isDesktopLayout(home));
    app->resize(1000, 900);
    QCOMPARE(app->contentHost()->geometry(), QRect(180, 0, 640, 900));
    QVERIFY(!isDesktopLayout(home));
  }

  // Direction, Arabic locale and the Cairo face apply to the whole process and reach the first
  // screen; the window title is checked as well.
  void rightToLeftArabicCairo() {
    QWidget* home = nullptr;
    auto app = makeApp({800, 600}, &home);
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QCOMPARE(home->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(home->locale().language(), QLocale::Arabic);
    QCOMPARE(QFontInfo(home->font()).family(), QStringLiteral("Cairo"));
    QCOMPARE(app->windowTitle(), QStringLiteral("تازرا"));
  }

  // The second notice replaces the first; the 3 second wait can only succeed if the second's 600
  // ms limit, not the first's 60 s, decides.
  void noticeReplacesAndExpires() {
    auto app = makeApp({681, 900});
    Messenger* m = rootMessengerKey().currentState();
    QCOMPARE(m, app->messenger());
    m->showNotice(QStringLiteral("الأولى"), 60000);
    m->showNotice(QStringLiteral("الثانية"), 600);
    QVERIFY(m->isShowing());
    QCOMPARE(m->currentText(), QStringLiteral("الثانية"));
    // Inside the column, at its bottom, above the screens.
    const QRect host = app->contentHost()->rect();
    QVERIFY(host.contains(m->geometry()));
    QVERIFY(m->geometry().bottom() > host.height() - 40);
    QTRY_VERIFY_WITH_TIMEOUT(!m->isShowing(), 3000);
  }

  // A notice with an action keeps it until used: a tap on its label runs it once, a tap elsewhere or a
  // newer notice drops it unrun.
  void noticeWithAnAction() {
    auto app = makeApp({900, 600});
    Messenger* m = app->messenger();
    int runs = 0;
    m->showActionNotice(QStringLiteral("مريم يلعب الآن"), QStringLiteral("شاهد"), [&] { ++runs; });
    QCOMPARE(m->currentActionLabel(), QStringLiteral("شاهد"));
    // The label stands at the end of the line: the left edge, right to left.
    QTest::mouseClick(m, Qt::LeftButton, {}, QPoint(16, m->height() / 2));
    QCOMPARE(runs, 1);
    QVERIFY(!m->isShowing());

    m->showActionNotice(QStringLiteral("مريم يلعب الآن"), QStringLiteral("شاهد"), [&] { ++runs; });
    // A tap near the right edge, away from the label, drops the notice without running the action.
    QTest::mouseClick(m, Qt::LeftButton, {}, QPoint(m->width() - 20, m->height() / 2));
    QVERIFY(!m->isShowing());
    // Once dropped, the action cannot be run afterwards either.
    QVERIFY(!m->triggerAction());

    m->showActionNotice(QStringLiteral("مريم يلعب الآن"), QStringLiteral("شاهد"), [&] { ++runs; });
    // A newer plain notice drops the pending action unrun, so runs stays 1.
    m->showNotice(QStringLiteral("نُسخ"));
    QCOMPARE(m->currentActionLabel(), QString());
    QVERIFY(!m->triggerAction());
    QCOMPARE(runs, 1);
  }

  // The app lives only inside the inner block, so after it is destroyed the key finds no
  // messenger.
  void messengerKeyForgetsDeletedApp() {
    { auto app = makeApp({400, 400}); }
    QCOMPARE(rootMessengerKey().currentState(), nullptr);
  }

  void navigatorRoutes() {
    QWidget* home = nullptr;
    auto app = makeApp({400, 700}, &home);
    Navigator* nav = Navigator::of(home);
    QCOMPARE(nav, app->navigator());
    // Pop at the first screen refuses and keeps depth 1.
    QVERIFY(!nav->pop());
    QCOMPARE(nav->depth(), 1);

    auto* a = new QLabel(QStringLiteral("أ"));
    auto* b = new QLabel(QStringLiteral("ب"));
    nav->push(a);
    nav->push(b);
    QCOMPARE(nav->depth(), 3);
    QCOMPARE(nav->current(), b);
    QVERIFY(nav->pop());
    QCOMPARE(nav->current(), a);
    auto* c = new QLabel(QStringLiteral("ج"));
    // Replace swaps the top screen, so the depth stays 2.
    nav->replace(c);
    QCOMPARE(nav->depth(), 2);
    QCOMPARE(nav->current(), c);
    QPointer<QWidget> gone(c);
    nav->popToFirst();
    QCOMPARE(nav->depth(), 1);
    QCOMPARE(nav->current(), home);
    // Removed screens are deleted later, not during popToFirst, hence the retry.
    QTRY_VERIFY(gone.isNull());
  }

  void failingScreenShowsErrorView() {
    auto app = makeApp({400, 700});
    installErrorView();
    // The factory throws; with the error view installed, the navigator shows an ErrorView whose
    // details begin with the exception's message.
    app->navigator()->push([]() -> QWidget* { throw std::runtime_error("broken screen"); });
    auto* view = qobject_cast<ErrorView*>(app->navigator()->current());
    QVERIFY(view);
    QVERIFY(view->details().startsWith(QStringLiteral("broken screen\n")));
    // The rest of the window keeps working.
    QVERIFY(app->navigator()->pop());
  }
};

QTEST_MAIN(TstAppShell)
#include "tst_app_shell.moc"
