#pragma once
// "حسابي": the player's own page. The identity card (avatar, name and public code, each editable or
// copyable), the account card (as a guest, why and how to sign in; with an account, signing out and
// deleting it), then gender, wallet, ranked standing, honours, past seasons, statistics, title and
// achievements. The cards are rebuilt whenever the profile mirror or the identity changes; every edit
// goes through the session.

#include <QPointer>
#include <QWidget>
#include <functional>

class AppSession;
class AvatarSheet;
class ConfirmDialog;
class DeleteAccountDialog;
class ProfileNameDialog;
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

  // The identity card's actions.
  ProfileNameDialog* openNameDialog();
  AvatarSheet* openAvatarSheet();
  void copyCode();
  // "تأكيد الجنس" for "male" or "female"; confirming sets the gender.
  ConfirmDialog* confirmGender(const QString& gender);
  // Asks the server for one oud.
  void convert();

  // Asks where the picture is: the file's path, or empty when the player cancels. `camera` tells which
  // row was chosen; on desktop both ask for a file.
  using PicturePicker = std::function<QString(QWidget* parent, bool camera)>;
  void setPicturePicker(PicturePicker picker) { _picker = std::move(picker); }
  // Reads, encodes and sets the picture at `path` as the avatar; "تعذّر اختيار الصورة" when any step fails.
  bool useAvatarFile(const QString& path);

  static constexpr int kCopiedNoticeMs = 1000;
  static constexpr int kPictureFailureMs = 4000;
  static constexpr int kEventNoticeMs = 3000;

 private:
  void _rebuild();
  void _showEvent();
  void _pickAvatar(bool camera);
  QWidget* _headerCard();
  QWidget* _guestCard();
  QWidget* _registeredCard();

  AppSession* _session;
  PicturePicker _picker;
  QVBoxLayout* _cards = nullptr;
  QPointer<QWidget> _accountCard;
};

// Pushes the profile screen on the navigator holding `from`; null outside the app shell.
ProfileScreen* openProfileScreen(QWidget* from, AppSession* session = nullptr);
