#pragma once
// "حسابي": the player's own page. A header card with the avatar, the name and the public code, and the
// account card: as a guest, why and how to sign in; with an account, who is signed in, signing out and
// deleting the account. The cards are rebuilt whenever the profile mirror or the identity changes.

#include <QPointer>
#include <QWidget>

class AppSession;
class DeleteAccountDialog;
class QVBoxLayout;
class SignOutDialog;

class ProfileScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 560;

  // `session` defaults to the process's session. Opening the screen asks the server for the profile.
  explicit ProfileScreen(AppSession* session = nullptr, QWidget* parent = nullptr);

  // The account card as shown now: "accountCardRegistered" or "accountCardGuest".
  QWidget* accountCard() const { return _accountCard; }

  // The account card's actions.
  void signIn();
  SignOutDialog* openSignOutDialog();
  DeleteAccountDialog* openDeleteDialog();

 private:
  void _rebuild();
  QWidget* _headerCard();
  QWidget* _guestCard();
  QWidget* _registeredCard();

  AppSession* _session;
  QVBoxLayout* _cards = nullptr;
  QPointer<QWidget> _accountCard;
};

// Pushes the profile screen on the navigator holding `from`; null outside the app shell.
ProfileScreen* openProfileScreen(QWidget* from, AppSession* session = nullptr);
