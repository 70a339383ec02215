// A picked picture becomes the avatar text that travels in hello: the largest centred square, the first of
// the sizes and qualities whose Base64 text fits, and the bytes themselves when they are no picture.

#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

#include "elements/player_avatar.h"
#include "models/avatar_encoding.h"

namespace ae = avatar_encoding;

namespace {

QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

bool near(QRgb a, QRgb b, int tolerance = 40) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

class TstAvatarEncoding : public QObject {
  Q_OBJECT

 private slots:
  // A landscape photograph: red and blue bands outside the middle 3000 × 3000, green inside. Only green may
  // remain, as a 256 × 256 JPEG of quality 70 (flat colour is far below the limit).
  void landscapePhotoKeepsItsCentreSquare() {
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::green);
    for (int y = 0; y < photo.height(); ++y)
      for (int x = 0; x < 500; ++x) {
        photo.setPixel(x, y, qRgb(255, 0, 0));
        photo.setPixel(3999 - x, y, qRgb(0, 0, 255));
      }
    const ae::Result result = ae::encode(png(photo));
    QCOMPARE(result.side, 256);
    QCOMPARE(result.quality, 70);
    QVERIFY(result.text.size() <= ae::kMaxChars);
    QCOMPARE(result.text, ae::jpegBase64(photo.copy(500, 0, 3000, 3000), 256, 70));
    const QImage shown = PlayerAvatar::decodeAvatar(result.text);
    QCOMPARE(shown.size(), QSize(256, 256));
    for (const QPoint at : {QPoint(0, 0), QPoint(255, 0), QPoint(0, 255), QPoint(255, 255), QPoint(128, 128)})
      QVERIFY2(near(shown.pixel(at), qRgb(0, 255, 0)),
               qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
  }

  void centreSquareTruncates_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("side");
    QTest::newRow("wide, odd margin") << QSize(6, 3) << QPoint(1, 0) << 3;
    QTest::newRow("tall, odd margin") << QSize(3, 8) << QPoint(0, 2) << 3;
    QTest::newRow("square") << QSize(4, 4) << QPoint(0, 0) << 4;
  }
  void centreSquareTruncates() {
    QFETCH(QSize, size);
    QFETCH(QPoint, offset);
    QFETCH(int, side);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 20, y * 20, 0));
    const QImage square = ae::centreSquare(image);
    QCOMPARE(square.size(), QSize(side, side));
    QCOMPARE(square.pixel(0, 0), image.pixel(offset));
    QCOMPARE(square.pixel(side - 1, side - 1), image.pixel(offset + QPoint(side - 1, side - 1)));
  }

  // The tries go in order and the first that fits wins; when none fits, the last one is kept whatever its
  // length. Noise at full size, with the limit set around the sizes each try gives it.
  void firstTryThatFitsWins_data() {
    QTest::addColumn<int>("fitting");  // index in kSteps of the first try the limit lets through; -1: none
    QTest::newRow("first") << 0;
    QTest::newRow("second") << 1;
    QTest::newRow("third") << 2;
    QTest::newRow("fourth") << 3;
    QTest::newRow("none") << -1;
  }
  void firstTryThatFitsWins() {
    QFETCH(int, fitting);
    QImage noise(300, 300, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
      for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate() | 0xFF000000u);
    const QImage square = ae::centreSquare(noise);
    QList<qsizetype> sizes;
    for (const ae::Step& step : ae::kSteps) sizes << ae::jpegBase64(square, step.side, step.quality).size();
    // Each try is smaller than the one before it, so a limit equal to one try's size lets only it and the
    // later ones through.
    for (int i = 1; i < sizes.size(); ++i) QVERIFY(sizes[i] < sizes[i - 1]);
    const int limit = fitting >= 0 ? int(sizes[fitting]) : int(sizes.last()) - 1;
    const ae::Result result = ae::encode(png(noise), limit);
    const ae::Step expected = fitting >= 0 ? ae::kSteps[fitting] : ae::kLastStep;
    QCOMPARE(result.side, expected.side);
    QCOMPARE(result.quality, expected.quality);
    QCOMPARE(result.text, ae::jpegBase64(square, expected.side, expected.quality));
    QCOMPARE(PlayerAvatar::decodeAvatar(result.text).size(), QSize(expected.side, expected.side));
  }

  // Bytes that are no picture are kept as they are, in Base64; the avatar then shows the person icon.
  void nonPictureKeepsItsBytes() {
    const QByteArray bytes("not a picture\x00\x01\xff", 16);
    const ae::Result result = ae::encode(bytes);
    QCOMPARE(result.text, QString::fromLatin1(bytes.toBase64()));
    QCOMPARE(result.side, 0);
    QVERIFY(PlayerAvatar::decodeAvatar(result.text).isNull());
  }
};

QTEST_MAIN(TstAvatarEncoding)
#include "tst_avatar_encoding.moc"
