/*
 * Shows one page at a time in a stacked layout: a loading ring first, then, once the gate session
 * has started, the welcome screen or the home screen. The constructor shows the loading page and
 * starts the session. The session's callback picks welcome or home from canSkipWelcome, and the
 * welcome screen's enter callback moves on to home. Each change builds a fresh page, swaps it in,
 * drops the old one and emits stateChanged.
 */
#include "root_gate.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "error_view.h"
#include "gate_session.h"
#include "progress_ring.h"
#include "screens/auth/welcome_screen.h"
#include "screens/home/home_screen.h"
#include "theme.h"

namespace {

// One builder per process, shared by every gate; an empty builder means the stock screen is built
// instead.
RootGate::WelcomeBuilder& welcomeSlot() {
  static RootGate::WelcomeBuilder b;
  return b;
}
RootGate::HomeBuilder& homeSlot() {
  static RootGate::HomeBuilder b;
  return b;
}

class NightPage : public QWidget {
 public:
  explicit NightPage(const QString& name) { setObjectName(name); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), argb(TazraPalette::night)); }
};

QWidget* loadingPage() {
  auto* page = new NightPage(QStringLiteral("gateLoading"));
  auto* box = new QVBoxLayout(page);
  box->addWidget(new ProgressRing(page), 0, Qt::AlignCenter);
  return page;
}

}  // namespace

void RootGate::setWelcomeBuilder(WelcomeBuilder builder) {
  welcomeSlot() = std::move(builder);
}
void RootGate::setHomeBuilder(HomeBuilder builder) {
  homeSlot() = std::move(builder);
}

RootGate::RootGate(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("rootGate"));
  _stack = new QStackedLayout(this);
  _stack->setContentsMargins(0, 0, 0, 0);
  _showPage();
  _decide();
}

void RootGate::_decide() {
  QPointer<RootGate> self(this);
  gateSession().start(this, [self] {
    // The gate may have gone while the session was starting.
    if (!self) return;
    self->_state.loading = false;
    self->_state.showWelcome = !gateSession().canSkipWelcome();
    self->_showPage();
    emit self->stateChanged();
  });
}

void RootGate::_enterApp() {
  // Only the welcome page leads on, so a call while loading, or a second call, does nothing.
  if (_state.loading || !_state.showWelcome) return;
  _state.showWelcome = false;
  _showPage();
  emit stateChanged();
}

void RootGate::_showPage() {
  QPointer<RootGate> self(this);
  QWidget* next = nullptr;
  if (_state.loading) {
    next = loadingPage();
  } else if (_state.showWelcome) {
    // Holds only a guarded pointer, so a welcome screen that outlives the gate calls into nothing.
    const auto enter = [self] {
      if (self) self->_enterApp();
    };
    const WelcomeBuilder& b = welcomeSlot();
    next = guardedBuild([&] { return b ? b(enter) : new WelcomeScreen(enter); });
  } else {
    const HomeBuilder& b = homeSlot();
    next = guardedBuild([&] { return b ? b() : new HomeScreen; });
  }
  // The new page becomes current before the old one leaves, so the stack is never empty.
  // deleteLater waits for the event loop, so a welcome screen whose own handler called enter is
  // not destroyed under it.
  QPointer<QWidget> old = _page;
  _page = next;
  _stack->addWidget(next);
  _stack->setCurrentWidget(next);
  if (old) {
    _stack->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
}
