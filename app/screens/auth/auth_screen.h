#pragma once
// The sign-in screen: sign in with phone and password ("لدي حساب"), or verify the phone in the browser and
// then choose a password (a new account, or a new password for an existing one). A successful request
// closes the screen and says so in a snack bar; closing it in any way cancels the browser attempt.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "data/countries.h"

class AppSession;
class BrowserPhoneAuth;
class DesertScaffold;
class QLabel;
class QLineEdit;
class QPushButton;
class ProgressRing;
namespace auth_parts {
class CountryBox;
class MainButton;
class SegmentButton;
class WilayaBox;
}  // namespace auth_parts

enum class AuthMode { login, register_, reset };  // "register" is a C++ keyword

class AuthScreen : public QWidget {
  Q_OBJECT
 public:
  enum class Step { phone, browser, password };
  static constexpr int kContentWidth = 460;

  // `session` defaults to the process's session.
  explicit AuthScreen(AuthMode mode, AppSession* session = nullptr, QWidget* parent = nullptr);
  ~AuthScreen() override;

  static QString titleOf(AuthMode mode);

  AuthMode mode() const { return _mode; }
  Step step() const { return _step; }
  bool busy() const { return _busy; }
  bool obscure() const { return _obscure; }
  std::optional<QString> error() const { return _error; }
  const Country& country() const;
  std::optional<QString> wilaya() const { return _wilaya; }
  std::optional<QString> verifiedToken() const { return _verifiedToken; }
  BrowserPhoneAuth* verifier() const { return _verifier; }
  QString title() const;

  QLineEdit* phoneField() const { return _phone; }
  QLineEdit* passwordField() const { return _password; }
  QLineEdit* confirmField() const { return _confirm; }
  QWidget* mainButton() const;
  QPushButton* cancelBrowserButton() const { return _cancelBrowser; }
  QPushButton* forgotButton() const { return _forgot; }

  // The country by its row in the table; the wilaya by its code (none: no choice).
  void selectCountry(int row);
  void selectWilaya(const std::optional<QString>& code);
  // The pickers of the phone row and of the wilaya.
  void openCountryPicker();
  void openWilayaPicker();
  void toggleObscure();

  // For pictures: the screen at `step`, with `error` in its box, without opening the browser.
  void showSample(Step step, const std::optional<QString>& error = std::nullopt, bool busy = false);

  void setMode(AuthMode mode);
  void login();
  void sendCode();
  void submitPassword();

 private:
  QString _internationalPhone() const;
  void _finishOk(const QString& text);
  void _setError(const std::optional<QString>& error);
  void _setBusy(bool busy);
  void _refresh();

  AppSession* _session;
  BrowserPhoneAuth* _verifier = nullptr;
  AuthMode _mode;
  Step _step = Step::phone;
  int _country = 0;
  bool _busy = false;
  bool _obscure = true;
  std::optional<QString> _error;
  std::optional<QString> _wilaya;
  std::optional<QString> _verifiedToken;
  // Counts the attempts so that an answer for an abandoned one is dropped.
  int _attempt = 0;

  DesertScaffold* _scaffold = nullptr;
  QWidget* _segments = nullptr;
  auth_parts::SegmentButton* _loginSegment = nullptr;
  auth_parts::SegmentButton* _registerSegment = nullptr;
  QLabel* _intro = nullptr;
  QWidget* _phoneBlock = nullptr;
  auth_parts::CountryBox* _countryBox = nullptr;
  QLineEdit* _phone = nullptr;
  QWidget* _wilayaBlock = nullptr;
  auth_parts::WilayaBox* _wilayaBox = nullptr;
  QWidget* _passwordBlock = nullptr;
  QLineEdit* _password = nullptr;
  QWidget* _confirmBlock = nullptr;
  QLineEdit* _confirm = nullptr;
  QList<class QAction*> _eyes;
  QLabel* _errorBox = nullptr;
  auth_parts::MainButton* _main = nullptr;
  QPushButton* _forgot = nullptr;
  QLabel* _note = nullptr;
  QWidget* _browserBlock = nullptr;
  QPushButton* _cancelBrowser = nullptr;
};

// Pushes the sign-in screen in `mode` on the navigator holding `from`; `onClosed` runs once it is gone,
// however it went. Null outside the app shell (and `onClosed` then runs at once).
AuthScreen* openAuthScreen(QWidget* from, AuthMode mode, std::function<void()> onClosed,
                           AppSession* session = nullptr);
