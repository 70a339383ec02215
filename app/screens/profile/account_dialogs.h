#pragma once
// The account's two questions on the profile screen, drawn inside the window on earth, right to left, the
// cancelling button first: signing out ("تسجيل الخروج") and deleting the account for good ("حذف الحساب
// نهائياً"), which asks for the password and stays open with the refusal when the request fails.

#include "elements/overlay_dialog.h"

class AppSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The card the two share; the dialog deletes itself once closed.
class AccountDialog : public OverlayDialog {
  Q_OBJECT
 public:
  AccountDialog(const QString& title, bool danger, QWidget* host);

  QRect cardRect() const;
  QPushButton* cancelButtonWidget() const { return _cancelBtn; }
  QPushButton* confirmButton() const { return _confirm; }

 protected:
  QVBoxLayout* body() const { return _body; }
  // The cancelling button and a red confirming one under the body.
  void addActions(const QString& confirmLabel, const QString& confirmName);
  void place() override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  static QLabel* bodyText(const QString& text, QWidget* parent);

 private:
  QWidget* _card = nullptr;
  QVBoxLayout* _body = nullptr;
  QPushButton* _cancelBtn = nullptr;
  QPushButton* _confirm = nullptr;
};

class SignOutDialog : public AccountDialog {
  Q_OBJECT
 public:
  // Confirming signs `session` out.
  SignOutDialog(AppSession* session, QWidget* host);
};

class DeleteAccountDialog : public AccountDialog {
  Q_OBJECT
 public:
  DeleteAccountDialog(AppSession* session, QWidget* host);

  QLineEdit* passwordField() const { return _password; }
  QLabel* errorLabel() const { return _error; }
  bool busy() const { return _busy; }
  // The refusal in red under the field.
  void showError(const QString& text);
  // "حذف نهائياً": asks the session to delete the account with the typed password.
  void confirm();

 signals:
  // The account is gone; the dialog closes.
  void deleted();

 private:
  void _setBusy(bool busy);

  AppSession* _session;
  QLineEdit* _password = nullptr;
  QLabel* _error = nullptr;
  bool _busy = false;
};
