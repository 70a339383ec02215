#include "overlay_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <algorithm>

namespace {

bool takesTab(const QWidget* w, const QWidget* scope) {
  // A scroll area only carries controls; as a stop of its own it would hold the keyboard unseen.
  return w->isEnabled() && w->isVisibleTo(scope) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
         !qobject_cast<const QScrollArea*>(w);
}

}  // namespace

QList<QWidget*> OverlayDialog::readingOrder(QWidget* scope) {
  struct Item {
    QWidget* w;
    QRect r;
  };
  QList<Item> items;
  for (QWidget* w : scope->findChildren<QWidget*>())
    if (takesTab(w, scope)) items.append({w, QRect(w->mapTo(scope, QPoint(0, 0)), w->size())});
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.r.top() < b.r.top(); });
  // Controls whose tops nearly meet share a row (a tall one, as the side rail, leads by its top).
  QList<int> row(items.size(), 0);
  qsizetype rowStart = 0;
  for (qsizetype i = 1; i < items.size(); ++i) {
    const Item& first = items[rowStart];
    const bool sameRow = items[i].r.top() - first.r.top() < std::min(16, first.r.height() / 2);
    if (!sameRow) rowStart = i;
    row[i] = sameRow ? row[i - 1] : row[i - 1] + 1;
  }
  const bool rtl = scope->layoutDirection() == Qt::RightToLeft;
  QList<int> order(items.size());
  for (int i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (row[a] != row[b]) return row[a] < row[b];
    return rtl ? items[a].r.right() > items[b].r.right() : items[a].r.left() < items[b].r.left();
  });
  QList<QWidget*> out;
  for (int i : order) out.append(items[i].w);
  return out;
}

OverlayDialog::OverlayDialog(QWidget* host) : QWidget(host) {
  setLayoutDirection(Qt::RightToLeft);
  setFocusPolicy(Qt::NoFocus);
  host->installEventFilter(this);
}

void OverlayDialog::present() {
  _returnFocus = QApplication::focusWidget();
  if (QWidget* host = parentWidget()) setGeometry(host->rect());
  place();
  raise();
  show();
  // Without a default button (a panel) the keyboard waits on the dialog itself: Tab reaches the controls.
  if (_default && _default->isVisibleTo(this))
    _default->setFocus(Qt::OtherFocusReason);
  else
    setFocus(Qt::OtherFocusReason);
}

void OverlayDialog::cancel() {
  if (_cancel && _cancel->isEnabled() && _cancel->isVisibleTo(this)) _cancel->click();
}

OverlayDialog* OverlayDialog::topIn(QWidget* root) {
  if (!root || !root->isVisible()) return nullptr;
  OverlayDialog* top = nullptr;
  // Children are kept in stacking order: the last visible dialog found depth-first is painted last.
  for (QObject* child : root->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow() || !w->isVisible()) continue;
    if (auto* d = qobject_cast<OverlayDialog*>(w)) top = d;
    if (OverlayDialog* inner = topIn(w)) top = inner;
  }
  return top;
}

bool OverlayDialog::cycleFocus(QWidget* scope, bool next) {
  if (!scope) return false;
  const QList<QWidget*> chain = readingOrder(scope);
  if (chain.isEmpty()) return false;
  QWidget* current = QApplication::focusWidget();
  qsizetype at = chain.indexOf(current);
  if (at < 0) {
    // Inside a control that is not itself a stop (a scroll area's viewport): continue from it.
    for (QWidget* w = current; w && w != scope && at < 0; w = w->parentWidget()) at = chain.indexOf(w);
  }
  const qsizetype n = chain.size();
  const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
  QWidget* target = chain[to];
  target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  for (QWidget* w = target->parentWidget(); w && w != scope; w = w->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) scroll->ensureWidgetVisible(target);
  return true;
}

bool OverlayDialog::focusNextPrevChild(bool next) {
  if (!isVisible()) return QWidget::focusNextPrevChild(next);
  // With no control left (all hidden while working) the dialog keeps the keyboard itself.
  if (!cycleFocus(this, next)) setFocus(Qt::OtherFocusReason);
  return true;
}

bool OverlayDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    place();
  }
  return QWidget::eventFilter(watched, event);
}

void OverlayDialog::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape || key == Qt::Key_Back) {
    cancel();
    event->accept();
    return;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    QAbstractButton* target = focused && isAncestorOf(focused) ? focused : _default.data();
    if (target && target->isEnabled() && target->isVisibleTo(this)) target->click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void OverlayDialog::mousePressEvent(QMouseEvent* event) {
  // The veil: the screen beneath gets none of the taps.
  event->accept();
}

void OverlayDialog::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!isHidden()) return;  // hidden with its screen, not closed
  // Before the toolkit moves the focus along its own chain, which would stay in the hidden dialog.
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !isAncestorOf(focused)) return;
  QWidget* back = _returnFocus && !isAncestorOf(_returnFocus) && _returnFocus->isVisible()
                      ? _returnFocus.data()
                      : parentWidget();
  if (back) back->setFocus(Qt::OtherFocusReason);
}
