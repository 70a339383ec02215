#pragma once
// The first screen of a new player: the logo, why an account helps, "المتابعة برقم الهاتف" and
// "الدخول كضيف". Leaving it (its way out) lets the root gate put the home screen in its place.

#include <QWidget>
#include <functional>

class AppSession;
class GoldButton;
class OutlinedButton;

class WelcomeScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxContentWidth = 460;

  // `session` defaults to the process's session.
  explicit WelcomeScreen(std::function<void()> wayOut, AppSession* session = nullptr,
                         QWidget* parent = nullptr);

  GoldButton* phoneButton() const { return _phone; }
  OutlinedButton* guestButton() const { return _guest; }

  // Marks the welcome screen as passed, then leaves it.
  void enterAsGuest();
  // Opens the sign-in screen; closing it with an account leaves the welcome screen.
  void continueWithPhone();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> _wayOut;
  AppSession* _session;
  GoldButton* _phone = nullptr;
  OutlinedButton* _guest = nullptr;
  bool _leaving = false;
};
