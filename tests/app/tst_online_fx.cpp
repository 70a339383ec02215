// The effects around an online game: the arc and landing of flying emoji, the gift burst, the oud gift's
// tiers, the chat sheet (sending, closing, the sides of its bubbles) and the reaction strip.
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "elements/kit_button.h"
#include "screens/game/online_fx/chat_sheet.h"
#include "screens/game/online_fx/flight_layer.h"
#include "screens/game/online_fx/gift_burst.h"
#include "screens/game/online_fx/reaction_bar.h"
#include "theme.h"

namespace {

constexpr double kEps = 1e-6;

bool near(double a, double b, double eps = kEps) {
  return std::abs(a - b) <= eps;
}

bool near(QPointF a, QPointF b, double eps = kEps) {
  return near(a.x(), b.x(), eps) && near(a.y(), b.y(), eps);
}

QString describe(QPointF p) {
  return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

// A clock the test moves by hand.
struct ManualClock {
  qint64 now = 0;
  std::function<qint64()> fn() {
    return [this] { return now; };
  }
};

// A shown host for overlays.
struct Host {
  QWidget widget;
  Host() {
    widget.resize(800, 600);
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
  }
};

void settle(QWidget* w) {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (w->layout()) w->layout()->activate();
  }
}

// Types the text key by key (QTest::keyClicks takes Latin-1 only).
void type(QWidget* w, const QString& text) {
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

ChatMsg theirs(const QString& text) {
  return {QStringLiteral("سالم"), text, false};
}
ChatMsg mine(const QString& text) {
  return {QStringLiteral("أنت"), text, true};
}

}  // namespace

class TstOnlineFx : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    registerTazraFonts();
    QApplication::setLayoutDirection(Qt::RightToLeft);
  }

  // ---- flying emoji ------------------------------------------------------------------------------------

  // From (0, 0) to (1000, 0): the arc's height and the position along the line read straight off.
  void flightFrames_data() {
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<bool>("landed");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<double>("ringDiameter");  // in sizes of the emoji
    QTest::addColumn<double>("ringOpacity");
    // e = easeInOutCubic(0.25) = 0.0625; lifted by 90 × (1 − 0.875²).
    QTest::newRow("start") << 0.0 << false << QPointF(0, 0) << 0.7 << 1.0 << 0.0 << 0.0;
    QTest::newRow("quarter of the travel")
        << 275.0 << false << QPointF(62.5, -21.09375) << 0.775 << 1.0 << 0.0 << 0.0;
    QTest::newRow("halfway: top of the arc")
        << 550.0 << false << QPointF(500, -90) << 1.3 << 1.0 << 0.0 << 0.0;
    QTest::newRow("landing") << 1100.0 << true << QPointF(1000, 0) << 1.0 << 1.0 << 1.0 << 0.7;
    QTest::newRow("ring halfway") << 1400.0 << true << QPointF(1000, 0) << 1.35 << 0.5 << 2.1 << 0.35;
    QTest::newRow("end") << 1700.0 << true << QPointF(1000, 0) << 1.0 << 0.0 << 3.2 << 0.0;
    QTest::newRow("after the end holds the end")
        << 5000.0 << true << QPointF(1000, 0) << 1.0 << 0.0 << 3.2 << 0.0;
  }
  void flightFrames() {
    QFETCH(double, elapsed);
    QFETCH(bool, landed);
    QFETCH(QPointF, centre);
    QFETCH(double, scale);
    QFETCH(double, opacity);
    QFETCH(double, ringDiameter);
    QFETCH(double, ringOpacity);
    const double size = 46;
    const FlightFrame f = flight::frameAt(QPointF(0, 0), QPointF(1000, 0), size, elapsed);
    QCOMPARE(f.landed, landed);
    QVERIFY2(near(f.centre, centre), qPrintable(describe(f.centre)));
    QVERIFY2(near(f.scale, scale), qPrintable(QString::number(f.scale)));
    QVERIFY2(near(f.opacity, opacity), qPrintable(QString::number(f.opacity)));
    QVERIFY2(near(f.ringDiameter, ringDiameter * size), qPrintable(QString::number(f.ringDiameter)));
    QVERIFY2(near(f.ringOpacity, ringOpacity), qPrintable(QString::number(f.ringOpacity)));
    QCOMPARE(f.trails.isEmpty(), landed);
  }

  // The trail follows the same arc a little behind, fainter the farther back; at the start it waits at the
  // starting point instead of reaching behind it.
  void flightTrails() {
    const FlightFrame half = flight::frameAt(QPointF(0, 0), QPointF(1000, 0), 46, 550);
    QCOMPARE(half.trails.size(), 3);
    const QList<QPointF> at = {QPointF(450, -89.1), QPointF(400, -86.4), QPointF(350, -81.9)};
    const QList<double> opacity = {0.18, 0.09, 0.06};
    for (int i = 0; i < 3; ++i) {
      QVERIFY2(near(half.trails[i].centre, at[i]), qPrintable(describe(half.trails[i].centre)));
      QVERIFY(near(half.trails[i].opacity, opacity[i]));
    }
    const FlightFrame start = flight::frameAt(QPointF(10, 20), QPointF(1000, 0), 46, 0);
    for (const FlightTrail& t : start.trails) QVERIFY(near(t.centre, QPointF(10, 20)));
  }

  // The landing action runs once, when the travel ends; the flight stays 700 ms more, then goes. An
  // action that starts another flight (a gift's burst after its emoji) does not disturb the list.
  void flightLandsOnce() {
    Host host;
    ManualClock clock;
    FlightLayer layer(&host.widget);
    layer.setClock(clock.fn());
    int arrived = 0;
    int followUp = 0;
    const int first = layer.fly(QStringLiteral("🔥"), QPointF(100, 500), QPointF(600, 80), 46, [&] {
      ++arrived;
      followUp = layer.fly(QStringLiteral("👏"), QPointF(600, 80), QPointF(100, 500));
    });
    QVERIFY(layer.isVisible());
    clock.now = 1099;
    layer.tick();
    QCOMPARE(arrived, 0);
    clock.now = 1100;
    layer.tick();
    QCOMPARE(arrived, 1);
    QVERIFY(followUp > first);
    QCOMPARE(layer.activeCount(), 2);
    clock.now = 1799;
    layer.tick();
    QCOMPARE(arrived, 1);
    QCOMPARE(layer.activeCount(), 2);
    clock.now = 1800;
    layer.tick();
    QCOMPARE(arrived, 1);
    QCOMPARE(layer.activeCount(), 1);  // the follow-up, started at 1100, is still flying
    clock.now = 2900;
    layer.tick();
    QCOMPARE(layer.activeCount(), 0);
    QVERIFY(!layer.isVisible());
  }

  // The layer lets taps through, follows its parent's size, and comes back on top of a sheet shown
  // after the flight started.
  void flightLayerStaysOnTop() {
    Host host;
    ManualClock clock;
    FlightLayer layer(&host.widget);
    layer.setClock(clock.fn());
    QVERIFY(layer.testAttribute(Qt::WA_TransparentForMouseEvents));
    layer.fly(QStringLiteral("🔥"), QPointF(100, 500), QPointF(600, 80));
    auto* sheet = new ChatSheet(&host.widget);
    sheet->open();
    QVERIFY(host.widget.children().last() != &layer);
    clock.now = 100;
    layer.tick();
    QCOMPARE(host.widget.children().last(), &layer);
    host.widget.resize(500, 900);
    QCOMPARE(layer.geometry(), QRect(0, 0, 500, 900));
  }

  // ---- gift burst ---------------------------------------------------------------------------------------

  void giftBurstFrames_data() {
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("rise");  // negative: not checked here
    QTest::newRow("start") << 0.0 << 0.0 << 0.4 << 0.0;
    // easeOutBack(0.3) = 1 + 2.70158 × (−0.7)³ + 1.70158 × 0.49.
    QTest::newRow("fading in") << 0.09 << 0.5 << 0.4 + 0.6 * 0.9071316 << -1.0;
    QTest::newRow("grown") << 0.3 << 1.0 << 1.0 << -1.0;
    QTest::newRow("fading out") << 0.875 << 0.5 << 1.0 << -1.0;
    QTest::newRow("end") << 1.0 << 0.0 << 1.0 << 70.0;
    QTest::newRow("after the end") << 1.4 << 0.0 << 1.0 << 70.0;
  }
  void giftBurstFrames() {
    QFETCH(double, t);
    QFETCH(double, opacity);
    QFETCH(double, scale);
    QFETCH(double, rise);
    const GiftBurstFrame f = gift_burst::frameAt(t);
    QVERIFY2(near(f.opacity, opacity), qPrintable(QString::number(f.opacity)));
    QVERIFY2(near(f.scale, scale, 1e-5), qPrintable(QString::number(f.scale)));
    if (rise >= 0) QVERIFY2(near(f.rise, rise), qPrintable(QString::number(f.rise)));
  }

  // The growth overshoots before it settles, and the rise is quick first and slow at the end.
  void giftBurstEasing() {
    QVERIFY(gift_burst::frameAt(0.15).scale > 1.04);
    const double half = gift_burst::frameAt(0.5).rise;
    QVERIFY2(half > 40 && half < 70, qPrintable(QString::number(half)));
  }

  void oudGiftTiers_data() {
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<GiftTier>("tier");
    QTest::addColumn<int>("emojiSize");
    QTest::newRow("1") << qint64(1) << GiftTier::small << 60;
    QTest::newRow("4") << qint64(4) << GiftTier::small << 60;
    QTest::newRow("5") << qint64(5) << GiftTier::medium << 84;
    QTest::newRow("24") << qint64(24) << GiftTier::medium << 84;
    QTest::newRow("25") << qint64(25) << GiftTier::large << 108;
    QTest::newRow("99") << qint64(99) << GiftTier::large << 108;
    QTest::newRow("100") << qint64(100) << GiftTier::legendary << 136;
    QTest::newRow("2000") << qint64(2000) << GiftTier::legendary << 136;
  }
  void oudGiftTiers() {
    QFETCH(qint64, amount);
    QFETCH(GiftTier, tier);
    QFETCH(int, emojiSize);
    const GiftItem item = oudGiftItem(amount);
    QCOMPARE(item.id, QStringLiteral("oud"));
    QCOMPARE(item.name, QStringLiteral("عيدان ×") + QString::number(amount));
    QCOMPARE(item.emoji, QStringLiteral("🪵"));
    QCOMPARE(item.tier, tier);
    QCOMPARE(gift_burst::emojiSize(item.tier), emojiSize);
  }

  void giftCaption() {
    const GiftItem rose = oudGiftItem(10);
    QCOMPARE(gift_burst::caption(QStringLiteral("أنت"), rose), QStringLiteral("أهديت عيدان ×10"));
    const QString other = gift_burst::caption(QStringLiteral("سالم"), rose);
    QVERIFY2(other.endsWith(QStringLiteral("سالم\u2069 أهدى عيدان ×10")), qPrintable(other));
  }

  // A gift arriving while another shows replaces it and starts the time over.
  void newBurstReplacesOld() {
    Host host;
    ManualClock clock;
    GiftBurst burst(&host.widget);
    burst.setClock(clock.fn());
    QVERIFY(!burst.isShowing());
    burst.showGift(QStringLiteral("أنت"), oudGiftItem(3));
    QVERIFY(burst.isShowing());
    QVERIFY(burst.isVisible());
    clock.now = 2000;
    burst.showGift(QStringLiteral("سالم"), oudGiftItem(500));
    clock.now = 2700;  // the first would be over by now
    burst.tick();
    QVERIFY(burst.isShowing());
    QCOMPARE(burst.sender(), QStringLiteral("سالم"));
    QCOMPARE(burst.item().tier, GiftTier::legendary);
    clock.now = 4599;
    burst.tick();
    QVERIFY(burst.isShowing());
    clock.now = 4600;
    burst.tick();
    QVERIFY(!burst.isShowing());
    QVERIFY(!burst.isVisible());
    QVERIFY(burst.testAttribute(Qt::WA_TransparentForMouseEvents));
  }

  // ---- chat ----------------------------------------------------------------------------------------------

  void chatSend_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("sent");  // empty: nothing sent
    QTest::newRow("trimmed, button") << QStringLiteral("  salam  ") << false << QStringLiteral("salam");
    QTest::newRow("trimmed, enter") << QStringLiteral(" مرحبا بك ") << true << QStringLiteral("مرحبا بك");
    QTest::newRow("only spaces") << QStringLiteral("    ") << true << QString();
    QTest::newRow("empty") << QString() << false << QString();
    QTest::newRow("60 typed, 50 kept")
        << QString(60, QLatin1Char('a')) << true << QString(50, QLatin1Char('a'));
  }
  void chatSend() {
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(QString, sent);
    Host host;
    ChatSheet sheet(&host.widget);
    QSignalSpy spy(&sheet, &ChatSheet::sendRequested);
    sheet.open();
    type(sheet.input(), typed);
    if (byEnter)
      QTest::keyClick(sheet.input(), Qt::Key_Return);
    else
      QTest::mouseClick(sheet.sendButton(), Qt::LeftButton);
    if (sent.isEmpty()) {
      QCOMPARE(spy.size(), 0);
      return;
    }
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toString(), sent);
    QCOMPARE(sheet.input()->text(), QString());
    QVERIFY(sheet.isOpen());
  }

  // A long paste is cut to the limit too.
  void chatPasteIsCapped() {
    Host host;
    ChatSheet sheet(&host.widget);
    QSignalSpy spy(&sheet, &ChatSheet::sendRequested);
    sheet.open();
    sheet.input()->insert(QString(80, QLatin1Char('b')));
    QTest::keyClick(sheet.input(), Qt::Key_Return);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toString().size(), ChatSheet::kMaxChars);
  }

  void chatCloses_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("escape") << QStringLiteral("escape");
    QTest::newRow("back") << QStringLiteral("back");
    QTest::newRow("tap on the dimmed page") << QStringLiteral("veil");
    QTest::newRow("closed as a widget") << QStringLiteral("widget");
  }
  void chatCloses() {
    QFETCH(QString, how);
    Host host;
    ChatSheet sheet(&host.widget);
    QSignalSpy closed(&sheet, &ChatSheet::closed);
    sheet.open();
    sheet.finishRise();
    QVERIFY(sheet.isVisible());
    QCOMPARE(sheet.geometry(), host.widget.rect());
    // A tap on the sheet itself keeps it open.
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, sheet.sheetRect().center() - QPoint(0, 60));
    QVERIFY(sheet.isOpen());
    if (how == u"escape") QTest::keyClick(sheet.input(), Qt::Key_Escape);
    if (how == u"back") QTest::keyClick(sheet.input(), Qt::Key_Back);
    if (how == u"veil") QTest::mouseClick(&sheet, Qt::LeftButton, {}, QPoint(400, 20));
    if (how == u"widget") static_cast<QWidget&>(sheet).close();
    QVERIFY(!sheet.isOpen());
    QVERIFY(!sheet.isVisible());
    QCOMPARE(closed.size(), 1);
    sheet.open();
    QVERIFY(sheet.isOpen());
    QVERIFY(sheet.isVisible());
    // Hidden with its screen, the sheet stays open.
    host.widget.hide();
    QVERIFY(sheet.isOpen());
    QCOMPARE(closed.size(), 1);
  }

  // In the right-to-left app the local player's bubbles still stand at the left edge of the list and the
  // opponent's at the right; the newest is in view at the bottom.
  void chatBubbleSides() {
    Host host;
    ChatSheet sheet(&host.widget);
    QList<ChatMsg> messages;
    for (int i = 0; i < 12; ++i) {
      messages.append(theirs(QStringLiteral("رسالة ") + QString::number(i)));
      messages.append(mine(QStringLiteral("رد ") + QString::number(i)));
    }
    sheet.setMessages(messages);
    sheet.open();
    sheet.finishRise();
    settle(&sheet);
    auto* list = sheet.findChild<QScrollArea*>();
    QVERIFY(list);
    QWidget* viewport = list->viewport();
    const QList<QWidget*> bubbles = sheet.bubbles();
    QCOMPARE(bubbles.size(), messages.size());
    for (int i = 0; i < bubbles.size(); ++i) {
      const QRect r(bubbles[i]->mapTo(viewport, QPoint(0, 0)), bubbles[i]->size());
      QVERIFY2(r.width() < viewport->width() * 0.8, qPrintable(QString::number(r.width())));
      if (messages[i].mine)
        QVERIFY2(r.left() < 20, qPrintable(QStringLiteral("mine at x=%1").arg(r.left())));
      else
        QVERIFY2(r.right() > viewport->width() - 20,
                 qPrintable(QStringLiteral("theirs at x=%1").arg(r.right())));
    }
    QScrollBar* bar = list->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    const QRect newest(bubbles.last()->mapTo(viewport, QPoint(0, 0)), bubbles.last()->size());
    QVERIFY(viewport->rect().contains(newest));
  }

  void chatEmptyList() {
    Host host;
    ChatSheet sheet(&host.widget);
    sheet.open();
    auto* empty = sheet.findChild<QLabel*>(QStringLiteral("chatEmpty"));
    QVERIFY(empty);
    QCOMPARE(empty->text(), QStringLiteral("لا رسائل بعد"));
    QVERIFY(empty->isVisible());
    sheet.setMessages({theirs(QStringLiteral("أهلاً"))});
    QVERIFY(!empty->isVisible());
    QCOMPARE(sheet.bubbles().size(), 1);
    sheet.setMessages({});
    QVERIFY(empty->isVisible());
    QVERIFY(sheet.bubbles().isEmpty());
  }

  // Messages of one long word wrap inside their bubbles, and every line gets room even when the list
  // is longer than the sheet.
  void chatLongWordWraps() {
    // Filled and opened before its screen is first shown, as a screen being built would.
    QWidget host;
    host.resize(400, 760);
    host.setAttribute(Qt::WA_DontShowOnScreen);
    ChatSheet sheet(&host);
    QList<ChatMsg> messages;
    for (int i = 0; i < 6; ++i)
      messages.append(i % 2 ? mine(QString(50, QLatin1Char('W'))) : theirs(QString(50, QLatin1Char('M'))));
    sheet.setMessages(messages);
    sheet.open();
    sheet.finishRise();
    host.show();
    settle(&sheet);
    const QList<QWidget*> bubbles = sheet.bubbles();
    QCOMPARE(bubbles.size(), messages.size());
    for (QWidget* bubble : bubbles) {
      auto* text = bubble->findChild<QLabel*>(QStringLiteral("chatText"));
      QVERIFY(text);
      QVERIFY(bubble->width() < 400);
      const int needed = text->heightForWidth(text->width());
      QVERIFY2(text->height() >= needed,
               qPrintable(QStringLiteral("%1 < %2").arg(text->height()).arg(needed)));
      QVERIFY(needed > 2 * text->fontMetrics().height());
    }
  }

  // ---- reactions -----------------------------------------------------------------------------------------

  void reactionBar() {
    const QStringList expected = {QStringLiteral("👏"), QStringLiteral("🤝"), QStringLiteral("😅"),
                                  QStringLiteral("🔥"), QStringLiteral("🤔"), QStringLiteral("😄")};
    QCOMPARE(ReactionBar::emojis(), expected);
    Host host;
    auto* bar = new ReactionBar(&host.widget);
    bar->resize(bar->sizeHint());
    bar->show();
    settle(bar);
    QSignalSpy spy(bar, &ReactionBar::picked);
    // The strip reads from the right like the page: Tab order and places follow the list.
    const QList<QWidget*> chain = OverlayDialog::readingOrder(bar);
    QCOMPARE(chain.size(), expected.size());
    for (int i = 0; i < chain.size(); ++i) {
      QCOMPARE(chain[i]->accessibleName(), expected[i]);
      QVERIFY(chain[i]->focusPolicy() & Qt::TabFocus);
      if (i > 0) QVERIFY(chain[i]->x() < chain[i - 1]->x());
    }
    chain[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chain[1], Qt::Key_Return);
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.takeFirst().first().toString(), QStringLiteral("🤝"));
    QTest::mouseClick(chain[3], Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toString(), QStringLiteral("🔥"));
  }
};

QTEST_MAIN(TstOnlineFx)
#include "tst_online_fx.moc"
