// The tier emblem: its colours follow the tier, and the division tag appears only for divisions 1..3.
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "elements/rank_badge.h"
#include "theme.h"

namespace {

constexpr double kSize = 96;

QImage render(RankTier tier, int division) {
  const RankBadge badge(tier, kSize, division);
  QImage img(badge.sizeHint(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  RankBadge::paint(&p, QRectF(img.rect()).center(), kSize, tier, division);
  return img;
}

// Just inside the lower right corner of the emblem's box: outside the circle, inside the tag.
QPoint tagPoint(const QImage& img) {
  return {img.width() - int(kSize * 0.12), img.height() - int(kSize * 0.06)};
}

}  // namespace

class TstRankBadge : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { registerTazraFonts(); }

  void tagOnlyForDivisions_data() {
    QTest::addColumn<int>("tier");
    QTest::addColumn<int>("division");
    QTest::addColumn<bool>("tag");
    QTest::newRow("bronze III") << int(RankTier::bronze) << 3 << true;
    QTest::newRow("gold I") << int(RankTier::gold) << 1 << true;
    QTest::newRow("silver without division") << int(RankTier::silver) << 0 << false;
    QTest::newRow("division 4 is no division") << int(RankTier::diamond) << 4 << false;
    // The tag follows the division, whatever the tier.
    QTest::newRow("master given a division") << int(RankTier::master) << 2 << true;
  }

  void tagOnlyForDivisions() {
    QFETCH(int, tier);
    QFETCH(int, division);
    QFETCH(bool, tag);
    const QImage img = render(RankTier(static_cast<RankTier::Value>(tier)), division);
    const int alpha = qAlpha(img.pixel(tagPoint(img)));
    QVERIFY2(tag ? alpha > 200 : alpha < 10, qPrintable(QString::number(alpha)));
  }

  void fillFollowsTheTierColour() {
    for (const RankTier tier : RankTier::all()) {
      const QImage img = render(tier, 0);
      // Between the light centre and the dark rim the fill passes through the tier colour itself; this
      // point lies just past that ring and clear of the medal icon.
      const QPoint at(img.width() / 2 - int(kSize * 0.5 * 0.66), img.height() / 2);
      const QColor got = img.pixelColor(at);
      const QColor want = QColor::fromRgba(tier.color());
      QVERIFY2(std::abs(got.red() - want.red()) < 40 && std::abs(got.green() - want.green()) < 40 &&
                   std::abs(got.blue() - want.blue()) < 40,
               qPrintable(tier.code() + ": " + got.name() + " vs " + want.name()));
    }
  }
};

QTEST_MAIN(TstRankBadge)
#include "tst_rank_badge.moc"
