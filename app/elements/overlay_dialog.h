#pragma once
// The base of our dialogs and panels drawn inside the window, over a host widget they cover and follow:
// a veil that keeps taps from the screen beneath, and the keyboard of a dialog. Escape (and the back
// action) runs the cancelling button, or nothing when the dialog must be answered; Enter and Return
// press the focused button, else the default one; Tab and Shift+Tab go round the dialog's own controls
// in reading order (right to left) without reaching the screen beneath. Focus goes to the default button
// when shown and back where it was when the dialog goes.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class OverlayDialog : public QWidget {
  Q_OBJECT
 public:
  explicit OverlayDialog(QWidget* host);

  void setDefaultButton(QAbstractButton* button) { _default = button; }
  QAbstractButton* defaultButton() const { return _default; }
  // None: the dialog must be answered, and Escape does nothing.
  void setCancelButton(QAbstractButton* button) { _cancel = button; }
  QAbstractButton* cancelButton() const { return _cancel; }

  // Escape and the back action: presses the cancelling button while it is shown.
  virtual void cancel();

  // The top-most dialog shown anywhere under `root` (the last one painted), or null.
  static OverlayDialog* topIn(QWidget* root);
  // Moves the focus to the next (or previous) control under `scope` in reading order, round at the ends;
  // false when there is none.
  static bool cycleFocus(QWidget* scope, bool next);
  // The controls under `scope` that Tab reaches, in reading order: rows top to bottom, each from its
  // leading side (the right, right to left).
  static QList<QWidget*> readingOrder(QWidget* scope);

 protected:
  // Covers the host, comes to the front and takes the keyboard; subclasses call it once built.
  void present();
  // Lays out the dialog's content after the host changed size (the dialog already covers it).
  virtual void place() {}

  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QPointer<QAbstractButton> _default;
  QPointer<QAbstractButton> _cancel;
  QPointer<QWidget> _returnFocus;
};
