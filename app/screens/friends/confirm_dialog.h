#pragma once
// A yes-or-no question drawn inside the window: a gold title, the question, the cancelling button first
// (on the right) and the confirming one. Escape cancels. Used before removing or blocking a player.

#include "elements/overlay_dialog.h"

class QPushButton;

class ConfirmDialog : public OverlayDialog {
  Q_OBJECT
 public:
  // Shown at once over `screen`. `text` is shown as plain text; names in it come isolated by the caller.
  ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel, QWidget* screen,
                int titleSize = 22);

  QPushButton* cancelButtonWidget() const { return _cancelBtn; }
  QPushButton* confirmButton() const { return _confirm; }
  QString text() const;

 signals:
  void confirmed();

 protected:
  void place() override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QRect _cardRect() const;

  QWidget* _card = nullptr;
  class QLabel* _body = nullptr;
  QPushButton* _cancelBtn = nullptr;
  QPushButton* _confirm = nullptr;
};
