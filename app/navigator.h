#pragma once
// The stack of screens (routes) inside the app shell. The first route is the root (the gate, then home);
// screens push, pop and replace through the navigator that holds them.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedLayout;

// A screen with its own way back (a game that stops its clocks first, a screen with inner views).
class BackHandler {
 public:
  virtual ~BackHandler() = default;
  // The back action on this screen; false to let the navigator pop it.
  virtual bool handleBack() = 0;
};

class Navigator : public QWidget {
  Q_OBJECT
 public:
  explicit Navigator(QWidget* parent = nullptr);

  // The navigator holding `widget` (its nearest ancestor); null outside the app shell.
  static Navigator* of(const QWidget* widget);

  // Each builder runs inside the error guard: a screen that throws while being built is replaced by the
  // error view.
  void setRoot(const std::function<QWidget*()>& build);
  void push(const std::function<QWidget*()>& build);
  // Replaces the current route (the root too); the old screen is deleted.
  void replace(const std::function<QWidget*()>& build);
  void push(QWidget* page);
  void replace(QWidget* page);

  bool canPop() const { return _routes.size() > 1; }
  // Removes the current route unless it is the root; false when nothing was popped.
  bool pop();
  // Back to the root route.
  void popToFirst();
  // Escape and the back action: the top dialog or panel in the window cancels; else the current screen
  // goes back (its own way, or popped). Nothing happens on the root screen. True when something acted.
  bool back();

  int depth() const { return int(_routes.size()); }
  QWidget* current() const { return _routes.isEmpty() ? nullptr : _routes.last().data(); }

 signals:
  void routesChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Tab goes round the current screen's controls in reading order, never into screens beneath.
  bool focusNextPrevChild(bool next) override;

 private:
  void _show(QWidget* page);
  void _drop(QWidget* page);

  QStackedLayout* _stack = nullptr;
  QList<QPointer<QWidget>> _routes;
};
