// `rank`: every rank tier's emblem with each of its divisions (and without one), with the label screens
// show under it; a row of the smaller sizes the screens use below.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "elements/desert_background.h"
#include "elements/rank_badge.h"
#include "models/rank.h"
#include "snap_registry.h"
#include "theme.h"

namespace {

QLabel* rankCaption(const QString& text, QRgb color) {
  auto* l = new QLabel(text);
  l->setFont(cairoFont(12, 700));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, argb(color));
  l->setPalette(pal);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

QWidget* badgeWithCaption(RankTier tier, double size, int division) {
  auto* cell = new QWidget;
  auto* col = new QVBoxLayout(cell);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(2);
  col->addWidget(new RankBadge(tier, size, division), 0, Qt::AlignHCenter);
  const QString label = tier.isSummit() ? tier.displayName() + QStringLiteral(" • قمّة")
                        : division == 0 ? tier.displayName() + QStringLiteral(" (بلا قسم)")
                                        : rankLabelOf(tier, division);
  col->addWidget(rankCaption(label, TazraPalette::sand));
  return cell;
}

QImage renderRank(const SnapRequest& req, QString* error) {
  bool ok = true;
  const int size = req.intValue(QStringLiteral("emblem"), 64, 16, 160, &ok);
  if (!ok) {
    *error = QStringLiteral("--emblem wants 16..160");
    return {};
  }
  auto* page = new DesertBackground;
  page->setLayoutDirection(Qt::RightToLeft);
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(24, 20, 24, 20);
  col->setSpacing(14);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(12);
  int row = 0;
  int summitColumn = 0;
  const int summitRow = 5;
  for (RankTier tier : RankTier::all()) {
    if (tier.isSummit()) {
      // The summit tiers have no divisions: one row for the three of them.
      grid->addWidget(badgeWithCaption(tier, size, 0), summitRow, summitColumn++);
      continue;
    }
    // Reading order from the lowest division up, then the emblem of a record without one.
    int column = 0;
    for (int division : {3, 2, 1, 0}) grid->addWidget(badgeWithCaption(tier, size, division), row, column++);
    ++row;
  }
  col->addLayout(grid);
  auto* sizes = new QHBoxLayout;
  sizes->setSpacing(16);
  sizes->addWidget(rankCaption(QStringLiteral("المقاسات:"), TazraPalette::lightGold));
  for (int s : {96, 34, 28, 22}) {
    auto* cell = new QWidget;
    auto* c = new QVBoxLayout(cell);
    c->setContentsMargins(0, 0, 0, 0);
    c->addWidget(new RankBadge(RankTier::diamond, s, 1), 0, Qt::AlignHCenter | Qt::AlignBottom);
    c->addWidget(rankCaption(QString::number(s), TazraPalette::mutedSand));
    sizes->addWidget(cell, 0, Qt::AlignBottom);
  }
  sizes->addStretch(1);
  col->addLayout(sizes);
  col->addStretch(1);
  return snapWidget(page, req);
}

const bool registered =
    registerSnap({QStringLiteral("rank"),
                  QStringLiteral("  --emblem N    emblem size of the sheet, 16..160 (64)\n"), renderRank});

}  // namespace
