/*
 * Builds the card for one mission. FillBar paints a rounded track and a fill clamped to 0–1.
 * MissionCard's static helpers derive the claim state, the progress and percent texts and the bar
 * colour from a Mission. The constructor stacks the title, the description and the rewards above
 * the bar and one action. Whether the mission is claimable is worked out before the frame exists,
 * because it picks the frame's style. The body is built with no parent and handed to the frame by
 * setChild at the very end.
 */
#include "screens/missions/mission_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "elements/kit_paint.h"
#include "screens/settings/settings_rows.h"
#include "theme.h"

namespace {

// The wallet's marks, as the home card draws them.
constexpr QRgb kBaraaMark = 0xFF8A5C49;
constexpr QRgb kOudMark = 0xFFB5793B;

// "+N" kept in its own left-to-right order inside the right-to-left row.
QString plusAmount(qint64 amount) {
  // U+2066 and U+2069 are Unicode's left-to-right isolate and pop-directional-isolate marks, so an
  // amount of 50 shows as "+50" and never as "50+" in the right-to-left row.
  return QChar(0x2066) + QStringLiteral("+%1").arg(amount) + QChar(0x2069);
}

// One reward as gold "+N" text followed by the mark-tinted icon. Only the text label gets `name`
// as its object name.
QWidget* rewardLine(qint64 amount, const QString& icon, QRgb mark, const QString& name, QWidget* parent) {
  auto* line = new QWidget(parent);
  auto* h = new QHBoxLayout(line);
  // No margins, so the reward line sits flush in the reward column.
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(3);
  auto* text = textLabel(plusAmount(amount), 15, 800, 0xFFFFD700, line);
  text->setObjectName(name);
  h->addWidget(text);
  h->addWidget(iconLabel(icon, 15, mark, line));
  return line;
}

}  // namespace

FillBar::FillBar(double fraction, QRgb color, QWidget* parent)
    : QWidget(parent), _fraction(std::clamp(fraction, 0.0, 1.0)), _color(color) {
  setFixedHeight(10);
  setMinimumWidth(60);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FillBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // A radius of half the height gives both the track and the fill fully round ends.
  const double r = track.height() / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(TazraPalette::sand, 0.12));
  p.drawRoundedRect(track, r, r);
  // At zero only the tinted track is drawn.
  if (_fraction <= 0) return;
  QRectF fill = track;
  // The fill is at least as wide as it is tall, so a small fraction still shows a round dot: on a
  // 200-wide track, 0.02 gives 4, which is raised to the inset height of 9.
  fill.setWidth(std::max(track.height(), track.width() * _fraction));
  // Right to left, the bar grows from the right edge.
  if (layoutDirection() == Qt::RightToLeft) fill.moveRight(track.right());
  p.setBrush(argb(_color));
  p.drawRoundedRect(fill, r, r);
}

bool MissionCard::claimable(const Mission& mission) {
  // A claimed mission is never claimable, even when ready() still holds.
  return mission.ready() && !mission.claimed;
}

QString MissionCard::progressText(const Mission& mission) {
  // Progress 3 with target 5 reads "3/5".
  return QStringLiteral("%1/%2").arg(mission.progress).arg(mission.target);
}

QString MissionCard::percentText(const Mission& mission) {
  // std::lround rounds half away from zero, so a fraction of 2/3 gives lround(66.67) = 67 and
  // reads "67%".
  return QStringLiteral("%1%").arg(std::lround(mission.fraction() * 100));
}

QRgb MissionCard::barColor(const Mission& mission) {
  // This compares progress with target directly and does not look at ready() or claimed, so a
  // claimed mission keeps the done colour.
  return mission.progress >= mission.target ? kBarDone : kBarActive;
}

// It is static because the constructor's base initialiser calls it before the card exists.
GoldenFrameStyle MissionCard::_style(bool highlighted) {
  GoldenFrameStyle s;
  s.padding = QMargins(16, 12, 16, 12);
  s.margin = QMargins(0, 5, 0, 5);
  s.radius = CornerRadii::all(20);
  // A mission ready to claim stands out: a heavier rim and the glow; the others stay quiet.
  s.rimWidth = highlighted ? 3.4 : 1.4;
  s.glow = highlighted;
  return s;
}

// The frame starts with no child; the body built below is attached by setChild at the end.
MissionCard::MissionCard(const Mission& mission, std::function<void()> onClaim, QWidget* parent)
    : GoldenFrame(nullptr, _style(claimable(mission)), parent), _mission(mission) {
  setObjectName(QStringLiteral("missionCard"));
  // Holds the same value as highlighted(), exposed as a dynamic property.
  setProperty("highlighted", claimable(mission));
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);

  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  // The server writes the titles and descriptions.
  auto* title = outsideLabel(16, 800, mission.claimed ? TazraPalette::mutedSand : TazraPalette::sand, body,
                             OutsideLabel::Fit::Wrap);
  // Once the reward is claimed, the colour chosen above dims the title to mutedSand.
  title->setObjectName(QStringLiteral("missionTitle"));
  // One paragraph each, wrapped to the card: any line breaks they carry become spaces.
  title->setOutsideText(outside_text::cleaned(mission.title, outside_text::kLineChars));
  texts->addWidget(title);
  // The title always appears; the description appears only when the text is non-empty.
  if (!mission.desc.isEmpty()) {
    auto* desc = outsideLabel(12.5, 500, TazraPalette::mutedSand, body, OutsideLabel::Fit::Wrap);
    desc->setObjectName(QStringLiteral("missionDesc"));
    desc->setOutsideText(outside_text::cleaned(mission.desc, outside_text::kLineChars));
    texts->addWidget(desc);
  }
  top->addLayout(texts, 1);
  // The reward column exists only if at least one amount is positive. Each line is added on its
  // own, so a zero amount leaves no "+0".
  if (mission.baraa > 0 || mission.oud > 0) {
    auto* rewards = new QVBoxLayout;
    rewards->setSpacing(0);
    // AlignLeft with AlignAbsolute pins the reward lines to the left edge whatever the layout
    // direction.
    if (mission.baraa > 0)
      rewards->addWidget(rewardLine(mission.baraa, QStringLiteral("circle"), kBaraaMark,
                                    QStringLiteral("missionBaraa"), body),
                         0, Qt::AlignLeft | Qt::AlignAbsolute);
    if (mission.oud > 0)
      rewards->addWidget(
          rewardLine(mission.oud, QStringLiteral("park"), kOudMark, QStringLiteral("missionOud"), body), 0,
          Qt::AlignLeft | Qt::AlignAbsolute);
    // The stretch keeps the reward lines at the top when the texts beside them are taller.
    rewards->addStretch(1);
    top->addLayout(rewards);
  }
  col->addLayout(top);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(12);
  auto* barCol = new QVBoxLayout;
  barCol->setSpacing(2);
  // The bar and percentText both read mission.fraction(), so the fill and the shown percent agree.
  auto* bar = new FillBar(mission.fraction(), barColor(mission), body);
  bar->setObjectName(QStringLiteral("missionBar"));
  barCol->addWidget(bar);
  auto* count = textLabel(progressText(mission), 12, 600, TazraPalette::mutedSand, body);
  count->setObjectName(QStringLiteral("missionProgress"));
  barCol->addWidget(count, 0, Qt::AlignRight | Qt::AlignAbsolute);
  bottom->addLayout(barCol, 1);

  // Claimed is tested first, so a claimed mission shows the check mark even when it is still
  // ready. A ready, unclaimed mission gets the button; anything else shows its percent.
  QWidget* action = nullptr;
  if (mission.claimed) {
    action = new QWidget(body);
    auto* h = new QHBoxLayout(action);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    h->addWidget(iconLabel(QStringLiteral("check_circle"), 18, TazraPalette::lightGold, action));
    h->addWidget(textLabel(QStringLiteral("استُلمت"), 14, 700, TazraPalette::lightGold, action));
    action->setObjectName(QStringLiteral("missionClaimed"));
  } else if (mission.ready()) {
    auto* claim = new QPushButton(QStringLiteral("استلام"), body);
    claim->setObjectName(QStringLiteral("missionClaim"));
    claim->setFont(cairoFont(15, 800));
    claim->setCursor(Qt::PointingHandCursor);
    claim->setMinimumHeight(38);
    claim->setStyleSheet(dialogButtonStyle(true));
    // onClaim is moved into the lambda and checked before the call, so an empty function makes the
    // button do nothing. The card is the connection's context, so the connection is removed when
    // the card is destroyed.
    connect(claim, &QPushButton::clicked, this, [onClaim = std::move(onClaim)] {
      if (onClaim) onClaim();
    });
    action = claim;
  } else {
    action = textLabel(percentText(mission), 15, 800, TazraPalette::lightGold, body);
    action->setObjectName(QStringLiteral("missionPercent"));
  }
  bottom->addWidget(action, 0, Qt::AlignVCenter);
  col->addLayout(bottom);
  // The frame takes the body only after every row is in place.
  setChild(body);
}
