/*
 * Builds the home menu. A round button opens at most one overlay panel at a time, anchored under
 * the button, with one row per entry of homeMenuEntries. A row click closes the panel, then runs
 * its entry with the anchor as context, if the anchor still exists. The panel swallows its own
 * presses, so any press reaching the overlay is outside it and closes it. place recomputes the
 * overlay and panel geometry from the host and the anchor each time.
 */
#include "home_menu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app.h"
#include "elements/kit_paint.h"
#include "navigator.h"
#include "screens/about/about_screen.h"
#include "screens/rules/rules_screen.h"
#include "theme.h"

namespace {

// Climbs the parents to the app and uses its content host. Without one, the widget's window is
// used.
QWidget* hostOf(QWidget* context) {
  for (QWidget* w = context; w; w = w->parentWidget())
    if (auto* app = qobject_cast<TazraApp*>(w)) return app->contentHost();
  return context->window();
}

// The dark card with a gold rim the rows stand on.
class MenuPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Accepted here, so a press on the panel never reaches HomeMenu::mousePressEvent, which would
  // close the menu.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, argb(0xFF4A2F22));
    g.setColorAt(1, argb(TazraPalette::earth));
    p.setBrush(g);
    p.setPen(QPen(withOpacity(TazraPalette::gold, 0.8), 1.5));
    p.drawRoundedRect(box, 16, 16);
  }
};

// One row: the icon at the start (the right), the title after it.
class MenuRow : public KitButton {
 public:
  MenuRow(const QString& icon, const QString& title, QWidget* parent) : KitButton(parent), _icon(icon) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(HomeMenu::kRowHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (isDown() || underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, isDown() ? 36 : 18));
      p.drawRoundedRect(box, 12, 12);
    }
    paintFocusMark(&p, box, 12);
    // The icon takes 36 pixels at the right edge. The text box below leaves 56 pixels for it and
    // the gaps.
    const QRectF icon(box.right() - 40, box.top(), 36, box.height());
    paintIcon(&p, icon, _icon, argb(TazraPalette::lightGold), 24);
    p.setPen(argb(TazraPalette::sand));
    p.setFont(cairoFont(15, 700));
    const QRectF text(box.left() + 8, box.top(), box.width() - 56, box.height());
    // AlignAbsolute keeps "right" meaning the right side in a right-to-left layout.
    p.drawText(text, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, this->text());
  }

 private:
  QString _icon;
};

}  // namespace

QList<HomeMenuEntry> homeMenuEntries() {
  return {
      {QStringLiteral("menuRules"), QStringLiteral("menu_book"), RulesScreen::kTitle,
       [](QWidget* context) { openRulesScreen(context); }},
      {QStringLiteral("menuAbout"), QStringLiteral("info_outline"), QStringLiteral("حول اللعبة"),
       [](QWidget* context) {
         // Without a navigator above `context`, nothing opens.
         if (Navigator* nav = Navigator::of(context)) nav->push(new AboutScreen);
       }},
  };
}

HomeMenu::HomeMenu(QWidget* anchor, QList<HomeMenuEntry> entries, QWidget* host)
    : OverlayDialog(host), _anchor(anchor) {
  setObjectName(QStringLiteral("homeMenu"));
  _panel = new MenuPanel(this);
  _panel->setObjectName(QStringLiteral("homeMenuPanel"));
  auto* col = new QVBoxLayout(_panel);
  col->setContentsMargins(6, 6, 6, 6);
  col->setSpacing(2);
  for (const HomeMenuEntry& entry : entries) {
    auto* row = new MenuRow(entry.icon, entry.title, _panel);
    row->setObjectName(entry.name);
    // Guarded, because the anchor may be gone by the time a row is clicked.
    QPointer<QWidget> context = anchor;
    const auto open = entry.open;
    connect(row, &QAbstractButton::clicked, this, [this, context, open] {
      // Closing first only hides the panel and defers its deletion, so this lambda's captures stay
      // usable while `open` runs.
      closeMenu();
      if (context) open(context);
    });
    col->addWidget(row);
    _rows.append(row);
  }
  present();
}

void HomeMenu::mousePressEvent(QMouseEvent*) {
  // Presses on the panel are its own; anything reaching here fell outside it.
  closeMenu();
}

void HomeMenu::paintEvent(QPaintEvent*) {
  // A light veil: the page stays readable beneath, but is plainly not the thing to tap now.
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 90));
}

void HomeMenu::closeMenu() {
  // After the deferred deletion, the button's QPointer to the menu turns null, and the button can
  // open a new one.
  hide();
  deleteLater();
}

void HomeMenu::place() {
  QWidget* host = parentWidget();
  if (!host) return;
  // The overlay covers the whole host, so any press outside the panel lands on it.
  setGeometry(host->rect());
  const int height = _panel->sizeHint().height();
  // At most 240 wide, and no wider than the host minus both margins. A host 200 wide gives 180.
  const int width = std::min(kWidth, host->width() - 2 * kMargin);
  // Under the button, lined up with its outer edge and kept inside the window.
  QRect button = _anchor ? QRect(_anchor->mapTo(host, QPoint(0, 0)), _anchor->size()) : QRect();
  // A button in the host's right half gets the panel's right edge under its right edge, otherwise
  // its left edge under its left edge. Without an anchor the panel sits at the margin.
  int x = button.isNull()
              ? kMargin
              : (button.center().x() > host->width() / 2 ? button.right() - width : button.left());
  // The upper bound never drops below the margin. Host 400, width 240, button right edge at 390: x
  // = 150, which is exactly the largest x allowed.
  x = std::clamp(x, kMargin, std::max(kMargin, host->width() - width - kMargin));
  const int y = button.isNull() ? kMargin : button.bottom() + 4;
  _panel->setGeometry(x, y, width, height);
}

HomeMenuButton::HomeMenuButton(QWidget* parent) : KitButton(parent) {
  setObjectName(QStringLiteral("homeMenuButton"));
  setFixedSize(48, 48);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("القائمة"));
  setAccessibleName(QStringLiteral("القائمة"));
  connect(this, &QAbstractButton::clicked, this, [this] {
    // A click while the panel is open is ignored.
    if (_menu) return;
    _menu = new HomeMenu(this, homeMenuEntries(), hostOf(this));
  });
}

void HomeMenuButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
  if (isDown() || underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, isDown() ? 40 : 20));
    p.drawEllipse(box);
  }
  // The focus ring follows the round shape: its radius is half the smaller side, less the inset.
  paintFocusMark(&p, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), std::min(width(), height()) / 2.0 - 1.5);
  paintIcon(&p, box, u"menu", argb(TazraPalette::lightGold), std::min(box.width(), box.height()) * 0.68);
}
