#pragma once
// The first screen: waits for the session to start, then shows the welcome screen to a new player and the
// home screen to everyone else. It moves once from loading to welcome or home, and from welcome to home at
// most once.

#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedLayout;

struct RootGateState {
  bool loading = true;       // the session has not finished starting
  bool showWelcome = false;  // the welcome screen instead of the home screen
};

class RootGate : public QWidget {
  Q_OBJECT
 public:
  // The welcome screen gets the gate's way into the app.
  using WelcomeBuilder = std::function<QWidget*(std::function<void()> enterApp)>;
  using HomeBuilder = std::function<QWidget*()>;

  explicit RootGate(QWidget* parent = nullptr);

  // Other screens behind the gate (tests and tools); null restores WelcomeScreen and HomeScreen.
  static void setWelcomeBuilder(WelcomeBuilder builder);
  static void setHomeBuilder(HomeBuilder builder);

  const RootGateState& state() const { return _state; }
  QWidget* page() const { return _page; }

 signals:
  void stateChanged();

 private:
  void _decide();
  void _enterApp();
  void _showPage();

  RootGateState _state;
  QStackedLayout* _stack = nullptr;
  QPointer<QWidget> _page;
};
