#include <QtTest>

#include <QBuffer>
#include <QGraphicsEffect>
#include <QPainter>

#include "elements/custom_bottom_bar.h"
#include "elements/desert_scaffold.h"
#include "elements/gold_button.h"
#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/ornament.h"
#include "elements/player_avatar.h"
#include "navigator.h"
#include "theme.h"

namespace {

QString pngBase64(QColor colour) {
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return QString::fromLatin1(png.toBase64());
}

QImage grabAvatar(const QString& avatar, const QString& frame) {
  PlayerAvatar a(avatar, 30, frame);
  QImage img(a.size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  a.render(&img);
  return img;
}

bool near(const QColor& a, QRgb b, int tol = 20) {
  const QColor e = QColor::fromRgba(b);
  return std::abs(a.red() - e.red()) <= tol && std::abs(a.green() - e.green()) <= tol &&
         std::abs(a.blue() - e.blue()) <= tol;
}

// A page that counts as a route of the navigator.
QWidget* page(const QString& name) {
  auto* w = new QWidget;
  w->setObjectName(name);
  return w;
}

}  // namespace

class TstKit : public QObject {
  Q_OBJECT

 private slots:
  void goldenFrameCardRadius_data() {
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("rim");
    QTest::addColumn<double>("expected");
    QTest::newRow("default") << 24.0 << 2.2 << 21.8;
    QTest::newRow("radius smaller than the rim") << 1.0 << 2.2 << 0.0;
    QTest::newRow("radius equal to the rim") << 2.2 << 2.2 << 0.0;
    QTest::newRow("no radius") << 0.0 << 2.2 << 0.0;
    QTest::newRow("huge radius") << 500.0 << 2.2 << 100.0;
    QTest::newRow("no rim") << 16.0 << 0.0 << 16.0;
  }
  void goldenFrameCardRadius() {
    QFETCH(double, radius);
    QFETCH(double, rim);
    QFETCH(double, expected);
    QCOMPARE(GoldenFrame::cardRadius(radius, rim), expected);
  }

  // Drawn: with a radius under the rim width the card's corner pixel is card brown, not rim gold or empty.
  void goldenFrameSquareCornersWhenClamped() {
    for (const double radius : {1.0, 24.0}) {
      GoldenFrameStyle style;
      style.radius = CornerRadii::all(radius);
      GoldenFrame frame(nullptr, style);
      frame.resize(200, 100);
      frame.graphicsEffect()->setEnabled(false);  // the card alone, without the shadows around it
      QImage img(frame.size(), QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::transparent);
      frame.render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
      const QRectF card = frame.cardRect();
      const QColor corner = img.pixelColor(qCeil(card.left()) + 1, qCeil(card.top()) + 1);
      // The card's gradient starts at 0xFF7A512C (with a faint white sheen).
      const bool brown = corner.alpha() == 255 && near(corner, 0xFF7A512C, 30);
      QVERIFY2(brown == (radius < style.rimWidth), qPrintable(corner.name(QColor::HexArgb)));
    }
  }

  void avatarFallsBackToTheGoldDisc_data() {
    QTest::addColumn<QString>("avatar");
    QTest::newRow("not Base64") << "@@@ not base64 ***";
    QTest::newRow("Base64 of no picture") << QString::fromLatin1(QByteArray("hello world").toBase64());
    QTest::newRow("truncated picture") << pngBase64(Qt::blue).left(40);
    QTest::newRow("empty") << "";
    QTest::newRow("absent") << QString();
    QTest::newRow("spaces") << "   ";
  }
  void avatarFallsBackToTheGoldDisc() {
    QFETCH(QString, avatar);
    QVERIFY(PlayerAvatar::decodeAvatar(avatar).isNull());
    PlayerAvatar a(avatar, 30);
    QVERIFY(!a.hasPicture());
    const QImage img = grabAvatar(avatar, QString());
    // Gold near the rim, the night-coloured person icon in the middle.
    QVERIFY(near(img.pixelColor(img.width() / 2, img.height() / 2 + 26), TazraPalette::gold));
    QVERIFY(near(img.pixelColor(img.width() / 2, img.height() / 2 - 8), TazraPalette::night, 40));
  }

  void avatarShowsAValidPicture() {
    const QString blue = pngBase64(QColor(20, 60, 200));
    QVERIFY(!PlayerAvatar::decodeAvatar(blue).isNull());
    const QImage img = grabAvatar(blue, QString());
    QVERIFY(near(img.pixelColor(img.width() / 2, img.height() / 2), qRgb(20, 60, 200), 6));
    // Outside the disc nothing is painted.
    QCOMPARE(img.pixelColor(1, 1).alpha(), 0);
  }

  void avatarFrameRing() {
    const auto gold = frameStyleOf("frame_gold");
    const QImage framed = grabAvatar(QString(), "frame_gold");
    const double ring = 30 * gold->widthFactor;
    QCOMPARE(PlayerAvatar::ringWidth(30, gold), ring);
    // In the middle of the ring, straight to the right of the centre: the sweep starts with its first colour.
    const QPoint mid(framed.width() / 2 + qRound(30 + ring / 2), framed.height() / 2);
    QVERIFY2(near(framed.pixelColor(mid), gold->colors.first().rgba(), 30),
             qPrintable(framed.pixelColor(mid).name()));
    // The blurred shadow reaches softly beyond the ring: faint, not empty, not solid.
    const int outside =
        framed.pixelColor(framed.width() / 2 + qRound(30 + ring + 4), framed.height() / 2).alpha();
    QVERIFY2(outside > 5 && outside < 120, qPrintable(QString::number(outside)));

    // A frame id that is not in the table gives the bare disc, as large as no frame at all.
    PlayerAvatar unknown(QString(), 30, "frame_nowhere");
    PlayerAvatar bare(QString(), 30);
    QVERIFY(!unknown.frame());
    QCOMPARE(unknown.size(), bare.size());
    QCOMPARE(grabAvatar(QString(), "frame_nowhere"), grabAvatar(QString(), QString()));
  }

  void goldButtonShrinksWhilePressed() {
    int taps = 0;
    GoldButton b("العب", "play_arrow", [&] { ++taps; });
    b.resize(b.sizeHint());
    QTest::mousePress(&b, Qt::LeftButton, {}, b.rect().center());
    QTRY_COMPARE(b.pressScale(), 0.97);
    QCOMPARE(taps, 0);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, b.rect().center());
    QTRY_COMPARE(b.pressScale(), 1.0);
    QCOMPARE(taps, 1);
    // Released outside: back to full size, no tap.
    QTest::mousePress(&b, Qt::LeftButton, {}, b.rect().center());
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(-20, -20));
    QTRY_COMPARE(b.pressScale(), 1.0);
    QCOMPARE(taps, 1);
  }

  void goldTextIsGoldWithASoftShadow() {
    QImage img(300, 80, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    GoldText::paint(&p, QRectF(0, 0, 300, 80), QStringLiteral("█████"), GoldTextStyle{40, 700});
    p.end();
    // Every opaque text pixel is a gold tone (no white left over), and the shadow fades below the text.
    int gold = 0, white = 0, soft = 0;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.alpha() == 255 && c.red() > 140 && c.blue() < c.red() - 40) ++gold;
        if (c.alpha() == 255 && c.red() > 250 && c.green() > 250 && c.blue() > 250) ++white;
        if (c.alpha() > 0 && c.alpha() < 60) ++soft;
      }
    }
    QVERIFY(gold > 200);
    QCOMPARE(white, 0);
    QVERIFY(soft > 100);  // blurred, not hard-edged
  }

  void ornamentDrawsBeyondItsBox() {
    QImage img(240, 28, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.translate(20, 0);
    OrnamentPainter().paint(&p, QSizeF(200, 28));
    p.end();
    QVERIFY(img.pixelColor(20 + 100, 14 - 10).alpha() > 0);  // the diamond's top corner
    QVERIFY(img.pixelColor(20 - 14, 14).alpha() > 0);        // the left leaf's dot, 14 outside the box
    QVERIFY(img.pixelColor(20 + 214, 14).alpha() > 0);       // the right one
    QVERIFY(!OrnamentPainter().shouldRepaint(OrnamentPainter()));
  }

  void bottomBarPutsTheFirstSectionAtTheLeadingSide() {
    CustomBottomBar bar(0);
    bar.resize(500, 74);
    bar.setLayoutDirection(Qt::RightToLeft);
    QVERIFY(bar.itemRect(0).center().x() > bar.itemRect(4).center().x());
    QSignalSpy spy(&bar, &CustomBottomBar::tapped);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.itemRect(3).center().toPoint());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 3);
  }

  void scaffoldSections() {
    Navigator nav;
    nav.resize(480, 900);
    nav.setRoot([] { return page("home"); });
    nav.push(page("friends"));
    nav.push(page("detail"));
    auto* scaffold = new DesertScaffold("المتجر", new QWidget, 2);
    nav.push(scaffold);
    QCOMPARE(nav.depth(), 4);
    QVERIFY(!scaffold->isDesktop());
    // The current section does nothing.
    scaffold->_onTab(2);
    QCOMPARE(nav.depth(), 4);
    QCOMPARE(nav.current(), scaffold);
    // Another section replaces the current route instead of piling up.
    DesertScaffold::setSectionScreen(3, [] { return page("tournaments"); });
    scaffold->_onTab(3);
    QCOMPARE(nav.depth(), 4);
    QCOMPARE(nav.current()->objectName(), QStringLiteral("tournaments"));
    // Home from three levels deep goes straight back to the first route.
    auto* again = new DesertScaffold("البطولات", new QWidget, 3);
    nav.push(again);
    again->_onTab(0);
    QCOMPARE(nav.depth(), 1);
    QCOMPARE(nav.current()->objectName(), QStringLiteral("home"));
  }

  void scaffoldBackButtonPops() {
    Navigator nav;
    nav.resize(480, 900);
    nav.setRoot([] { return page("home"); });
    auto* scaffold = new DesertScaffold("حول", new QWidget, -1, true);
    nav.push(scaffold);
    scaffold->goBack();
    QCOMPARE(nav.depth(), 1);
    QCOMPARE(nav.current()->objectName(), QStringLiteral("home"));
    // On the root there is nothing to go back to.
    auto* root = new DesertScaffold("الرئيسية", new QWidget, 0, true);
    nav.replace(root);
    root->goBack();
    QCOMPARE(nav.depth(), 1);
  }

  void scaffoldFollowsTheWindowWidth() {
    auto* body = new QWidget;
    DesertScaffold s("المتجر", body, 2);
    s.resize(1280, 800);
    s.show();
    QTRY_VERIFY(s.isDesktop());
    QVERIFY(body->maximumWidth() <= 980);
    s.resize(600, 900);
    QTRY_VERIFY(!s.isDesktop());
    QCOMPARE(s.body(), body);  // the same body survives the change of layout
  }
};

QTEST_MAIN(TstKit)
#include "tst_kit.moc"
