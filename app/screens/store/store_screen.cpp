/*
 * Builds the store screen: a scaffold holding two balance chips, a sideways-scrolling row of type
 * tabs and a grid of cards for the current type. _rebuild is the one path that refreshes the
 * balances and replaces every card, and it runs on construction, on each tab change, on every
 * profile change and on every identity revision. Card buttons reach equip and buy, which pass the
 * request to the session. A "buy" profile event is taken by _onProfileChanged only while this
 * screen is in front, and it opens a reveal or a notice.
 */
#include "store_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "elements/desert_scaffold.h"
#include "elements/kit_button.h"
#include "elements/kit_paint.h"
#include "elements/player_avatar.h"
#include "elements/scroll_page.h"
#include "navigator.h"
#include "purchase_reveal.h"
#include "screens/common/coming_soon.h"
#include "services/app_session.h"
#include "services/sound_service.h"
#include "store_card.h"
#include "theme.h"

// One tab of the type bar.
class StoreTab : public KitButton {
 public:
  // The label is worked out once from the type, so sizeHint and paintEvent measure and draw the
  // same text.
  StoreTab(CosmeticType type, QWidget* parent) : KitButton(parent), _label(StoreScreen::tabLabel(type)) {
    setObjectName(QStringLiteral("storeTab_") + cosmeticTypeName(type));
    setCheckable(true);
    // Exclusivity is kept by the screen: the click handler and selectType set each tab's check
    // from the current type.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_label);
    setText(_label);
  }
  QSize sizeHint() const override {
    // The bold label's advance plus 36 px of padding; a label 100 px wide asks for 136 by 42.
    // minimumSizeHint returns the same, so the row scrolls rather than squeezing a tab.
    return {QFontMetrics(cairoFont(14, 700)).horizontalAdvance(_label) + 36, 42};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 2 px so the focus mark, drawn 1 px outside the box, still falls inside the widget.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    // The box painter returns the text colour for the checked or unchecked state, so the label
    // matches its box.
    const QColor ink = paintChoiceBox(&p, box, isChecked());
    p.setFont(cairoFont(14, 700));
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, _label);
    if (hasFocus()) paintFocusMark(&p, box.adjusted(-1, -1, 1, 1), 15);
  }

 private:
  QString _label;
};

// The cards in rows: as many columns as keep each tile at most the widest allowed, the tiles sharing the
// width, each as tall as its width over the ratio.
class StoreGrid : public QWidget {
 public:
  explicit StoreGrid(QWidget* parent = nullptr) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With height for width, the enclosing layout asks heightForWidth and gives the grid exactly
    // the height its rows need.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  void setCards(const QList<StoreCard*>& cards) {
    // Old cards are hidden at once but deleted later, so a card whose own signal led to this
    // rebuild is not destroyed while that signal is still running.
    for (StoreCard* c : std::as_const(_cards)) {
      c->hide();
      c->deleteLater();
    }
    _cards = cards;
    for (StoreCard* c : std::as_const(_cards)) {
      // Cards arrive without a parent from _rebuild; the grid takes ownership here.
      c->setParent(this);
      c->show();
    }
    _place();
    updateGeometry();
  }
  const QList<StoreCard*>& cards() const { return _cards; }

  // Width over a tile plus its gap, rounded up, and never fewer than one. At 600 px that is 600 /
  // 214 = 2.8, so 3 columns; at 214 px it is 1; at 0 px it is still 1.
  static int columns(int width) {
    return std::max(1, int(std::ceil(double(width) / (StoreScreen::kMaxTileWidth + StoreScreen::kTileGap))));
  }
  // The width left after the n - 1 gaps, shared evenly. At 600 px: (600 - 2 × 14) / 3 ≈ 190.7. A
  // zero width gives 0.
  static double tileWidth(int width) {
    const int n = columns(width);
    return std::max(0.0, double(width - (n - 1) * StoreScreen::kTileGap) / n);
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    if (_cards.isEmpty()) return 0;
    // Rows are a rounded-up division. For 7 cards in 3 columns at 600 px there are 3 rows, each
    // tile 190.7 / 0.78 ≈ 244.4 tall, so the height is 3 × 244.4 + 2 × 14 ≈ 761.2, which rounds up
    // to 762.
    const int rows = int((_cards.size() + columns(width) - 1) / columns(width));
    const double tileHeight = tileWidth(width) / StoreScreen::kTileRatio;
    return int(std::ceil(rows * tileHeight + (rows - 1) * StoreScreen::kTileGap));
  }
  // The hint is the height of the current cards at three full tiles' width.
  QSize sizeHint() const override { return {3 * StoreScreen::kMaxTileWidth, heightForWidth(600)}; }
  QSize minimumSizeHint() const override { return {120, 0}; }

 protected:
  void resizeEvent(QResizeEvent*) override { _place(); }

 private:
  void _place() {
    const int n = columns(width());
    const double w = tileWidth(width());
    const double h = w / StoreScreen::kTileRatio;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < _cards.size(); ++i) {
      const int row = i / n, col = i % n;
      // Catalogue order reads from the leading side.
      const double x = col * (w + StoreScreen::kTileGap);
      // Under right to left, the column's offset is measured from the right edge. At 600 px,
      // column 0 starts at 600 − 190.7 ≈ 409.3.
      const double left = rtl ? width() - x - w : x;
      _cards.at(i)->setGeometry(QRectF(left, row * (h + StoreScreen::kTileGap), w, h).toRect());
    }
  }

  QList<StoreCard*> _cards;
};

namespace {

// The row of tabs scrolls sideways, also under an ordinary mouse wheel, and keeps the chosen tab in view.
class TabScroll : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

  // The scroll is deferred to the event loop, so the tab's position is read after the layouts have
  // settled.
  void setCurrent(QWidget* tab) {
    _current = tab;
    // Once the row has its final geometry.
    QTimer::singleShot(0, this, [this] { _showCurrent(); });
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    // A new viewport width can push the chosen tab out of view, so it is brought back after each
    // resize.
    setCurrent(_current);
  }
  void wheelEvent(QWheelEvent* event) override {
    const QPoint delta = event->angleDelta();
    QScrollBar* bar = horizontalScrollBar();
    // The larger axis wins, so an ordinary vertical wheel scrolls the row sideways. When the row
    // has nothing to scroll, or there is no movement, the base class handles the event.
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    if (bar->maximum() == 0 || step == 0) return QScrollArea::wheelEvent(event);
    // The movement is halved: a standard notch of 120 moves 60 px. Turning the wheel down gives a
    // negative delta and so moves the value forward.
    bar->setValue(bar->value() - step / 2);
    event->accept();
  }

 private:
  // By hand: under right to left the bar's value counts from the row's right end, which
  // ensureWidgetVisible does not take into account.
  void _showCurrent() {
    if (!_current || !widget()) return;
    QScrollBar* bar = horizontalScrollBar();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int room = viewport()->width();
    // An 8 px margin on each side of the tab.
    const int left = _current->x() - 8, right = _current->x() + _current->width() + 8;
    // Worked in left-to-right offsets. Under right to left with a maximum of 300 and a value of
    // 100, start is 200. For a tab at x 120, left is 112, which is below 200, so start becomes 112
    // and the bar is set to 300 − 112 = 188.
    int start = rtl ? bar->maximum() - bar->value() : bar->value();  // the row's first column in view
    if (left < start)
      start = left;
    else if (right > start + room)
      start = right - room;
    bar->setValue(rtl ? bar->maximum() - start : start);
  }

  QPointer<QWidget> _current;
};

// A balance at the title's end: the currency's icon and the amount on a dark pill. `amount` receives the
// label that shows the number.
QWidget* balanceChip(const QString& name, const QString& icon, QRgb colour, QLabel** amount,
                     QWidget* parent) {
  auto* chip = new QFrame(parent);
  chip->setObjectName(name + QStringLiteral("Chip"));
  chip->setFixedHeight(32);
  // The rule is scoped to this frame's name because QLabel derives from QFrame; an unscoped QFrame
  // rule would also give the labels the pill and border.
  chip->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(62,39,35,0.9); border: 1px solid "
                                     "rgba(214,166,74,0.5); border-radius: 16px; }")
                          .arg(chip->objectName()));
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(10, 0, 12, 0);
  row->setSpacing(5);
  auto* glyph = new QLabel(chip);
  glyph->setTextFormat(Qt::PlainText);
  glyph->setText(materialIcon(icon));
  glyph->setFont(iconFont(16));
  glyph->setStyleSheet(
      QStringLiteral("color: %1; background: transparent; border: none;").arg(argb(colour).name()));
  row->addWidget(glyph);
  auto* number = new QLabel(chip);
  // The number label takes the plain name and the frame takes the "Chip" suffix, so a lookup by
  // the plain name finds the label.
  number->setObjectName(name);
  number->setTextFormat(Qt::PlainText);
  number->setFont(cairoFont(14, 800));
  number->setStyleSheet(QStringLiteral("color: #F5D58A; background: transparent; border: none;"));
  row->addWidget(number);
  *amount = number;
  return chip;
}

}  // namespace

StoreScreen::StoreScreen(AppSession* session, QWidget* parent)
    : QWidget(parent), _session(session ? session : &AppSession::instance()) {
  setObjectName(QStringLiteral("storeScreen"));

  auto* chips = new QWidget;
  auto* chipRow = new QHBoxLayout(chips);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(8);
  chipRow->addWidget(
      balanceChip(QStringLiteral("storeBaraa"), QStringLiteral("circle"), 0xFF8A5C49, &_baraa, chips));
  chipRow->addWidget(
      balanceChip(QStringLiteral("storeOud"), QStringLiteral("park"), 0xFFB5793B, &_oud, chips));

  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(10, 4, 10, 0);
  col->setSpacing(10);

  auto* tabStrip = new QWidget;
  auto* tabRow = new QHBoxLayout(tabStrip);
  tabRow->setContentsMargins(0, 0, 0, 0);
  tabRow->setSpacing(8);
  // Tabs are stored in tabTypes order; selectType relies on _tabs.at(i) belonging to
  // tabTypes().at(i).
  for (CosmeticType type : tabTypes()) {
    auto* tab = new StoreTab(type, tabStrip);
    tab->setChecked(type == _type);
    connect(tab, &QAbstractButton::clicked, this, [this, tab, type] {
      // Tapping the current tab has just unchecked it, and selectType returns early for the same
      // type, so this puts the check back. For any other tab, selectType sets every check.
      tab->setChecked(type == _type);  // a tap never unchecks
      selectType(type);
    });
    _tabs.append(tab);
    tabRow->addWidget(tab);
  }
  tabRow->addStretch(1);
  auto* tabScroll = new TabScroll(body);
  _tabScroll = tabScroll;
  _tabScroll->setObjectName(QStringLiteral("storeTabs"));
  _tabScroll->setFrameShape(QFrame::NoFrame);
  _tabScroll->setWidgetResizable(true);
  _tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _tabScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  _tabScroll->setWidget(tabStrip);
  _tabScroll->viewport()->setAutoFillBackground(false);
  tabStrip->setAutoFillBackground(false);
  // The row's height is fixed to the tabs' own height, so the row never takes vertical room from
  // the grid.
  _tabScroll->setFixedHeight(tabStrip->sizeHint().height());
  // The first tab belongs to stickSkin, which is the starting _type.
  tabScroll->setCurrent(_tabs.first());
  col->addWidget(_tabScroll);

  auto* gridPage = new QWidget;
  auto* gridCol = new QVBoxLayout(gridPage);
  gridCol->setContentsMargins(4, 6, 4, 24);
  _grid = new StoreGrid(gridPage);
  gridCol->addWidget(_grid);
  gridCol->addStretch(1);
  // The grid's scroll area takes all remaining height; the stretch inside gridPage keeps the grid
  // at the top.
  col->addWidget(transparentScrollArea(gridPage), 1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DesertScaffold(QStringLiteral("المتجر"), body, kSection, false, {chips}, this));

  // Cards and balances are refreshed before any purchase event is handled, so the new item's card
  // already shows as owned under the reveal.
  connect(&_session->profile(), &ProfileState::changed, this, [this] {
    _rebuild();
    _onProfileChanged();
  });
  connect(_session, &AppSession::identityRevisionChanged, this, &StoreScreen::_rebuild);
  _session->online().getProfile();
  // The first build uses whatever the profile holds now; later profile changes rebuild again.
  _rebuild();
}

namespace {
// Runs during static initialisation, registering the factory for section kSection; the bool exists
// only so the lambda runs.
const bool sectionRegistered = [] {
  DesertScaffold::setSectionScreen(StoreScreen::kSection, [] { return new StoreScreen; });
  return true;
}();
}  // namespace

StoreScreen* openStoreScreen(QWidget* from, AppSession* session) {
  Navigator* nav = Navigator::of(from);
  // Outside a navigator no screen is created.
  if (!nav) return nullptr;
  auto* screen = new StoreScreen(session);
  nav->push(screen);
  return screen;
}

QList<CosmeticType> StoreScreen::tabTypes() {
  return {CosmeticType::stickSkin, CosmeticType::dungSkin, CosmeticType::frame, CosmeticType::boardTheme,
          CosmeticType::room};
}

QString StoreScreen::tabLabel(CosmeticType type) {
  switch (type) {
    case CosmeticType::stickSkin:
      return QStringLiteral("سكن العيدان");
    case CosmeticType::dungSkin:
      return QStringLiteral("سكن البعر");
    case CosmeticType::frame:
      return QStringLiteral("الإطارات");
    case CosmeticType::boardTheme:
      return QStringLiteral("اللوحات");
    case CosmeticType::room:
      return QStringLiteral("الغرف");
  }
  return {};
}

QString StoreScreen::equippedId(const Identity* identity, CosmeticType type) {
  auto orDefault = [](const QString& id, const char* fallback) {
    // A null identity or an empty field falls back to the type's default id.
    return id.isEmpty() ? QString::fromLatin1(fallback) : id;
  };
  switch (type) {
    case CosmeticType::stickSkin:
      return orDefault(identity ? identity->stickSkin : QString(), "stick_default");
    case CosmeticType::dungSkin:
      return orDefault(identity ? identity->dungSkin : QString(), "dung_default");
    case CosmeticType::boardTheme:
      return orDefault(identity ? identity->boardTheme : QString(), "board_default");
    case CosmeticType::frame:
      return orDefault(identity ? identity->frame : QString(), "frame_none");
    case CosmeticType::room:
      // Rooms have no worn id, so no room card can come out as equipped.
      break;
  }
  return {};
}

void StoreScreen::selectType(CosmeticType type) {
  if (type == _type) return;
  _type = type;
  for (int i = 0; i < _tabs.size(); ++i) {
    _tabs.at(i)->setChecked(tabTypes().at(i) == _type);
    if (tabTypes().at(i) == _type) static_cast<TabScroll*>(_tabScroll)->setCurrent(_tabs.at(i));
  }
  _rebuild();
}

QList<StoreCard*> StoreScreen::cards() const {
  return _grid->cards();
}

StoreCard* StoreScreen::card(const QString& id) const {
  for (StoreCard* c : _grid->cards())
    if (c->item().id == id) return c;
  return nullptr;
}

bool StoreScreen::_owned(const CosmeticItem& item) const {
  // A price of 0 counts as owned, so free items show equip and never buy.
  return item.price == 0 || _session->profile().owns(item.id);
}

QImage StoreScreen::_avatar() const {
  const Identity* id = _session->identity();
  // A null image when there is no identity or avatar; frame previews then use their default look.
  return id && id->avatar ? PlayerAvatar::decodeAvatar(*id->avatar) : QImage();
}

void StoreScreen::_rebuild() {
  const ProfileState& profile = _session->profile();
  _baraa->setText(QString::number(profile.baraa()));
  _oud->setText(QString::number(profile.oud()));

  const QString worn = equippedId(_session->identity(), _type);
  // The avatar is decoded only for the frames tab, the only previews that wear it.
  const QImage avatar = _type == CosmeticType::frame ? _avatar() : QImage();
  QList<StoreCard*> cards;
  for (const CosmeticItem& item : profile.catalogOf(_type)) {
    StoreAction action = StoreAction::buy;
    // Equipped wins over owned. An owned room shows ownedRoom because rooms are never equipped
    // here; anything else that is not owned offers buy.
    if (_type != CosmeticType::room && item.id == worn)
      action = StoreAction::equipped;
    else if (_owned(item))
      action = _type == CosmeticType::room ? StoreAction::ownedRoom : StoreAction::equip;
    // Affordability compares against the balance of the item's own currency; for example, a 2500
    // baraa price against 3000 baraa is affordable, whatever the oud balance.
    const qint64 balance = item.currency == CosmeticCurrency::oud ? profile.oud() : profile.baraa();
    auto* c = new StoreCard(item, action, balance >= item.price, avatar);
    connect(c, &StoreCard::equipRequested, this, &StoreScreen::equip);
    connect(c, &StoreCard::buyRequested, this, &StoreScreen::buy);
    cards.append(c);
  }
  _grid->setCards(cards);
}

void StoreScreen::equip(const CosmeticItem& item) {
  // A stale press on a card that is not owned does nothing.
  if (!_owned(item)) return;
  switch (item.type) {
    case CosmeticType::stickSkin:
      _session->setStickSkin(item.id);
      break;
    case CosmeticType::dungSkin:
      _session->setDungSkin(item.id);
      break;
    case CosmeticType::boardTheme:
      _session->setBoardTheme(item.id);
      break;
    case CosmeticType::frame:
      _session->setFrame(item.id);
      break;
    case CosmeticType::room:
      // Nothing is stored for a room here.
      break;  // chosen when a room is created
  }
}

void StoreScreen::buy(const CosmeticItem& item) {
  const ProfileState& profile = _session->profile();
  const qint64 balance = item.currency == CosmeticCurrency::oud ? profile.oud() : profile.baraa();
  // The button is disabled then; a stale press still asks nothing.
  if (balance < item.price || _owned(item)) return;
  // The outcome comes back as a "buy" profile event, handled by _onProfileChanged.
  _session->online().buyItem(item.id);
}

bool StoreScreen::_isTop() const {
  const Navigator* nav = Navigator::of(this);
  // Without a navigator, being visible counts as being in front.
  if (!nav) return isVisible();
  const QWidget* top = nav->current();
  // The navigator's current page may be a container that holds this screen, so an ancestor counts
  // as well.
  return top && (top == this || top->isAncestorOf(this));
}

void StoreScreen::_onProfileChanged() {
  ProfileState& profile = _session->profile();
  const std::optional<ProfileEvent>& event = profile.event();
  // Other kinds are for the screens that show them.
  if (!event || event->kind != QLatin1String("buy") || !_isTop()) return;
  // The event is copied before clearEvent, because the reference points into the profile; clearing
  // it also keeps the same answer from being handled twice.
  const ProfileEvent shown = *event;
  profile.clearEvent();
  std::optional<CosmeticItem> item;
  if (shown.success && shown.item) {
    // An empty profile catalogue falls back to the built-in one, so a bought item can still be
    // found.
    for (const CosmeticItem& c : profile.catalog().isEmpty() ? builtInCatalog() : profile.catalog())
      if (c.id == *shown.item) {
        item = c;
        break;
      }
  }
  // A failed purchase, or an item that cannot be found, shows the server's message instead of a
  // reveal.
  if (!item) {
    showNotice(this, shown.message, kNoticeMs);
    return;
  }
  SoundService::instance().purchase();
  // Only one reveal is open at a time; the older one is closed first.
  if (_reveal) _reveal->close();
  _reveal = new PurchaseReveal(*item, _avatar(), this);
}
