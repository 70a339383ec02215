// The view that replaces a screen whose construction fails, and the head of the stack it shows.

#include <QImage>
#include <QTest>

#include "error_view.h"

namespace {
// The path counted as the app's own code in the stack-head rows.
const QString kOwn = QStringLiteral("/opt/tazra/data/app.so");

// One trace line per object, numbered from 0, as "#i fi() (object)".
QString frames(const QStringList& objects) {
  QStringList lines;
  for (int i = 0; i < objects.size(); ++i) lines << QStringLiteral("#%1 f%1() (%2)").arg(i).arg(objects[i]);
  return lines.join('\n');
}

// Kept out of line so that the throw happens in a frame of its own within this program.
[[noreturn]] __attribute__((noinline)) void failDeepInside() {
  throw TazraError("board file unreadable");
}
}  // namespace

class TstErrorView : public QObject {
  Q_OBJECT
 private slots:
  // Keeps up to four lines naming the own path, in order. With eight frames whose own lines are 1,
  // 3, 4, 6 and 7, it keeps 1, 3, 4 and 6. With no own line it keeps the first four lines, and a
  // blank trace gives an empty head.
  void stackHead_data() {
    const QString qt = QStringLiteral("/usr/lib/libQt6Widgets.so.6");
    const QString libc = QStringLiteral("/lib/libc.so.6");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QString>("head");
    QTest::newRow("no trace") << QString() << QString();
    QTest::newRow("blank trace") << QStringLiteral("  \n ") << QString();
    QTest::newRow("first four own lines, others skipped")
        << frames({qt, kOwn, qt, kOwn, kOwn, libc, kOwn, kOwn})
        << QStringList{QStringLiteral("#1 f1() (%1)").arg(kOwn), QStringLiteral("#3 f3() (%1)").arg(kOwn),
                       QStringLiteral("#4 f4() (%1)").arg(kOwn), QStringLiteral("#6 f6() (%1)").arg(kOwn)}
               .join('\n');
    QTest::newRow("fewer than four own lines")
        << frames({qt, kOwn, libc}) << QStringLiteral("#1 f1() (%1)").arg(kOwn);
    QTest::newRow("no own line: the first four")
        << frames({qt, libc, qt, libc, qt, libc}) << frames({qt, libc, qt, libc});
    QTest::newRow("short foreign trace") << frames({libc, qt}) << frames({libc, qt});
  }
  void stackHead() {
    QFETCH(QString, trace);
    QFETCH(QString, head);
    QCOMPARE(ErrorView::_stackHead(trace, kOwn), head);
  }

  void realTraceNamesOwnFrames() {
    installErrorView();
    // guardedBuild catches the throw and returns an ErrorView in place of the screen.
    QWidget* w = guardedBuild([]() -> QWidget* { failDeepInside(); });
    std::unique_ptr<QWidget> owned(w);
    auto* view = qobject_cast<ErrorView*>(w);
    QVERIFY(view);
    const QStringList lines = view->details().split('\n');
    QCOMPARE(lines.first(), QStringLiteral("board file unreadable"));
    // At most four stack lines, all from the app's own code (here: this test program).
    QVERIFY(lines.size() >= 2 && lines.size() <= 5);
    const QString own = appCodePath();
    QVERIFY(!own.isEmpty());
    for (int i = 1; i < lines.size(); ++i) QVERIFY2(lines[i].contains(own), qPrintable(lines[i]));
  }

  void anyFailureGivesTheErrorView_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("std exception") << 0 << QStringLiteral("bad json");
    QTest::newRow("non-standard throw") << 1 << QStringLiteral("unknown error");
    QTest::newRow("null screen") << 2 << QStringLiteral("the screen could not be built");
  }
  // kind picks a standard exception, a thrown int or a null screen; each must give an ErrorView
  // whose details start with its own message line.
  void anyFailureGivesTheErrorView() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    installErrorView();
    std::unique_ptr<QWidget> w(guardedBuild([kind]() -> QWidget* {
      if (kind == 0) throw std::invalid_argument("bad json");
      if (kind == 1) throw 42;
      return nullptr;
    }));
    auto* view = qobject_cast<ErrorView*>(w.get());
    QVERIFY(view);
    QVERIFY(view->details().startsWith(message + '\n'));
  }

  void paintsNightWithEmberIcon() {
    ErrorView view(QStringLiteral("x"), QString());
    view.resize(400, 300);
    QImage img(view.size(), QImage::Format_ARGB32);
    view.render(&img);
    // Checks a corner pixel against the background value, then scans every pixel for one exact
    // icon color.
    QCOMPARE(img.pixel(5, 5), 0xFF291813u);
    bool ember = false;
    for (int y = 0; y < img.height() && !ember; ++y)
      for (int x = 0; x < img.width() && !ember; ++x) ember = img.pixel(x, y) == 0xFFEBCB68u;
    QVERIFY(ember);
  }
};

QTEST_MAIN(TstErrorView)
#include "tst_error_view.moc"
