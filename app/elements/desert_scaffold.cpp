/*
 * Wraps a screen's body in a page frame. The frame holds a header row (back button or spacer, gold
 * title, actions) and section navigation: a side rail on desktop or a bottom bar otherwise. The
 * frame is rebuilt whenever the desktop test changes on resize, so the body and actions are moved
 * to the scaffold before the old frame is deleted. Section taps go through _onTab to the
 * Navigator, using builders from a map shared by all scaffolds and filled by setSectionScreen.
 */
#include "desert_scaffold.h"

#include <QHBoxLayout>
#include <QMap>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app.h"
#include "custom_bottom_bar.h"
#include "desert_background.h"
#include "desktop_rail.h"
#include "gold_text.h"
#include "kit_button.h"
#include "kit_paint.h"
#include "navigator.h"

namespace {

// Being a function-local static, the map exists on first use, and its entries last for the whole
// process. A later registration for the same index replaces the earlier one.
QMap<int, DesertScaffold::SectionBuilder>& sectionScreens() {
  static QMap<int, DesertScaffold::SectionBuilder> builders;
  return builders;
}

// The white back arrow; it points to the right in a right-to-left layout.
class BackButton : public KitButton {
 public:
  explicit BackButton(std::function<void()> onTap, QWidget* parent = nullptr) : KitButton(parent) {
    setObjectName(QStringLiteral("scaffoldBack"));
    setFixedSize(48, 48);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("رجوع"));
    setAccessibleName(QStringLiteral("رجوع"));
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
      if (onTap) onTap();
    });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 255, 255, 30));
      p.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
    }
    paintFocusMark(&p, QRectF(rect()).adjusted(3, 3, -3, -3), 21);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    paintIcon(&p, QRectF(rect()), rtl ? u"arrow_forward" : u"arrow_back", Qt::white, 26);
  }
};

// A fixed 48-wide spacer standing in for the back button or the actions, matching the back
// button's width.
QWidget* gap(int width) {
  auto* w = new QWidget;
  w->setFixedSize(width, 48);
  return w;
}

}  // namespace

DesertScaffold::DesertScaffold(const QString& title, QWidget* body, int currentSection, bool showBack,
                               QList<QWidget*> actions, QWidget* parent)
    : QWidget(parent), _title(title), _body(body), _current(currentSection), _showBack(showBack) {
  for (QWidget* a : actions) _actions.append(a);
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The phone frame is built at once, and resizeEvent rebuilds the frame as desktop when
  // isDesktopLayout reports that layout.
  _build(false);
}

void DesertScaffold::setSectionScreen(int index, SectionBuilder build) {
  sectionScreens()[index] = std::move(build);
}

void DesertScaffold::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DesertBackground::paint(&p, QRectF(rect()));
}

void DesertScaffold::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool desktop = isDesktopLayout(this);
  if (desktop != _desktop || !_built) _build(desktop);
}

QWidget* DesertScaffold::_header(bool desktop) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(8, 6, 8, 6);
  row->setSpacing(4);
  if (_showBack)
    row->addWidget(new BackButton([this] { goBack(); }));
  else
    row->addWidget(gap(48));
  auto* title = new GoldText(_title, GoldTextStyle{desktop ? 30.0 : 26.0, 800});
  // Kept so setTitle can change the text without a rebuild; each rebuild points it at the new
  // header's title.
  _titleText = title;
  title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row->addWidget(title, 1);
  bool anyAction = false;
  for (const QPointer<QWidget>& a : _actions) {
    // Actions are held as QPointers, so any that were already destroyed are skipped.
    if (!a) continue;
    row->addWidget(a);
    anyAction = true;
  }
  if (!anyAction) row->addWidget(gap(48));
  return header;
}

void DesertScaffold::_build(bool desktop) {
  _desktop = desktop;
  _built = true;
  // Keep the body and the actions alive while the old frame goes.
  if (_body) _body->setParent(this);
  for (const QPointer<QWidget>& a : _actions)
    if (a) a->setParent(this);
  delete _frame;
  _frame = new QWidget(this);
  layout()->addWidget(_frame);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_header(desktop));
  if (desktop) {
    // The body centred, at most 980 wide unless it asked for more.
    auto* centred = new QHBoxLayout;
    centred->addStretch(0);
    if (_body) {
      // On desktop the body is capped at 980 unless setWideBody asked for the full width. The
      // phone branch lifts the cap again, so switching back does not leave the body narrow.
      _body->setMaximumWidth(_wideBody ? QWIDGETSIZE_MAX : 980);
      centred->addWidget(_body, 1);
    }
    centred->addStretch(0);
    column->addLayout(centred, 1);
    auto* row = new QHBoxLayout(_frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* rail = new DesktopRail(_current);
    connect(rail, &DesktopRail::tapped, this, &DesertScaffold::_onTab);
    row->addWidget(rail);
    row->addWidget(content, 1);
  } else {
    if (_body) {
      _body->setMaximumWidth(QWIDGETSIZE_MAX);
      column->addWidget(_body, 1);
    }
    auto* v = new QVBoxLayout(_frame);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(content, 1);
    auto* bar = new CustomBottomBar(_current);
    connect(bar, &CustomBottomBar::tapped, this, &DesertScaffold::_onTab);
    v->addWidget(bar);
  }
  // The frame can be created while the scaffold is already visible, and a child added then stays
  // hidden until shown.
  _frame->show();
}

void DesertScaffold::setTitle(const QString& title) {
  _title = title;
  if (_titleText) _titleText->setText(title);
}

void DesertScaffold::goBack() {
  if (Navigator* nav = Navigator::of(this); nav && nav->canPop()) nav->pop();
}

void DesertScaffold::_onTab(int index) {
  if (index == _current) return;
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  if (index == 0) {
    nav->popToFirst();
    return;
  }
  // Index 0 has already popped to the first route. Any other index needs a registered, non-empty
  // builder, or the tap does nothing.
  const auto it = sectionScreens().constFind(index);
  if (it != sectionScreens().cend() && *it) nav->replace(*it);
}

void DesertScaffold::setWideBody(bool wide) {
  _wideBody = wide;
  // The cap changes now only on desktop; on phones the flag is stored and applied at the next
  // desktop build.
  if (_body && _desktop) _body->setMaximumWidth(wide ? QWIDGETSIZE_MAX : 980);
}
