/*
 * Builds the sign-in form once and runs it as a small state machine of mode (login, register,
 * reset) and step (phone, browser, password). Each handler changes those fields and then calls
 * _refresh, which is the one place that turns them into visibility, texts and enabled states.
 * Login sends the phone and password straight to the session. Register and reset first give the
 * international number to the browser verifier, keep the token it returns, and then send that
 * token with the chosen password. Each request bumps _attempt, and its callback carries that value
 * and a guarded pointer, so answers for a replaced attempt or a destroyed screen are dropped.
 */
#include "screens/auth/auth_screen.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "elements/desert_scaffold.h"
#include "elements/golden_frame.h"
#include "elements/outside_text.h"
#include "elements/scroll_page.h"
#include "elements/wilaya_picker.h"
#include "messenger.h"
#include "navigator.h"
#include "progress_ring.h"
#include "screens/auth/auth_parts.h"
#include "screens/common/coming_soon.h"
#include "services/app_session.h"
#include "services/browser_phone_auth.h"
#include "theme.h"

using namespace auth_parts;

namespace {

// A column with no margins and 6 px spacing; callers reach its layout through layout() and cast it
// back to QVBoxLayout.
QWidget* block(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  return w;
}

}  // namespace

AuthScreen::AuthScreen(AuthMode mode, AppSession* session, QWidget* parent)
    : QWidget(parent), _session(session ? session : &AppSession::instance()), _mode(mode) {
  setObjectName(QStringLiteral("authScreen"));
  // The verifier is parented to the screen, so it is destroyed with it, after the destructor has
  // cancelled it.
  _verifier = new BrowserPhoneAuth;
  _verifier->setParent(this);

  auto* content = new QWidget;
  // Capped at kContentWidth (460 px); centredColumn below centres the capped column in wider
  // windows.
  content->setMaximumWidth(kContentWidth);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(14);

  _segments = new QWidget(content);
  auto* segRow = new QHBoxLayout(_segments);
  segRow->setContentsMargins(0, 0, 0, 0);
  segRow->setSpacing(8);
  _loginSegment = new SegmentButton(QStringLiteral("لدي حساب"), _segments);
  _loginSegment->setObjectName(QStringLiteral("authSegmentLogin"));
  _registerSegment = new SegmentButton(QStringLiteral("حساب جديد"), _segments);
  _registerSegment->setObjectName(QStringLiteral("authSegmentRegister"));
  segRow->addWidget(_loginSegment);
  segRow->addWidget(_registerSegment);
  connect(_loginSegment, &QAbstractButton::clicked, this, [this] { setMode(AuthMode::login); });
  connect(_registerSegment, &QAbstractButton::clicked, this, [this] { setMode(AuthMode::register_); });
  col->addWidget(_segments);

  auto* form = new QWidget;
  auto* fcol = new QVBoxLayout(form);
  fcol->setContentsMargins(0, 0, 0, 0);
  fcol->setSpacing(12);

  _intro = text(QStringLiteral("authIntro"), 15, TazraPalette::sand, form);
  fcol->addWidget(_intro);

  _browserBlock = block(form);
  _browserBlock->setObjectName(QStringLiteral("authBrowser"));
  // This cast holds because block() always installs a QVBoxLayout.
  auto* browserCol = static_cast<QVBoxLayout*>(_browserBlock->layout());
  browserCol->addWidget(new ProgressRing(_browserBlock), 0, Qt::AlignHCenter);
  QLabel* browserText = text(QStringLiteral("authBrowserText"), 15, TazraPalette::sand, _browserBlock);
  browserText->setText(
      QStringLiteral("أكمل التحقق في المتصفح: أدخل الرمز الذي وصل إلى هاتفك، ثم ارجع إلى هنا."));
  browserCol->addWidget(browserText);
  _cancelBrowser = textButton(QStringLiteral("إلغاء"), QStringLiteral("authCancelBrowser"), _browserBlock);
  browserCol->addWidget(_cancelBrowser, 0, Qt::AlignHCenter);
  // Back to the number, without an error: the current mode again.
  connect(_cancelBrowser, &QPushButton::clicked, this, [this] { setMode(_mode); });
  fcol->addWidget(_browserBlock);

  // The phone row reads left to right: the country, then the number.
  _phoneBlock = block(form);
  _phoneBlock->layout()->addWidget(fieldLabel(QStringLiteral("رقم الهاتف"), _phoneBlock));
  auto* phoneRow = new QWidget(_phoneBlock);
  // Forced left to right, so under an Arabic right-to-left layout the country box stays left of
  // the number, as a dialled number reads.
  phoneRow->setLayoutDirection(Qt::LeftToRight);
  auto* prow = new QHBoxLayout(phoneRow);
  prow->setContentsMargins(0, 0, 0, 0);
  prow->setSpacing(8);
  _countryBox = new CountryBox(phoneRow);
  connect(_countryBox, &QAbstractButton::clicked, this, &AuthScreen::openCountryPicker);
  _phone = field(QStringLiteral("authPhone"), QStringLiteral("رقم الهاتف"), phoneRow);
  // Only dialable characters are hinted, and at most 24 are kept; the real check is
  // BrowserPhoneAuth::phoneEntered when the button is pressed.
  _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _phone->setMaxLength(24);
  prow->addWidget(_countryBox);
  prow->addWidget(_phone, 1);
  _phoneBlock->layout()->addWidget(phoneRow);
  fcol->addWidget(_phoneBlock);

  _wilayaBlock = block(form);
  auto* wilayaText = text(QStringLiteral("authWilayaText"), 14, TazraPalette::mutedSand, _wilayaBlock);
  wilayaText->setText(QStringLiteral("اختر ولايتك لتشارك في بطولاتها وفعالياتها"));
  _wilayaBlock->layout()->addWidget(wilayaText);
  _wilayaBox = new WilayaBox(_wilayaBlock);
  connect(_wilayaBox, &QAbstractButton::clicked, this, &AuthScreen::openWilayaPicker);
  _wilayaBlock->layout()->addWidget(_wilayaBox);
  fcol->addWidget(_wilayaBlock);

  _passwordBlock = block(form);
  _passwordBlock->layout()->addWidget(fieldLabel(QStringLiteral("كلمة السر"), _passwordBlock));
  _password = auth_parts::passwordField(QStringLiteral("authPassword"), _passwordBlock);
  _passwordBlock->layout()->addWidget(_password);
  fcol->addWidget(_passwordBlock);

  _confirmBlock = block(form);
  _confirmBlock->layout()->addWidget(fieldLabel(QStringLiteral("تأكيد كلمة السر"), _confirmBlock));
  _confirm = auth_parts::passwordField(QStringLiteral("authConfirm"), _confirmBlock);
  _confirmBlock->layout()->addWidget(_confirm);
  fcol->addWidget(_confirmBlock);
  // Each field gets its own eye action, but toggleObscure flips both fields and every eye
  // together, so the two always agree; the first icon, eyeIcon(true), matches the initial _obscure
  // of true.
  for (QLineEdit* f : {_password, _confirm}) {
    QAction* eye = f->addAction(eyeIcon(true), QLineEdit::LeadingPosition);
    eye->setObjectName(QStringLiteral("authEye"));
    eye->setToolTip(QStringLiteral("إظهار كلمة السر"));
    connect(eye, &QAction::triggered, this, &AuthScreen::toggleObscure);
    _eyes.append(eye);
  }

  _errorBox = errorBox(form);
  fcol->addWidget(_errorBox);

  _main = new MainButton(QString(), form);
  _main->setObjectName(QStringLiteral("authMain"));
  // In login the button always signs in; in the other modes the step picks the request. In the
  // browser step it does nothing, and _refresh hides it there anyway.
  connect(_main, &QAbstractButton::clicked, this, [this] {
    if (_mode == AuthMode::login)
      login();
    else if (_step == Step::phone)
      sendCode();
    else if (_step == Step::password)
      submitPassword();
  });
  fcol->addWidget(_main);
  // Enter in any field acts as a click only while the button is visible and enabled, so Enter in
  // the browser step, where the button is hidden, does nothing.
  for (QLineEdit* f : {_phone, _password, _confirm})
    connect(f, &QLineEdit::returnPressed, _main, [this] {
      if (_main->isVisible() && _main->isEnabled()) _main->click();
    });

  _forgot = textButton(QStringLiteral("نسيت كلمة السر؟"), QStringLiteral("authForgot"), form);
  connect(_forgot, &QPushButton::clicked, this, [this] { setMode(AuthMode::reset); });
  fcol->addWidget(_forgot, 0, Qt::AlignHCenter);

  _note = text(QStringLiteral("authNote"), 13, TazraPalette::mutedSand, form);
  _note->setText(QStringLiteral("سيُفتح المتصفح لإدخال الرمز، ثم تعود إلى اللعبة تلقائياً."));
  fcol->addWidget(_note);

  GoldenFrameStyle frameStyle;
  frameStyle.padding = QMargins(18, 18, 18, 18);
  col->addWidget(new GoldenFrame(form, frameStyle, content));
  col->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _scaffold = new DesertScaffold(titleOf(mode), transparentScrollArea(centredColumn(content)), -1, true,
                                 QList<QWidget*>{}, this);
  outer->addWidget(_scaffold);

  // The country starts at row 0 of the table and the box must be filled before the first refresh
  // shows it.
  _countryBox->setCountry(country());
  _refresh();
}

AuthScreen::~AuthScreen() {
  // However the screen goes, the browser attempt ends with it; its answer finds no screen.
  ++_attempt;
  _verifier->cancel();
}

// register_ breaks out of the switch to the final return, so every mode, and any value outside the
// switch, gets a title.
QString AuthScreen::titleOf(AuthMode mode) {
  switch (mode) {
    case AuthMode::login:
      return QStringLiteral("تسجيل الدخول");
    case AuthMode::reset:
      return QStringLiteral("كلمة سر جديدة");
    case AuthMode::register_:
      break;
  }
  return QStringLiteral("حساب جديد");
}

QString AuthScreen::title() const {
  return _scaffold->title();
}

const Country& AuthScreen::country() const {
  // at() relies on _country staying in range; selectCountry is the only place that changes it and
  // it rejects bad rows.
  return countries().at(_country);
}

QWidget* AuthScreen::mainButton() const {
  return _main;
}

void AuthScreen::selectCountry(int row) {
  // A row outside the table leaves the current country unchanged; for example, -1 or
  // countries().size() is ignored.
  if (row < 0 || row >= countries().size()) return;
  _country = row;
  _countryBox->setCountry(country());
}

void AuthScreen::selectWilaya(const std::optional<QString>& code) {
  _wilaya = code;
  _wilayaBox->setChosen(code);
}

void AuthScreen::openCountryPicker() {
  // Refused while busy or past the phone step, matching _refresh, which enables the country box
  // only in that state.
  if (_busy || _step != Step::phone) return;
  QPointer<AuthScreen> self(this);
  // The sheet is parented to the top window, not to this screen, so its callback goes through a
  // guarded pointer and does nothing once the screen is gone.
  new CountrySheet(
      _country,
      [self](int row) {
        if (self) self->selectCountry(row);
      },
      window());
}

void AuthScreen::openWilayaPicker() {
  QPointer<AuthScreen> self(this);
  // self is checked again after the call, because the screen may have been destroyed by the time
  // the picker returns.
  const std::optional<QString> chosen = showWilayaPicker(this, _wilaya);
  // Dismissing the picker keeps the previous choice.
  if (self && chosen) selectWilaya(chosen);
}

void AuthScreen::toggleObscure() {
  // One flag drives both fields; for example, a first tap shows both passwords in clear text and
  // sets every eye to "إخفاء".
  _obscure = !_obscure;
  for (QLineEdit* f : {_password, _confirm})
    f->setEchoMode(_obscure ? QLineEdit::Password : QLineEdit::Normal);
  for (QAction* eye : _eyes) {
    eye->setIcon(eyeIcon(_obscure));
    eye->setToolTip(_obscure ? QStringLiteral("إظهار كلمة السر") : QStringLiteral("إخفاء كلمة السر"));
  }
}

QString AuthScreen::_internationalPhone() const {
  // Joins the typed number with the dial code of the chosen country; for login the result is sent
  // as the account's phone, and otherwise it is sent to the verifier.
  return BrowserPhoneAuth::internationalPhone(_phone->text(), country().dialCode);
}

void AuthScreen::setMode(AuthMode mode) {
  // Bumping the attempt and cancelling the verifier drop any login, verification or account answer
  // still pending. The phone text, country and wilaya are kept, while the token and both passwords
  // are cleared.
  ++_attempt;
  _verifier->cancel();
  _mode = mode;
  _step = Step::phone;
  _error.reset();
  _busy = false;
  _verifiedToken.reset();
  _password->clear();
  _confirm->clear();
  _refresh();
}

void AuthScreen::showSample(Step step, const std::optional<QString>& error, bool busy) {
  // Login has only the phone step, so any other step asked for is shown as phone.
  _step = _mode == AuthMode::login ? Step::phone : step;
  _error = error;
  _busy = busy;
  _refresh();
}

void AuthScreen::login() {
  // A missing phone or an empty password only shows the error; nothing is sent and busy stays as
  // it was.
  if (!BrowserPhoneAuth::phoneEntered(_phone->text()) || _password->text().isEmpty()) {
    _setError(QStringLiteral("أدخل رقم هاتفك وكلمة السر"));
    return;
  }
  _busy = true;
  _error.reset();
  _refresh();
  // The callback compares this value with _attempt, so a later mode switch or request makes this
  // answer stale.
  const int attempt = ++_attempt;
  QPointer<AuthScreen> self(this);
  _session->loginWithPhone(
      _internationalPhone(), _password->text(), this, [self, attempt](const AuthResult& result) {
        if (!self || self->_attempt != attempt) return;
        if (result.ok) {
          self->_finishOk(QStringLiteral("أهلاً بعودتك يا ") +
                          outside_text::isolated(result.name.value_or(QString())) + QStringLiteral(" ✅"));
          return;
        }
        // Busy is cleared before _setError so that its single refresh re-enables the fields and
        // the button.
        self->_busy = false;
        self->_setError(result.message.value_or(QStringLiteral("حدث خطأ — أعد المحاولة")));
      });
}

void AuthScreen::sendCode() {
  if (!BrowserPhoneAuth::phoneEntered(_phone->text())) {
    _setError(QStringLiteral("أدخل رقم هاتفك"));
    return;
  }
  // The browser step is not busy: the spinner of the browser block shows progress, and the main
  // button is hidden instead of disabled.
  _step = Step::browser;
  _busy = false;
  _error.reset();
  _refresh();
  const int attempt = ++_attempt;
  QPointer<AuthScreen> self(this);
  _verifier->verify(_internationalPhone(), [self, attempt](std::optional<QString> token) {
    // Gone, cancelled or switched away meanwhile: the answer belongs to nobody.
    if (!self || self->_attempt != attempt || self->_step != Step::browser) return;
    // No token means the browser check failed or was cancelled; the screen returns to the phone
    // step with an error so the user can retry.
    if (!token) {
      self->_step = Step::phone;
      self->_setError(QStringLiteral("لم يكتمل التحقق — أعد المحاولة"));
      return;
    }
    // The token is kept until setMode clears it, so a failed account request can be retried
    // without another browser check.
    self->_verifiedToken = token;
    self->_step = Step::password;
    self->_refresh();
    self->_password->setFocus();
  });
}

void AuthScreen::submitPassword() {
  // The length is counted in UTF-16 units of QString; for example, "12345" is refused and "123456"
  // passes on to the match check.
  if (_password->text().size() < 6) {
    _setError(QStringLiteral("كلمة السر قصيرة — ٦ أحرف على الأقل"));
    return;
  }
  if (_confirm->text() != _password->text()) {
    _setError(QStringLiteral("كلمتا السر غير متطابقتين"));
    return;
  }
  // Without a token there is nothing to send, so the press is ignored without an error.
  if (!_verifiedToken) return;
  _busy = true;
  _error.reset();
  _refresh();
  // The wilaya goes first, so it is kept even when the account request then fails.
  if (_mode == AuthMode::register_ && _wilaya) _session->setWilaya(*_wilaya);
  const int attempt = ++_attempt;
  // reset is read now, so the success text follows the mode the request was sent in.
  const bool reset = _mode == AuthMode::reset;
  QPointer<AuthScreen> self(this);
  _session->phoneAuth(
      *_verifiedToken, _password->text(), this, [self, attempt, reset](const AuthResult& result) {
        if (!self || self->_attempt != attempt) return;
        if (result.ok) {
          self->_finishOk(reset ? QStringLiteral("تم تعيين كلمة السر ✅")
                                : QStringLiteral("أهلاً ") +
                                      outside_text::isolated(result.name.value_or(QString())) +
                                      QStringLiteral(" — تقدمك محمي الآن ✅"));
          return;
        }
        // The verified token stays: another password can be tried.
        self->_busy = false;
        self->_setError(result.message.value_or(QStringLiteral("حدث خطأ — أعد المحاولة")));
      });
}

void AuthScreen::_finishOk(const QString& text) {
  // The notice target is looked up first, while the screen is still where it was placed.
  Messenger* notices = noticesFor(this);
  _busy = false;
  _refresh();
  // The screen is popped only when it is on top of its navigator; otherwise it deletes itself
  // later, after this call has returned.
  if (Navigator* nav = Navigator::of(this); nav && nav->current() == this)
    nav->pop();
  else
    deleteLater();
  if (notices) notices->showNotice(text);
}

void AuthScreen::_setError(const std::optional<QString>& error) {
  _error = error;
  _refresh();
}

void AuthScreen::_refresh() {
  // For example, register at the browser step shows the segments and the browser block but hides
  // the intro, the phone, the error box and the main button; login shows the phone and password
  // blocks and the forgot button.
  const bool login = _mode == AuthMode::login;
  const bool phoneStep = _step == Step::phone;
  const bool browser = _step == Step::browser;
  const bool passwordStep = _step == Step::password;
  _scaffold->setTitle(titleOf(_mode));

  _segments->setVisible(_mode != AuthMode::reset);
  _loginSegment->setChecked(login);
  _registerSegment->setChecked(_mode == AuthMode::register_);

  QString intro;
  if (login)
    intro = QStringLiteral("ادخل برقم هاتفك وكلمة السر.");
  else if (phoneStep)
    intro = _mode == AuthMode::register_
                ? QStringLiteral("أدخل رقم هاتفك — سيصل رمز التحقق إلى هاتفك برسالة نصية.")
                : QStringLiteral("أدخل رقم حسابك وسنرسل رمزاً إلى هاتفك لتختار كلمة سر جديدة.");
  else if (passwordStep)
    intro = _mode == AuthMode::register_
                ? QStringLiteral("تم التحقق من رقمك ✅ اختر كلمة سر لحسابك — ستدخل بها لاحقاً بلا رسائل.")
                : QStringLiteral("تم التحقق من رقمك ✅ اختر كلمة سر جديدة.");
  _intro->setText(intro);
  _intro->setVisible(!browser);

  _browserBlock->setVisible(!login && browser);
  _phoneBlock->setVisible(login || phoneStep);
  // The country can change only at the phone step and while idle, the same rule openCountryPicker
  // checks.
  _countryBox->setEnabled(!_busy && phoneStep);
  _phone->setEnabled(!_busy);
  _wilayaBlock->setVisible(_mode == AuthMode::register_ && phoneStep);
  _passwordBlock->setVisible(login || passwordStep);
  _confirmBlock->setVisible(!login && passwordStep);
  _password->setEnabled(!_busy);
  _confirm->setEnabled(!_busy);

  _errorBox->setText(_error.value_or(QString()));
  // An error set during the browser step stays hidden there and appears once the screen returns to
  // another step.
  _errorBox->setVisible(_error.has_value() && (login || !browser));

  QString action;
  if (login)
    action = QStringLiteral("دخول");
  else if (phoneStep)
    action = QStringLiteral("التحقق من الرقم");
  else
    action =
        _mode == AuthMode::register_ ? QStringLiteral("إنشاء الحساب") : QStringLiteral("تعيين كلمة السر");
  _main->setText(action);
  _main->setAccessibleName(action);
  _main->setVisible(login || !browser);
  _main->setBusy(_busy);

  _forgot->setVisible(login);
  _forgot->setEnabled(!_busy);
  _note->setVisible(!login && phoneStep);
}

AuthScreen* openAuthScreen(QWidget* from, AuthMode mode, std::function<void()> onClosed,
                           AppSession* session) {
  Navigator* nav = Navigator::of(from);
  // Outside a navigator nothing opens, and onClosed runs at once, so the caller still gets its
  // single close call.
  if (!nav) {
    if (onClosed) onClosed();
    return nullptr;
  }
  AuthScreen* screen = nullptr;
  // screen is captured by reference and set only if push calls the factory before returning; if it
  // does not, null is returned and onClosed is never hooked.
  nav->push([&]() -> QWidget* { return screen = new AuthScreen(mode, session); });
  // nav is the context, so the close callback is dropped if the navigator is destroyed before the
  // screen.
  if (screen && onClosed) QObject::connect(screen, &QObject::destroyed, nav, [onClosed] { onClosed(); });
  return screen;
}
