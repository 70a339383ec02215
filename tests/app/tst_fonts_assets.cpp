// The embedded fonts and pictures: present in the resources, Arabic shaped, emoji in colour, icons by name.

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextLayout>

#include "theme.h"

namespace {

// Glyph ids of a text as the font database shapes it.
QList<quint32> glyphsOf(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QList<quint32> ids;
  for (const QGlyphRun& run : layout.glyphRuns()) ids += run.glyphIndexes();
  return ids;
}

QImage drawText(const QString& text, const QFont& font) {
  QImage img(160, 100, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(img.rect(), Qt::AlignCenter, text);
  return img;
}

// Pixels far from grey: the text was drawn in colour.
int colouredPixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.hsvSaturation() > 120 && c.value() > 60) ++n;
    }
  return n;
}

}  // namespace

class TstFontsAssets : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY(registerTazraFonts()); }

  void resourcesPresent_data() {
    QTest::addColumn<QString>("path");
    for (const char* w : {"200ExtraLight", "300Light", "400Regular", "500Medium", "600SemiBold", "700Bold",
                          "800ExtraBold", "900Black"})
      QTest::newRow(w) << QStringLiteral(":/fonts/Cairo_%1.ttf").arg(QLatin1String(w));
    QTest::newRow("icons") << QStringLiteral(":/fonts/MaterialIcons-Regular.ttf");
    QTest::newRow("emoji") << QStringLiteral(":/fonts/NotoColorEmoji.ttf");
    QTest::newRow("logo") << QStringLiteral(":/assets/images/logo.png");
  }
  void resourcesPresent() {
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    QVERIFY(f.size() > 1000);
  }

  void familiesRegistered() {
    const QStringList families = registeredTazraFamilies();
    for (const char* family : {kCairoFamily, kIconFamily, kEmojiFamily})
      QVERIFY2(families.contains(QLatin1String(family)), qPrintable(families.join(", ")));
  }

  void everyWeightIsCairo_data() {
    QTest::addColumn<int>("weight");
    for (int w : {400, 600, 700, 800, 900}) QTest::newRow(qPrintable(QString::number(w))) << w;
  }
  void everyWeightIsCairo() {
    QFETCH(int, weight);
    const QFontInfo info(cairoFont(16, weight));
    QCOMPARE(info.family(), QStringLiteral("Cairo"));
    QCOMPARE(info.weight(), weight);
    // Every role of the applied theme is set in Cairo.
    QCOMPARE(QFontInfo(tazraTheme().text.displayLarge.font).family(), QStringLiteral("Cairo"));
    QCOMPARE(QFontInfo(tazraTheme().text.labelSmall.font).family(), QStringLiteral("Cairo"));
  }

  void arabicIsShaped() {
    // A joining letter takes another form inside a word than alone: ت in "تازرا" is its initial form.
    const QFont font = cairoFont(32);
    const QList<quint32> alone = glyphsOf(QStringLiteral("ت"), font);
    const QList<quint32> word = glyphsOf(QStringLiteral("تازرا"), font);
    QCOMPARE(alone.size(), 1);
    QCOMPARE(word.size(), 5);
    QVERIFY(!word.contains(0u));  // no missing glyph
    QVERIFY(!word.contains(alone.first()));
  }

  void emojiInColour() {
    const QImage img = drawText(QStringLiteral("🐪"), cairoFont(52));
    QVERIFY2(colouredPixels(img) > 200, "the camel emoji should be drawn from the colour font");
    // Plain Arabic text in black stays uncoloured: the check above measures the emoji, not noise.
    QCOMPARE(colouredPixels(drawText(QStringLiteral("تازرا"), cairoFont(40))), 0);
  }

  void iconsByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("codepoint");
    QTest::newRow("home") << QStringLiteral("home") << 0xE88Au;
    QTest::newRow("groups") << QStringLiteral("groups") << 0xF233u;
    QTest::newRow("error_outline") << QStringLiteral("error_outline") << 0xE001u;
    QTest::newRow("emoji_events") << QStringLiteral("emoji_events") << 0xEA23u;
    QTest::newRow("unknown") << QStringLiteral("no_such_icon") << 0u;
  }
  void iconsByName() {
    QFETCH(QString, name);
    QFETCH(uint, codepoint);
    const QString glyph = materialIcon(name);
    if (codepoint == 0) {
      QVERIFY(glyph.isEmpty());
      return;
    }
    QCOMPARE(glyph.toUcs4().value(0), codepoint);
    const QList<quint32> ids = glyphsOf(glyph, iconFont(24));
    QCOMPARE(ids.size(), 1);
    QVERIFY(ids.first() != 0);
  }

  void logoIsDrawn() {
    QImage logo(QStringLiteral(":/assets/images/logo.png"));
    QCOMPARE(logo.size(), QSize(512, 512));
    // The sun's core is pale gold; the frame's rim is gold.
    QVERIFY(logo.pixelColor(256, 230).red() > 230);
    QVERIFY(logo.pixelColor(256, 230).blue() > 150);
    const QColor rim = logo.pixelColor(256, 22);
    QVERIFY(rim.red() > 200 && rim.green() > 150 && rim.blue() < 160);
  }

  void opacityKeepsColour() {
    const QColor c = withOpacity(TazraPalette::gold, 0.12);
    QCOMPARE(c.rgb() & 0xFFFFFF, 0xD6A64Au);
    QCOMPARE(c.alpha(), qRound(255 * 0.12));
    QCOMPARE(withOpacity(TazraPalette::line, 0.5).alpha(), qRound(0x66 * 0.5));
    QCOMPARE(argb(TazraPalette::line).alpha(), 0x66);
  }
};

QTEST_MAIN(TstFontsAssets)
#include "tst_fonts_assets.moc"
