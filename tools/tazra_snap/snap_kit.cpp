// `kit`: a gallery of every element of the visual kit on the desert background; with --page scaffold, the
// page frame itself (the size decides between the desktop and the phone layout).

#include <QBuffer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app.h"
#include "elements/board_painter.h"
#include "elements/custom_bottom_bar.h"
#include "elements/desert_background.h"
#include "elements/desert_scaffold.h"
#include "elements/desktop_rail.h"
#include "elements/gold_button.h"
#include "elements/gold_text.h"
#include "elements/golden_frame.h"
#include "elements/logo_header.h"
#include "elements/ornament.h"
#include "elements/player_avatar.h"
#include "elements/player_card.h"
#include "snap_registry.h"
#include "theme.h"

namespace {

// A sample player picture (a sunset over a dune) in Base64, as the server would send it.
QString samplePicture() {
  // Renders either a gallery of the visual kit or a DesertScaffold page frame holding sample
  // content. samplePicture paints a small scene and encodes it as PNG in Base64, the form
  // PlayerAvatar is given. caption and labelled put a muted caption under each element. Gallery
  // arranges the elements in three columns and puts the desktop rail and the bottom bar at its
  // edges. It paints the desert background behind them. renderKit sets right-to-left direction on
  // whichever root it builds before snapping it.
  QImage img(96, 96, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient sky(0, 0, 0, 96);
  sky.setColorAt(0, QColor(0x3B, 0x6E, 0xA8));
  sky.setColorAt(1, QColor(0xF0, 0xA0, 0x60));
  p.fillRect(img.rect(), sky);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0xFF, 0xE0, 0x80));
  p.setPen(Qt::NoPen);
  // A 16-pixel sun at (60, 44), above the dune drawn next.
  p.drawEllipse(QPointF(60, 44), 16, 16);
  p.setBrush(QColor(0xC9, 0x8A, 0x3A));
  // The ellipse extends past the left, right and bottom edges, so only its top arc shows as the
  // dune's crest.
  p.drawEllipse(QRectF(-30, 60, 160, 80));
  // The painter must end before the image is saved, while it still paints on the image.
  p.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  // Base64 is ASCII only, so Latin-1 decoding keeps it unchanged.
  return QString::fromLatin1(png.toBase64());
}

QLabel* caption(const QString& text) {
  auto* l = new QLabel(text);
  l->setFont(cairoFont(11));
  QPalette pal = l->palette();
  // The caption is the muted sand colour at 80 percent opacity.
  pal.setColor(QPalette::WindowText, withOpacity(TazraPalette::mutedSand, 0.8));
  l->setPalette(pal);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

QWidget* labelled(QWidget* element, const QString& text) {
  auto* box = new QWidget;
  auto* v = new QVBoxLayout(box);
  // The element is centred, and the caption fills the width under it and centres its text.
  v->setContentsMargins(4, 4, 4, 4);
  v->setSpacing(2);
  v->addWidget(element, 0, Qt::AlignHCenter);
  v->addWidget(caption(text));
  return box;
}

QWidget* cardText(const QString& text) {
  auto* l = new QLabel(text);
  l->setFont(cairoFont(14, 600));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, argb(TazraPalette::sand));
  l->setPalette(pal);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

// Small previews of the board theme grid, as the store shows them.
class ThemePreview : public QWidget {
 public:
  // The theme is looked up once, and the preview is a fixed 64 by 64.
  explicit ThemePreview(const QString& id) : _theme(boardThemeOf(id)) { setFixedSize(64, 64); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The diagonal gradient runs through the theme's three surface colours, with the second at 55
    // percent.
    QLinearGradient g(0, 0, 64, 64);
    g.setColorAt(0, _theme.surface1);
    g.setColorAt(0.55, _theme.surface2);
    g.setColorAt(1, _theme.surface3);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    // The theme's lines are painted over the filled rounded square at the widget's size.
    ThemeLinesPainter(_theme.lineColor).paint(&p, size());
  }

 private:
  BoardTheme _theme;
};

class Gallery : public QWidget {
 public:
  Gallery() {
    // Columns 0 to 2 each take rows 0 and 1, the rail takes column 3, and the bottom bar fills row
    // 2 across all four columns.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(6);

    // Column 0: logo header, ornament, gold text.
    auto* left = new QVBoxLayout;
    left->addWidget(
        labelled(new LogoHeader(QStringLiteral("تازرا"), QStringLiteral("assets/images/logo.png")),
                 QStringLiteral("LogoHeader")));
    left->addWidget(
        labelled(new LogoHeader(QStringLiteral("تازرا"), QStringLiteral("assets/images/none.png")),
                 QStringLiteral("LogoHeader — no picture")));
    left->addStretch();
    grid->addLayout(left, 0, 0, 2, 1);

    // Column 1: texts, frames and buttons.
    auto* mid = new QVBoxLayout;
    mid->setSpacing(10);
    mid->addWidget(new GoldText(QStringLiteral("نص ذهبي بالخط العريض"), GoldTextStyle{30, 800}));
    mid->addWidget(new GoldText(QStringLiteral("عنوان قسم"), GoldTextStyle{17, 700}));
    mid->addWidget(labelled(new Ornament, QStringLiteral("Ornament")));
    auto* frames = new QHBoxLayout;
    frames->setSpacing(28);
    frames->addWidget(new GoldenFrame(cardText(QStringLiteral("إطار ذهبي"))));
    GoldenFrameStyle plain;
    plain.glow = false;
    frames->addWidget(new GoldenFrame(cardText(QStringLiteral("بلا توهّج")), plain));
    GoldenFrameStyle square;
    // A radius of 1, smaller than the golden rim, leaves the card corners square.
    square.radius = CornerRadii::all(1);  // smaller than the rim: square card corners
    frames->addWidget(new GoldenFrame(cardText(QStringLiteral("زوايا مربعة")), square));
    mid->addLayout(frames);
    mid->addWidget(new GoldButton(QStringLiteral("العب ضد الحاسوب"), QStringLiteral("smart_toy"), [] {}));
    mid->addWidget(new GoldButton(
        QStringLiteral("اللعب عبر الإنترنت"), QStringLiteral("public"), [] {}, 56));
    mid->addWidget(new PlayerCard(
        {QStringLiteral("سيدي محمد ولد أحمد"), QStringLiteral("ذهبي II • 1450 نقطة"), true, 12500, 42},
        new PlayerAvatar(samplePicture(), 28, QStringLiteral("frame_gold")), [] {}));
    mid->addWidget(new PlayerCard({QStringLiteral("لاعب"), QStringLiteral("مبتدئ"), false, 0, 0},
                                  new PlayerAvatar(QString(), 28), [] {}));
    mid->addStretch();
    grid->addLayout(mid, 0, 1, 2, 1);

    // Column 2: avatars in every frame, the fallback picture, theme previews.
    auto* right = new QVBoxLayout;
    auto* avatars = new QGridLayout;
    const QString picture = samplePicture();
    int i = 0;
    avatars->addWidget(labelled(new PlayerAvatar(picture, 26), QStringLiteral("picture")), 0, i++);
    avatars->addWidget(labelled(new PlayerAvatar(QString(), 26), QStringLiteral("none")), 0, i++);
    avatars->addWidget(
        labelled(new PlayerAvatar(QStringLiteral("@@not base64@@"), 26), QStringLiteral("bad")), 0, i++);
    // Frames continue the numbering at 3, so they fill four columns a row: 3 is row 0 column 3,
    // and 4 is row 1 column 0. Odd numbers use the picture and even ones none. mid(6) drops the
    // key's first six characters, so "frame_gold" becomes "gold".
    for (auto it = kFrameStyles.cbegin(); it != kFrameStyles.cend(); ++it, ++i)
      avatars->addWidget(
          labelled(new PlayerAvatar(i % 2 ? picture : QString(), 26, it.key()), it.key().mid(6)), i / 4,
          i % 4);
    right->addLayout(avatars);
    auto* fallback = new GoldFallback;
    fallback->setFixedSize(220, 110);
    right->addWidget(labelled(fallback, QStringLiteral("GoldFallback")));
    auto* themes = new QHBoxLayout;
    for (const QString& id : {"board_default", "board_oasis", "board_night", "board_hodh"})
      themes->addWidget(labelled(new ThemePreview(id), id.mid(6)));
    right->addLayout(themes);
    right->addStretch();
    grid->addLayout(right, 0, 2, 2, 1);

    // The side rail at the far end and the bottom bar across the foot.
    auto* rail = new DesktopRail(3);
    rail->setMinimumHeight(560);
    grid->addWidget(rail, 0, 3, 2, 1);
    grid->addWidget(new CustomBottomBar(2), 2, 0, 1, 4);
    // Column 1 takes all spare width, and the side columns keep their natural width.
    grid->setColumnStretch(1, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    DesertBackground::paint(&p, QRectF(rect()));
  }
};

QImage renderKit(const SnapRequest& req, QString* error) {
  const QString page = req.value(QStringLiteral("page"), QStringLiteral("gallery"));
  QWidget* root = nullptr;
  if (page == QLatin1String("gallery")) {
    root = new Gallery;
  } else if (page == QLatin1String("scaffold")) {
    bool ok = true;
    // Default 2 and range -1..4. The value is passed to the scaffold as its current section.
    const int section = req.intValue(QStringLiteral("section"), 2, -1, 4, &ok);
    if (!ok) {
      *error = QStringLiteral("--section wants -1..4");
      return {};
    }
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->addWidget(new GoldenFrame(cardText(QStringLiteral("محتوى الصفحة"))));
    v->addWidget(new GoldButton(QStringLiteral("شراء"), QStringLiteral("shopping_cart"), [] {}));
    v->addStretch();
    // A bell emoji in a 48 by 48 label is the scaffold's one action.
    auto* action = new QLabel(QStringLiteral("\U0001F514"));
    action->setFont(cairoFont(22));
    action->setFixedSize(48, 48);
    action->setAlignment(Qt::AlignCenter);
    // The back button is shown unless --no-back is given.
    root = new DesertScaffold(QStringLiteral("المتجر"), body, section, !req.has(QStringLiteral("no-back")),
                              {action});
  } else {
    *error = QStringLiteral("--page wants gallery or scaffold");
    return {};
  }
  // The app's direction: right to left everywhere.
  root->setLayoutDirection(Qt::RightToLeft);
  return snapWidget(root, req);
}

const bool kitRegistered = registerSnap(
    {QStringLiteral("kit"),
     QStringLiteral(
         "  --page gallery|scaffold  every element (default; best at --size 1280x1150), or the page frame\n"
         "  --section N              the scaffold's current section, -1..4 (default 2)\n"
         "  --no-back                the scaffold without its back button\n"),
     renderKit});

}  // namespace
