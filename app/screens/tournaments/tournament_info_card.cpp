/*
 * Builds the tournament detail's first card. The free functions in tournament_info decide which
 * fact rows apply and what each says. CodeChip paints the invite code as a dashed, tappable
 * button. TournamentInfoCard stacks the name, status chip, kind badge, description, the rows, the
 * schedule line and the chip in one column inside its frame. The card keeps its own copy of the
 * tournament so that refresh can redraw the schedule line later against a new time.
 */
#include "screens/tournaments/tournament_info_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "elements/gold_text.h"
#include "elements/outside_text.h"
#include "screens/tournaments/tournament_badges.h"
#include "theme.h"

namespace tournament_info {

namespace {

// The amount, a space, then the tournament's own unit word; e.g. entryFee 50 gives "50 " followed
// by feeUnit().
QString fee(const Tournament& t) {
  return QString::number(t.entryFee) + QLatin1Char(' ') + t.feeUnit();
}

// True when either currency is positive; zero and negative amounts both count as no currency.
bool hasCurrency(qint64 baraa, qint64 oud) {
  return baraa > 0 || oud > 0;
}

}  // namespace

// A player-made tournament (ownerId set) with a positive fee and no positive currency prize shows
// the fee times the players as its pool. Every other case, including an owned tournament with no
// fee, uses prizeLabel.
QString championPrize(const Tournament& t) {
  if (t.ownerId && t.entryFee > 0 && !hasCurrency(t.prizeBaraa, t.prizeOud))
    return QStringLiteral("جائزة الفائز: مجمّع الرسوم (") + fee(t) + QStringLiteral(" × المشاركين)");
  return QStringLiteral("🥇 جائزة البطل: ") + tournament_text::prizeLabel(t);
}

// Appends in a fixed order. The players and champion-prize rows always appear; each other row
// appears only when its test holds. The gold flag (fourth field) is set only on the tier,
// champion-prize and item rows.
QList<Row> rows(const TournamentDetail& detail) {
  const Tournament& t = detail.tournament;
  QList<Row> out;
  // Only this row fills `name`, so only it gets the two-label line in the card; it needs both an
  // owner and a known owner name.
  if (t.ownerId && t.ownerName) out.append({"owner", QStringLiteral("المنظّم: "), *t.ownerName});
  // e.g. 5 registered in a capacity of 8 reads "5 / 8".
  out.append({"players", QStringLiteral("المسجّلون: ") + QString::number(detail.registered) +
                             QStringLiteral(" / ") + QString::number(t.capacity)});
  if (t.isDouble()) out.append({"format", QStringLiteral("النظام: إقصاء مزدوج (خسارتان للخروج)")});
  if (t.hasTier())
    out.append({"tier",
                QStringLiteral("المستوى: ") + tournament_text::tierEmblem(t.tier) + QLatin1Char(' ') +
                    tournament_text::tierWord(t.tier),
                {},
                true});
  if (t.entryFee > 0) out.append({"fee", QStringLiteral("رسوم الدخول: ") + fee(t)});
  out.append({"prize", championPrize(t), {}, true});
  if (hasCurrency(t.prize2Baraa, t.prize2Oud))
    out.append({"prize2",
                QStringLiteral("🥈 جائزة الوصيف: ") + tournament_text::runnerUpPrizeLabel(t)});
  if (hasCurrency(t.prize3Baraa, t.prize3Oud))
    out.append(
        {"prize3", QStringLiteral("🥉 جائزة الثالث: ") + tournament_text::thirdPrizeLabel(t)});
  if (t.hasItemPrize())
    out.append({"item", QStringLiteral("🎁 جائزة حصرية للبطل من التطبيق (شارة/لقب/ثيم)"), {}, true});
  return out;
}

// Needs a code to be present and the viewer to be either its owner or registered.
bool showsCode(const TournamentDetail& detail) {
  return detail.tournament.code && (detail.isOwner || detail.isRegistered);
}

}  // namespace tournament_info

namespace {

constexpr int kChipHeight = 38;
const QString kCodeLead = QStringLiteral("كود الدعوة: ");

// The wrapped labels keep line breaks; these texts are one paragraph whatever they hold.
QString oneParagraph(const QString& text) {
  return outside_text::cleaned(text, outside_text::kLineChars, false);
}

QFont codeFont() {
  return cairoFont(16, 800, 3);
}

// A plain-text, wrapping label: gold rows are weight 700 in light gold, the rest weight 500 in
// sand.
QLabel* factLabel(const QString& text, bool gold, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(cairoFont(14, gold ? 700 : 500));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, argb(gold ? TazraPalette::lightGold : TazraPalette::sand));
  label->setPalette(pal);
  return label;
}

}  // namespace

// The accessible name joins the lead words and the cleaned code, so it matches the text the chip
// paints; the fixed policy keeps the chip at its hint size instead of stretching.
CodeChip::CodeChip(const QString& code, QWidget* parent)
    : KitButton(parent), _code(outside_text::cleaned(code, 16)) {
  setObjectName(QStringLiteral("tournamentCodeChip"));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(kCodeLead + _code);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Lead text and code are measured in their own fonts, plus 64 px of room for the side insets, the
// code's extra 4 px and the icon; e.g. 100 + 80 gives a 244 px wide chip.
QSize CodeChip::sizeHint() const {
  const double lead = QFontMetricsF(cairoFont(14, 600)).horizontalAdvance(kCodeLead);
  const double code = QFontMetricsF(codeFont()).horizontalAdvance(_code);
  return {int(lead + code) + 64, kChipHeight};
}

void CodeChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by 1.5 px so the 1.2 px dashed border stays inside the widget.
  const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  // The fill doubles its opacity while the button is held down.
  p.setBrush(withOpacity(TazraPalette::gold, isDown() ? 0.28 : 0.14));
  p.setPen(QPen(withOpacity(TazraPalette::gold, 0.6), 1.2, Qt::DashLine));
  p.drawRoundedRect(box, 10, 10);
  // Reading order from the right: the words, the code (its letters left to right), the copy icon.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QFont leadFont = cairoFont(14, 600);
  const double leadWidth = QFontMetricsF(leadFont).horizontalAdvance(kCodeLead);
  const QRectF inner = box.adjusted(12, 0, -12, 0);
  // Right to left, the lead sits at the inner right edge and the code and icon follow leftwards;
  // otherwise all three run rightwards from the inner left edge.
  const QRectF leadBox = rtl ? QRectF(inner.right() - leadWidth, inner.top(), leadWidth, inner.height())
                             : QRectF(inner.left(), inner.top(), leadWidth, inner.height());
  p.setFont(leadFont);
  p.setPen(argb(TazraPalette::sand));
  p.drawText(leadBox, Qt::AlignCenter, kCodeLead);
  // 4 px of slack over the measured width, so the centred code has a little room.
  const double codeWidth = QFontMetricsF(codeFont()).horizontalAdvance(_code) + 4;
  const QRectF codeBox = rtl ? QRectF(leadBox.left() - codeWidth, inner.top(), codeWidth, inner.height())
                             : QRectF(leadBox.right(), inner.top(), codeWidth, inner.height());
  p.setFont(codeFont());
  p.setPen(argb(TazraPalette::lightGold));
  // U+2066 and U+2069 isolate the code as left-to-right text, so its letters keep their order
  // beside the Arabic words.
  p.drawText(codeBox, Qt::AlignCenter, QChar(0x2066) + _code + QChar(0x2069));
  // A 22 px icon box with a 4 px gap after the code on either side.
  const QRectF iconBox = rtl ? QRectF(codeBox.left() - 26, inner.top(), 22, inner.height())
                             : QRectF(codeBox.right() + 4, inner.top(), 22, inner.height());
  paintIcon(&p, iconBox, u"content_copy", argb(TazraPalette::lightGold), 18);
  if (hasFocus()) paintFocusMark(&p, box, 10);
}

// Everything is laid out on a parentless inner widget, which setChild hands to the frame at the
// end.
TournamentInfoCard::TournamentInfoCard(const TournamentDetail& detail, qint64 now,
                                       std::function<void()> copyCode, QWidget* parent)
    : GoldenFrame(nullptr, {}, parent), _t(detail.tournament) {
  setObjectName(QStringLiteral("tournamentInfoCard"));
  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);

  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  auto* name = new OutsideLabel(OutsideLabel::Fit::Wrap, inner);
  name->setObjectName(QStringLiteral("tournamentName"));
  name->setOutsideText(oneParagraph(_t.name), outside_text::kLineChars);
  name->setFont(cairoFont(20, 800));
  QPalette gold = name->palette();
  gold.setColor(QPalette::WindowText, argb(TazraPalette::lightGold));
  name->setPalette(gold);
  top->addWidget(name, 1);
  // The name takes the stretch; the status chip keeps its size and hugs the top when the name
  // wraps.
  top->addWidget(new TournamentStatusChip(_t.state(), inner), 0, Qt::AlignTop);
  col->addLayout(top);

  auto* kind = new TournamentKindBadge(_t, inner);
  // The badge is always built but only added when it has something to show.
  if (!kind->isEmpty()) col->addWidget(kind, 0, Qt::AlignLeading);
  // The description row needs a description that is present and not empty.
  if (_t.description && !_t.description->isEmpty()) {
    auto* about = new OutsideLabel(OutsideLabel::Fit::Wrap, inner);
    about->setObjectName(QStringLiteral("tournamentDescription"));
    about->setOutsideText(oneParagraph(*_t.description), outside_text::kLineChars);
    about->setFont(cairoFont(13.5, 400));
    QPalette muted = about->palette();
    muted.setColor(QPalette::WindowText, argb(TazraPalette::mutedSand));
    about->setPalette(muted);
    col->addWidget(about);
  }
  col->addSpacing(4);

  for (const tournament_info::Row& row : tournament_info::rows(detail)) {
    QLabel* label = factLabel(row.text, row.gold, inner);
    label->setObjectName(QStringLiteral("tournamentRow_") + row.key);
    // A row with no name is just one wrapping label.
    if (row.name.isEmpty()) {
      col->addWidget(label);
      continue;
    }
    // A name in a label of its own beside the words, so the line keeps its order whatever the name holds.
    label->setWordWrap(false);
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->addWidget(label);
    // The name label takes the rest of the line and the same colour as the words before it.
    auto* who = new OutsideLabel(OutsideLabel::Fit::Line, inner);
    who->setObjectName(QStringLiteral("tournamentRowName_") + row.key);
    who->setName(row.name);
    who->setFont(cairoFont(14, 700));
    who->setPalette(label->palette());
    line->addWidget(who, 1);
    col->addLayout(line);
  }

  _schedule = new OutsideLabel(OutsideLabel::Fit::Wrap, inner);
  _schedule->setObjectName(QStringLiteral("tournamentSchedule"));
  _schedule->setFont(cairoFont(13.5, 600));
  QPalette muted = _schedule->palette();
  muted.setColor(QPalette::WindowText, argb(TazraPalette::mutedSand));
  _schedule->setPalette(muted);
  col->addWidget(_schedule);
  // Fills the schedule line once now; later refresh calls with a new time redraw it.
  refresh(now);

  if (tournament_info::showsCode(detail)) {
    _chip = new CodeChip(*_t.code, inner);
    // The callback is captured by value and checked, so an empty function makes a tap do nothing.
    connect(_chip, &QAbstractButton::clicked, this, [copyCode] {
      if (copyCode) copyCode();
    });
    col->addWidget(_chip, 0, Qt::AlignLeading);
  }
  setChild(inner);
}

// _schedule is a QPointer, so a label already deleted is skipped rather than touched.
void TournamentInfoCard::refresh(qint64 now) {
  if (_schedule)
    _schedule->setOutsideText(oneParagraph(tournament_text::scheduleLabel(_t, now)),
                              outside_text::kLineChars);
}
