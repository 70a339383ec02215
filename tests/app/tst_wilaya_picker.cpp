/*
 * Tests WilayaPicker, a dialog that lists wilayas() as rows in order. It marks only the row whose
 * code equals the current value, with an exact, case-sensitive match. A click on a row accepts the
 * dialog with that row's code. Escape, or a click outside the card, rejects it with no choice.
 * showWilayaPicker wraps this as a blocking call that returns the choice. Every picker is parented
 * to one window that is shown once for all tests.
 */
#include <QAbstractButton>
#include <QTimer>
#include <QtTest>

#include "elements/wilaya_picker.h"
#include "models/wilaya.h"
#include "theme.h"

using OptText = std::optional<QString>;
// Registered for data columns; an empty optional means no current wilaya.
Q_DECLARE_METATYPE(OptText)

class TstWilayaPicker : public QObject {
  Q_OBJECT

  QWidget _window;

 private slots:
  void initTestCase() {
    registerTazraFonts();
    _window.resize(480, 800);
    _window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&_window));
  }

  void marksTheCurrentRowOnly_data() {
    QTest::addColumn<OptText>("current");
    QTest::addColumn<int>("marked");
    // The expected indexes rest on the order of wilayas(); "TRZ" shows the code match is
    // case-sensitive.
    QTest::newRow("trz is the seventh") << OptText("trz") << 6;
    QTest::newRow("first") << OptText("nkc") << 0;
    QTest::newRow("capitals match nothing") << OptText("TRZ") << -1;
    QTest::newRow("none") << OptText() << -1;
  }
  void marksTheCurrentRowOnly() {
    QFETCH(OptText, current);
    QFETCH(int, marked);
    WilayaPicker picker(current, &_window);
    QCOMPARE(picker.rows().size(), wilayas().size());
    for (int i = 0; i < picker.rows().size(); ++i) {
      QCOMPARE(picker.rows()[i]->text(), wilayas()[i].name);
      QCOMPARE(picker.isMarked(i), i == marked);
    }
  }

  void tappingARowChoosesIt_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("first") << 0;
    // Index 12 is taken as the last row.
    QTest::newRow("last") << 12;
  }
  void tappingARowChoosesIt() {
    QFETCH(int, row);
    WilayaPicker picker(OptText("trz"), &_window);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QAbstractButton* button = picker.rows()[row];
    // Polished so its style-dependent size is set before the click lands at its center.
    button->ensurePolished();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.chosen(), OptText(wilayas()[row].code));
  }

  void dismissingGivesNone_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("tap outside the card") << false;
    QTest::newRow("back action") << true;
  }
  void dismissingGivesNone() {
    QFETCH(bool, escape);
    WilayaPicker picker(OptText("adr"), &_window);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    // The card is limited in height and starts below the top, so a click at y = 4 above it is
    // outside the card.
    QVERIFY(picker.cardRect().height() <= WilayaPicker::kMaxHeight);
    QVERIFY(picker.cardRect().top() > 0);
    if (escape)
      QTest::keyClick(&picker, Qt::Key_Escape);
    else
      QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(picker.cardRect().center().x(), 4));
    QCOMPARE(picker.result(), int(QDialog::Rejected));
    QCOMPARE(picker.chosen(), OptText());
  }

  void showWilayaPickerWaitsForTheChoice() {
    // showWilayaPicker blocks in a modal loop, so the click is queued with a zero timer and runs
    // inside that loop against the active modal widget.
    QTimer::singleShot(0, this, [] {
      auto* picker = qobject_cast<WilayaPicker*>(QApplication::activeModalWidget());
      if (picker) picker->rows()[3]->click();
    });
    QCOMPARE(showWilayaPicker(&_window, OptText()), OptText("inc"));
    QTimer::singleShot(0, this, [] {
      if (QWidget* picker = QApplication::activeModalWidget()) QTest::keyClick(picker, Qt::Key_Escape);
    });
    // Dismissing gives no choice, even though "inc" was the current value.
    QCOMPARE(showWilayaPicker(&_window, OptText("inc")), OptText());
  }
};

QTEST_MAIN(TstWilayaPicker)
#include "tst_wilaya_picker.moc"
