#pragma once
// The account gate in front of features kept for account holders: an account goes on at once; a guest is
// asked whether to sign in now ("يلزم حساب") and, after the sign-in screen closes, goes on only with an
// account.

#include <QString>
#include <functional>

class AppSession;
class ConfirmDialog;
class QWidget;

// `done` gets whether the caller may go on; it runs once, and not at all if `context` is gone by then.
// `session` defaults to the process's session.
void requireAccount(QWidget* context, const QString& feature, std::function<void(bool)> done,
                    AppSession* session = nullptr);

// The question's text for `feature`.
QString requireAccountText(const QString& feature);
