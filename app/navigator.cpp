/*
 * Keeps a list of guarded pointers to route screens beside a stacked layout that shows only the
 * last one. Each change appends to or takes from the list, shows the new top, then drops the old
 * screen and emits routesChanged. Entries turn null when a screen deletes itself, so readers check
 * them before use. pop never removes the root. Back and Tab go first to any overlay dialog in the
 * window, then to the current screen.
 */
#include "navigator.h"

#include <QKeyEvent>
#include <QStackedLayout>

#include "elements/overlay_dialog.h"
#include "error_view.h"

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("navigator"));
  _stack = new QStackedLayout(this);
  _stack->setContentsMargins(0, 0, 0, 0);
}

Navigator* Navigator::of(const QWidget* widget) {
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* nav = qobject_cast<Navigator*>(w)) return nav;
  return nullptr;
}

void Navigator::setRoot(const std::function<QWidget*()>& build) {
  QWidget* page = guardedBuild(build);
  // The old routes are copied out and dropped only after the new root has been shown.
  const auto old = _routes;
  _routes.clear();
  _routes.append(page);
  _show(page);
  for (const auto& p : old) _drop(p);
  emit routesChanged();
}

void Navigator::push(const std::function<QWidget*()>& build) {
  push(guardedBuild(build));
}

void Navigator::replace(const std::function<QWidget*()>& build) {
  replace(guardedBuild(build));
}

void Navigator::push(QWidget* page) {
  if (!page) return;
  _routes.append(page);
  _show(page);
  emit routesChanged();
}

void Navigator::replace(QWidget* page) {
  if (!page) return;
  QPointer<QWidget> old = _routes.isEmpty() ? nullptr : _routes.takeLast();
  _routes.append(page);
  _show(page);
  _drop(old);
  emit routesChanged();
}

bool Navigator::pop() {
  if (!canPop()) return false;
  QPointer<QWidget> old = _routes.takeLast();
  // Screens deleted meanwhile (their own deleteLater) leave null entries behind.
  while (_routes.size() > 1 && !_routes.last()) _routes.removeLast();
  // If every route beneath was deleted, only a null root may remain, and then nothing new is
  // shown.
  if (_routes.last()) _show(_routes.last());
  _drop(old);
  emit routesChanged();
  return true;
}

void Navigator::popToFirst() {
  if (!canPop()) return;
  while (_routes.size() > 1) _drop(_routes.takeLast());
  // The root may be null if that screen deleted itself.
  if (_routes.first()) _show(_routes.first());
  emit routesChanged();
}

bool Navigator::back() {
  if (OverlayDialog* top = OverlayDialog::topIn(window())) {
    // A dialog that must be answered swallows the key too: the screen beneath stays.
    top->cancel();
    return true;
  }
  QWidget* page = current();
  // A screen that is no BackHandler, or declines, is popped; on the root pop does nothing and back
  // returns false.
  if (auto* handler = dynamic_cast<BackHandler*>(page); handler && handler->handleBack()) return true;
  return pop();
}

void Navigator::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    back();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool Navigator::focusNextPrevChild(bool next) {
  // With a dialog up, Tab belongs to it even when the keyboard was left beneath it.
  if (OverlayDialog* dialog = OverlayDialog::topIn(window())) {
    // When the dialog has no control to move to, focus goes to the dialog itself, so it still
    // stays inside it.
    if (!OverlayDialog::cycleFocus(dialog, next)) dialog->setFocus(Qt::OtherFocusReason);
    return true;
  }
  if (QWidget* page = current(); page && OverlayDialog::cycleFocus(page, next)) return true;
  return QWidget::focusNextPrevChild(next);
}

void Navigator::_show(QWidget* page) {
  if (!page) return;
  // A page joins the layout on its first show only; later shows of a route already there just
  // switch to it.
  if (_stack->indexOf(page) < 0) _stack->addWidget(page);
  _stack->setCurrentWidget(page);
  page->setFocus();
}

void Navigator::_drop(QWidget* page) {
  if (!page) return;
  _stack->removeWidget(page);
  page->hide();
  // Later: the screen may be handling the very tap that closes it.
  page->deleteLater();
}
