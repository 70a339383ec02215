#pragma once
// The stack of screens (routes) inside the app shell. The first route is the root (the gate, then home);
// screens push, pop and replace through the navigator that holds them.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QStackedLayout;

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

  int depth() const { return int(_routes.size()); }
  QWidget* current() const { return _routes.isEmpty() ? nullptr : _routes.last().data(); }

 signals:
  void routesChanged();

 private:
  void _show(QWidget* page);
  void _drop(QWidget* page);

  QStackedLayout* _stack = nullptr;
  QList<QPointer<QWidget>> _routes;
};
