#pragma once
// The card the lobby's dialogs share: a veil over the lobby, a card with a gold title and the dialog's own
// content, and its actions with the cancelling one first (at the right, right to left). Escape and a tap
// outside the card cancel; Enter presses the confirming button. Each dialog deletes itself once closed.

#include "elements/overlay_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class LobbyDialog : public OverlayDialog {
  Q_OBJECT
 public:
  LobbyDialog(const QString& title, QWidget* host);

  QString title() const { return _title; }
  // The card's box inside the dialog.
  QRect cardRect() const;
  // Closes without a result, like the cancelling button.
  void cancel() override;

  // The style of our text fields on a dialog card.
  static QString fieldStyle();
  // A text field in that style; `obscured` hides what is typed.
  static QLineEdit* field(const QString& objectName, int maxLength, bool obscured, QWidget* parent);
  // The small label above a field.
  static QLabel* fieldLabel(const QString& text, QWidget* parent);
  // The red line under a field; hidden until it has something to say.
  static QLabel* errorLabel(const QString& objectName, QWidget* parent);

 signals:
  // The dialog went away, with or without a result; it deletes itself afterwards.
  void finished();

 protected:
  // The column under the title where the dialog puts its content.
  QVBoxLayout* body() const { return _body; }
  // Adds the actions row; either may be null. The confirming one becomes the default button.
  void addActions(QPushButton* cancelButton, QPushButton* confirmButton);
  static QPushButton* actionButton(const QString& label, const QString& objectName, bool filled);

  void place() override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QString _title;
  QWidget* _card = nullptr;
  QVBoxLayout* _body = nullptr;
  bool _closed = false;
};
