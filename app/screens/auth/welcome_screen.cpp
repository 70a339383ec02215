/*
 * Builds the first-run welcome screen: a centred column of logo, tagline, explanation and two
 * buttons inside a scroll area drawn over the desert background. Both buttons lead to the one
 * way-out callback, and the `_leaving` flag, set before that callback is called, keeps these
 * methods from leaving twice. The guest path records the guest entry in the session and leaves at
 * once. The phone path opens the sign-in screen and leaves only if the session holds an account
 * when that screen closes.
 */
#include "welcome_screen.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app.h"
#include "elements/desert_background.h"
#include "elements/gold_button.h"
#include "elements/gold_text.h"
#include "elements/logo_header.h"
#include "elements/scroll_page.h"
#include "messenger.h"
#include "outlined_button.h"
#include "screens/auth/auth_screen.h"
#include "services/app_session.h"
#include "theme.h"

namespace {

// Makes a centred, word-wrapping label in the Cairo font at weight 400, with `color` as its text
// colour; `parent` owns it.
QLabel* centredText(const QString& text, double size, QRgb color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(cairoFont(size, 400));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, argb(color));
  label->setPalette(pal);
  return label;
}

}  // namespace

// A null `session` falls back to the process-wide session, so `_session` is never null after
// construction.
WelcomeScreen::WelcomeScreen(std::function<void()> wayOut, AppSession* session, QWidget* parent)
    : QWidget(parent), _wayOut(std::move(wayOut)), _session(session ? session : &AppSession::instance()) {
  setObjectName(QStringLiteral("welcomeScreen"));

  // The column starts without a parent; adding it to the holder's layout below gives it one.
  // Capping its width keeps the content narrow on wide windows.
  auto* column = new QWidget;
  column->setMaximumWidth(kMaxContentWidth);
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(24, 16, 24, 16);
  col->setSpacing(10);
  col->addWidget(new LogoHeader(QStringLiteral("تازرا"), QStringLiteral("assets/images/logo.png"), column), 0,
                 Qt::AlignHCenter);
  GoldTextStyle tag;
  tag.fontSize = 17;
  col->addWidget(new GoldText(QStringLiteral("العب الضامة كما لعبها الأجداد"), tag, column));
  col->addSpacing(4);
  col->addWidget(centredText(QStringLiteral("ادخل برقم هاتفك لحماية تقدّمك واسترجاعه من أي جهاز،\n"
                                            "أو ادخل كضيف لتجربة اللعبة الآن."),
                             14, TazraPalette::sand, column));
  col->addSpacing(8);
  _phone = new GoldButton(
      QStringLiteral("المتابعة برقم الهاتف"), QStringLiteral("phone"), [this] { continueWithPhone(); }, 62,
      column);
  _phone->setObjectName(QStringLiteral("continueWithPhone"));
  col->addWidget(_phone);
  _guest = new OutlinedButton(QStringLiteral("الدخول كضيف"), QStringLiteral("person"), column);
  _guest->setObjectName(QStringLiteral("enterAsGuest"));
  // The screen is the connection's context, so the connection ends when the screen is destroyed.
  connect(_guest, &OutlinedButton::clicked, this, [this] { enterAsGuest(); });
  col->addWidget(_guest);
  col->addSpacing(4);
  col->addWidget(centredText(QStringLiteral("يمكنك إنشاء حساب لاحقاً من صفحة حسابك."), 12,
                             TazraPalette::mutedSand, column));

  // Centred, scrolling when the window is too short for the whole column.
  auto* holder = new QWidget;
  auto* centre = new QVBoxLayout(holder);
  centre->setContentsMargins(0, 0, 0, 0);
  // Equal stretches above and below centre the column vertically whenever there is spare height.
  centre->addStretch(1);
  centre->addWidget(column, 0, Qt::AlignHCenter);
  centre->addStretch(1);
  // The holder goes into the scroll area, which the outer layout fills edge to edge with no
  // margins.
  auto* scroll = transparentScrollArea(holder, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
}

// The background covers the whole rect; the child widgets paint over it.
void WelcomeScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DesertBackground::paint(&p, rect());
}

void WelcomeScreen::enterAsGuest() {
  // The flag is set before anything else, so a second tap, or a sign-in screen closing later,
  // cannot call the way out again.
  if (_leaving) return;
  _leaving = true;
  // A refused write only means the welcome screen comes back at the next start; the player still plays.
  if (!_session->enterAsGuest()) {
    // The notice appears only when the root messenger exists; otherwise the failure passes
    // silently.
    if (Messenger* m = rootMessengerKey().currentState())
      m->showNotice(QStringLiteral("تعذّر حفظ الدخول على هذا الجهاز — ستظهر هذه الشاشة في المرة القادمة"));
  }
  // The way out runs whether or not the session write succeeded.
  if (_wayOut) _wayOut();
}

void WelcomeScreen::continueWithPhone() {
  if (_leaving) return;
  // The callback can run after this screen is destroyed; the QPointer is null by then and the
  // callback returns without touching it.
  QPointer<WelcomeScreen> self(this);
  openAuthScreen(
      this, AuthMode::login,
      [self] {
        // Signed in: the home screen takes the welcome screen's place. Closed without: it stays.
        if (!self || self->_leaving || !self->_session->hasAccount()) return;
        self->_leaving = true;
        if (self->_wayOut) self->_wayOut();
      },
      _session);
}
