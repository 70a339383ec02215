/*
 * Builds the framed rows of the friends lists and their parts. DotAvatar paints the player's
 * picture and frame, plus a presence dot when online state is known. The button builders restyle
 * the dialog button style for narrow rows. row puts lead, name and detail, and buttons inside a
 * GoldenFrame, and tags each button and the frame with the row's publicId so handlers and tests
 * can tell rows apart.
 */
#include "friend_rows.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "cosmetics_visuals.h"
#include "elements/golden_frame.h"
#include "elements/kit_paint.h"
#include "elements/outside_text.h"
#include "elements/player_avatar.h"
#include "screens/settings/settings_rows.h"
#include "theme.h"

namespace {

// Avatar radius in pixels, also used to place the dot.
constexpr double kRadius = 20;

class DotAvatar : public QWidget {
 public:
  DotAvatar(const QString& picture, const QString& frameId, std::optional<bool> online, QWidget* parent)
      : QWidget(parent),
        _picture(PlayerAvatar::decodeAvatar(picture)),
        _frame(frameStyleOf(frameId)),
        _online(online) {
    setObjectName(QStringLiteral("friendAvatar"));
    // The widget fits the avatar plus its frame ring with 3 px spare on each side; for example, a
    // ring width of 4 gives 2 * (20 + 4) + 6 = 54.
    const int side = int(2 * (kRadius + PlayerAvatar::ringWidth(kRadius, _frame))) + 6;
    setFixedSize(side, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    PlayerAvatar::paint(&p, c, kRadius, _picture, _frame);
    // An empty `online` means presence is unknown or not wanted, so no dot is drawn.
    if (!_online) return;
    // The dot sits on the avatar's lower physical right, whatever the direction of the layout.
    const double r = 6;
    // 0.72 * 20 = 14.4 px right and down from the centre puts the dot near the rim. Painter
    // coordinates are not mirrored, so this stays bottom-right in right-to-left layouts.
    const QPointF at = c + QPointF(kRadius * 0.72, kRadius * 0.72);
    p.setPen(QPen(argb(TazraPalette::night), 2));
    // The ring drawn in the night colour separates the dot from the picture under it.
    p.setBrush(*_online ? QColor(0xFF43A047) : QColor(0xFF9E9E9E));
    p.drawEllipse(at, r, r);
  }

 private:
  QImage _picture;
  std::optional<FrameStyle> _frame;
  std::optional<bool> _online;
};

}  // namespace

namespace friend_rows {

QPushButton* textButton(const QString& label, const QString& objectName, bool filled, QWidget* parent) {
  auto* b = new QPushButton(label, parent);
  b->setObjectName(objectName);
  b->setFont(cairoFont(14, 800));
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(36);
  // Narrower than in dialogs: a request's row holds three buttons on the narrowest phone.
  b->setStyleSheet(dialogButtonStyle(filled)
                       .replace(QLatin1String("padding:0 15px"), QLatin1String("padding:0 8px"))
                       .replace(QLatin1String("padding:0 17px"), QLatin1String("padding:0 10px")));
  return b;
}

QPushButton* iconButton(const QString& icon, const QString& tooltip, const QString& objectName, QRgb color,
                        QWidget* parent) {
  auto* b = new QPushButton(materialIcon(icon), parent);
  b->setObjectName(objectName);
  b->setToolTip(tooltip);
  b->setAccessibleName(tooltip);
  b->setFont(iconFont(24));
  b->setCursor(Qt::PointingHandCursor);
  b->setFixedSize(36, 36);
  // The same colour fills %1 for both the normal and disabled states, so a disabled icon, such as
  // the request-sent mark, does not grey out.
  b->setStyleSheet(
      QStringLiteral("QPushButton{color:%1;background:transparent;border:none;border-radius:20px;}"
                     "QPushButton:hover{background:rgba(245,213,138,0.14);}"
                     "QPushButton:focus{background:rgba(245,213,138,0.22);}"
                     "QPushButton:disabled{color:%1;}")
          .arg(argb(color).name()));
  return b;
}

QWidget* avatar(const QString& picture, const QString& frameId, std::optional<bool> online, QWidget* parent) {
  return new DotAvatar(picture, frameId, online, parent);
}

OutsideLabel* codeLine(const QString& code, QWidget* parent) {
  auto* label = outsideLabel(12, 500, TazraPalette::mutedSand, parent);
  // The code is shown as outside text, limited to kNameChars.
  label->setOutsideText(code, outside_text::kNameChars);
  return label;
}

QWidget* row(const QString& publicId, QWidget* lead, const QString& name, QWidget* detail,
             const QList<QWidget*>& buttons, QWidget* parent) {
  // `content` has no parent until the GoldenFrame below takes it.
  auto* content = new QWidget;
  auto* h = new QHBoxLayout(content);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(6);
  h->addWidget(lead);
  auto* text = new QWidget(content);
  auto* col = new QVBoxLayout(text);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* nameLabel = outsideLabel(16, 700, TazraPalette::sand, text);
  nameLabel->setObjectName(QStringLiteral("friendName"));
  nameLabel->setName(name);
  col->addWidget(nameLabel);
  if (detail) col->addWidget(detail);
  h->addWidget(text, 1);
  for (QWidget* b : buttons) {
    // Every button carries the row's code, so a handler or test can tell which row it belongs to.
    b->setProperty("publicId", publicId);
    h->addWidget(b);
  }
  GoldenFrameStyle style;
  style.padding = QMargins(8, 6, 8, 6);
  style.margin = QMargins(0, 3, 0, 3);
  auto* frame = new GoldenFrame(content, style, parent);
  // The frame carries the code too, so a row can be found by player.
  frame->setProperty("publicId", publicId);
  return frame;
}

}  // namespace friend_rows
