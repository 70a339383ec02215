/*
 * Gates a feature on an account. With one, done(true) runs at once; with no context, done(false)
 * runs. Otherwise a confirm dialog offers phone sign-in. Confirming opens the login screen and
 * reports hasAccount() after it closes, while any other close reports false when the dialog is
 * destroyed.
 */
#include "screens/auth/require_account.h"

#include <QPointer>
#include <QPushButton>

#include "screens/auth/auth_screen.h"
#include "screens/friends/confirm_dialog.h"
#include "services/app_session.h"

QString requireAccountText(const QString& feature) {
  return feature +
         QStringLiteral(" متاح لأصحاب الحسابات فقط. سجّل الدخول برقم هاتفك لتحمي تقدّمك وتفتح هذه الميزة.");
}

void requireAccount(QWidget* context, const QString& feature, std::function<void(bool)> done,
                    AppSession* session) {
  AppSession* s = session ? session : &AppSession::instance();
  if (s->hasAccount()) {
    if (done) done(true);
    return;
  }
  if (!context) {
    if (done) done(false);
    return;
  }
  auto* dialog = new ConfirmDialog(QStringLiteral("يلزم حساب"), requireAccountText(feature),
                                   QStringLiteral("الدخول برقم الهاتف"), context);
  dialog->setObjectName(QStringLiteral("requireAccountDialog"));
  dialog->cancelButtonWidget()->setText(QStringLiteral("لاحقاً"));
  // Signing in is what the question offers: Enter takes it.
  dialog->setDefaultButton(dialog->confirmButton());
  QPointer<QWidget> from(context);
  // Answered once: "لاحقاً", Escape or the back action close the dialog without a yes.
  auto answered = std::make_shared<bool>(false);
  QObject::connect(dialog, &ConfirmDialog::confirmed, dialog, [from, done, s, answered] {
    *answered = true;
    if (!from) return;
    openAuthScreen(
        from, AuthMode::login,
        [from, done, s] {
          // If no navigator holds the context, this runs at once and reports the account state as
          // it is now.
          if (from && done) done(s->hasAccount());
        },
        s);
  });
  QObject::connect(dialog, &QObject::destroyed, [from, done, answered] {
    if (!*answered && from && done) done(false);
  });
}
