/*
 * Builds the local player's card as a golden frame holding a single row: the avatar in a ring, a
 * column with the name, the subtitle pill and the balances, and a chevron disc. Small local
 * widgets paint the ring, the icons, the pill and the disc. styled sets a label's font and text
 * colour through its palette, and label makes a plain-text label for text the app supplies itself.
 * The name and the subtitle go through OutsideLabel instead, so they are cleaned and bounded. The
 * balances line shows the two amounts only once the data is loaded, and otherwise a connection
 * state.
 */
#include "player_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "golden_frame.h"
#include "kit_paint.h"
#include "outside_text.h"
#include "player_avatar.h"
#include "theme.h"

namespace {

// The avatar inside a dark circle with a light-gold border.
class AvatarRing : public QWidget {
 public:
  explicit AvatarRing(PlayerAvatar* avatar, QWidget* parent = nullptr) : QWidget(parent) {
    // From here on the avatar belongs to the ring and is destroyed with it.
    avatar->setParent(this);
    // The avatar's diameter plus a 2.5 gap and a 2-pixel border on each side. An avatar of radius
    // 30 gives 60 + 5 + 4 = 69.
    const int side = qRound(2 * avatar->radius() + 2 * 2.5 + 4);
    // A framed avatar's widget also holds its ring and shadow and can be larger than the circle,
    // so the larger of the two sizes is used.
    setFixedSize(std::max(side, avatar->width()), std::max(side, avatar->height()));
    avatar->move((width() - avatar->width()) / 2, (height() - avatar->height()) / 2);
    // The circle's outer edge: for radius 30 this is 34.5.
    _radius = avatar->radius() + 2.5 + 2;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromRgba(0xFF3E2816));
    p.setPen(QPen(argb(TazraPalette::lightGold), 2));
    // Drawn 1 inside _radius so that the 2-pixel pen, centred on the path, ends exactly at
    // _radius.
    p.drawEllipse(QRectF(rect()).center(), _radius - 1, _radius - 1);
  }

 private:
  double _radius = 0;
};

// A small painted icon in a fixed box.
class Icon : public QWidget {
 public:
  Icon(const QString& name, QColor colour, int size, QWidget* parent = nullptr)
      : QWidget(parent), _name(name), _colour(colour), _size(size) {
    // One pixel of room on each side of the icon's size.
    setFixedSize(size + 2, size + 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintIcon(&p, QRectF(rect()), _name, _colour, _size);
  }

 private:
  QString _name;
  QColor _colour;
  int _size;
};

// The pill behind the subtitle.
class Pill : public QWidget {
 public:
  explicit Pill(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(withOpacity(TazraPalette::gold, 0.12));
    p.setPen(QPen(withOpacity(TazraPalette::gold, 0.4), 1));
    // The half-pixel inset keeps the 1-pixel pen inside the widget. A corner radius of 20 rounds
    // both ends fully for a pill up to 40 high.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
  }
};

// The gold disc with a white chevron pointing towards the profile.
class ChevronDisc : public QWidget {
 public:
  explicit ChevronDisc(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(54, 54); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs along the box's diagonal, light at the top left and dark at the bottom
    // right.
    QLinearGradient g(0, 0, 54, 54);
    g.setColorAt(0, QColor::fromRgba(0xFFFFE7A6));
    g.setColorAt(0.5, QColor::fromRgba(0xFFD6A64A));
    g.setColorAt(1, QColor::fromRgba(0xFF9A6A1F));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(rect()));
    paintIcon(&p, QRectF(rect()), u"chevron_left", Qt::white, 30);
  }
};

// A template so the caller gets back its own type, for example an OutsideLabel* on which setName
// can still be called. QLabel draws its text in the palette's WindowText colour.
template <typename Label>
Label* styled(Label* l, const QFont& font, QColor colour) {
  l->setFont(font);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, colour);
  l->setPalette(pal);
  return l;
}

QLabel* label(const QString& text, const QFont& font, QColor colour) {
  auto* l = styled(new QLabel, font, colour);
  // Plain text, so the label never reads its text as markup.
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  return l;
}

}  // namespace

GoldenFrameStyle PlayerCard::_style() {
  GoldenFrameStyle style;
  style.padding = QMargins(14, 12, 14, 12);
  return style;
}

PlayerCard::PlayerCard(const PlayerCardData& data, PlayerAvatar* avatar, std::function<void()> onTap,
                       QWidget* parent)
    : GoldenFrame(nullptr, _style(), parent) {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(14);
  // AvatarRing reparents the avatar to itself, so PlayerCard's ownership passes on to the ring.
  h->addWidget(new AvatarRing(avatar));

  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  auto* name = styled(new OutsideLabel, cairoFont(18, 700), Qt::white);
  // setName isolates the name, so its direction cannot reorder the pill and balances laid out
  // beside it.
  name->setName(data.name);
  // Even a long name cannot widen the card beyond this.
  name->setMaximumWidth(260);
  column->addWidget(name);

  auto* pill = new Pill;
  auto* pillRow = new QHBoxLayout(pill);
  pillRow->setContentsMargins(10, 2, 10, 2);
  pillRow->setSpacing(4);
  pillRow->addWidget(new Icon(QStringLiteral("emoji_events"), argb(TazraPalette::lightGold), 13));
  auto* subtitle = styled(new OutsideLabel, cairoFont(11), argb(TazraPalette::lightGold));
  subtitle->setOutsideText(data.subtitle);
  pillRow->addWidget(subtitle);
  auto* pillLine = new QHBoxLayout;
  pillLine->addWidget(pill);
  // The stretch keeps the pill only as wide as its icon and text, on the leading side.
  pillLine->addStretch();
  column->addLayout(pillLine);

  auto* balances = new QHBoxLayout;
  balances->setSpacing(4);
  if (data.loaded) {
    const QColor amount = QColor::fromRgba(0xFFFFD700);
    balances->addWidget(new Icon(QStringLiteral("circle"), QColor::fromRgba(0xFF8A5C49), 14));
    balances->addWidget(label(QString::number(data.baraa), cairoFont(14, 700), amount));
    balances->addWidget(label(QStringLiteral("بعرة"), cairoFont(12), argb(TazraPalette::sand)));
    balances->addSpacing(10);
    balances->addWidget(new Icon(QStringLiteral("park"), QColor::fromRgba(0xFFB5793B), 14));
    balances->addWidget(label(QString::number(data.oud), cairoFont(14, 700), amount));
    balances->addWidget(label(QStringLiteral("عود"), cairoFont(12), argb(TazraPalette::sand)));
  } else {
    // connecting starts out true, so data that does not say otherwise shows the connecting state.
    const QString state = data.connecting ? QStringLiteral("جارٍ الاتصال…") : QStringLiteral("غير متصل");
    auto* stateLabel = label(state, cairoFont(12), argb(TazraPalette::mutedSand));
    stateLabel->setObjectName(QStringLiteral("cardConnection"));
    balances->addWidget(stateLabel);
  }
  balances->addStretch();
  column->addLayout(balances);
  // Stretch 1 gives the column all the spare width, which pushes the chevron to the far end of the
  // row.
  h->addLayout(column, 1);
  h->addWidget(new ChevronDisc);

  setChild(row);
  setTapAction(std::move(onTap));
}
