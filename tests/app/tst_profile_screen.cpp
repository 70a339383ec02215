// The profile screen: the account card follows the identity (a guest's invitation, an account's name and
// actions), signing out returns to the guest card at once, and the delete dialog keeps a refusal in view
// and its buttons still while the request runs. The identity card's edits (name, avatar, code), the gender
// chosen once, the conversion button's threshold, the honours, the ranked lines and the title chips.

#include <QAbstractButton>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app.h"
#include "elements/outside_text.h"
#include "elements/player_avatar.h"
#include "home_test_support.h"
#include "messenger.h"
#include "navigator.h"
#include "screens/auth/auth_screen.h"
#include "screens/friends/confirm_dialog.h"
#include "screens/leaderboard/leaderboard_screen.h"
#include "screens/profile/account_dialogs.h"
#include "screens/profile/profile_cards.h"
#include "screens/profile/profile_dialogs.h"
#include "screens/profile/profile_screen.h"
#include "services/app_session.h"
#include "services/auth_service.h"

// Each slot builds its own session over a fresh preference file and its own shell, so a name,
// avatar, gender or token written by one slot is never read by another; the account service host
// is the one setting shared by all slots, set in initTestCase and cleared in cleanupTestCase.
class TstProfileScreen : public QObject {
  Q_OBJECT

  QTemporaryDir _dir;
  // Numbers the preference files: the first session writes p1.ini, the second p2.ini, and so on;
  // it is never reset, so each session in the run gets a file no earlier session touched.
  int _stores = 0;

  // A started session over a store of its own; signed in with an account when `username` is given.
  std::unique_ptr<AppSession> startedSession(const QString& username = {}) {
    const PreferenceStore store =
        PreferenceStore::file(_dir.filePath(QStringLiteral("p%1.ini").arg(++_stores)));
    // Every session starts entered and with the same stored name, which
    // nameDialogSavesThroughTheSession expects to find in the field before it edits it.
    std::vector<PreferenceStore::Change> changes{
        {QStringLiteral("tazra_entered"), QVariant(true)},
        {QStringLiteral("tazra_player_name"), QVariant(QStringLiteral("سالم"))}};
    // The token and username are added only when an account is requested; with an empty username
    // the session starts as a guest, which the slots that check the guest card rely on.
    if (!username.isEmpty()) {
      changes.push_back({QStringLiteral("tazra_auth_token"), QVariant(QStringLiteral("t0k3n"))});
      changes.push_back({QStringLiteral("tazra_auth_username"), QVariant(username)});
    }
    store.write(changes);
    auto s = offlineSession(store);
    bool started = false;
    // start() reports completion through the callback; qWaitFor keeps the event loop running until
    // the flag flips or 10 s pass, and a timeout returns nullptr, which each caller turns into a
    // failure with QVERIFY(session).
    s->start([&] { started = true; });
    if (!QTest::qWaitFor([&] { return started; }, 10000)) return nullptr;
    return s;
  }

  // A shown shell with the profile screen of `session` on top.
  struct Shown {
    // The struct owns the shell, and the screen is held through a QPointer, so a slot can tell
    // when the screen object no longer exists instead of reading a dangling pointer.
    std::unique_ptr<TazraApp> app;
    QPointer<ProfileScreen> screen;
  };
  static Shown show(AppSession* session) {
    Shown s{std::make_unique<TazraApp>([] { return new QWidget; }), nullptr};
    // A fixed 900×600 size and a shown window give the screen a real layout; checks such as
    // hasFocus() and isVisible() cannot pass inside a hidden window.
    s.app->resize(900, 600);
    s.app->show();
    s.screen = openProfileScreen(s.app->navigator()->current(), session);
    return s;
  }

  // The cards a rebuild replaced are hidden until they go; the new ones are shown a moment later.
  static bool discarded(QWidget* w, QWidget* screen) {
    for (; w && w != screen; w = w->parentWidget())
      if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) return true;
    return false;
  }
  template <typename T = QWidget>
  static T* card(ProfileScreen* screen, const QString& name) {
    // findChildren searches the whole subtree, so while a rebuild leaves an old and a new card
    // under one name, this returns the first one that is not discarded; nullptr means no live card
    // has that name, which the slots use to assert that a card is absent.
    for (T* w : screen->findChildren<T*>(name))
      if (!discarded(w, screen)) return w;
    return nullptr;
  }
  static QList<QAbstractButton*> titleChips(ProfileScreen* screen) {
    // Keeps every live chip; the slots index this list by position, [0] for the chip with no title
    // and [2] for the last achievement, so they depend on the order findChildren returns.
    QList<QAbstractButton*> chips;
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>(QStringLiteral("titleChip")))
      if (!discarded(b, screen)) chips << b;
    return chips;
  }

 private slots:
  void initTestCase() {
    // Every session's preference file lives in this directory, so no slot can run if it could not
    // be created.
    QVERIFY(_dir.isValid());
    // No account service here: a closed loopback port refuses at once.
    AuthService::setHost(QStringLiteral("127.0.0.1:1"));
  }
  void cleanupTestCase() { AuthService::setHost(QString()); }

  // An account holder sees who is signed in; signing out (even with the account service unreachable)
  // turns the card into the guest's invitation without reopening the screen.
  void accountCardFollowsTheIdentity() {
    auto session = startedSession(QStringLiteral("+22222334455"));
    QVERIFY(session);
    TazraApp app([] { return new QWidget; });
    app.resize(900, 600);
    app.show();
    QPointer<ProfileScreen> screen = openProfileScreen(app.navigator()->current(), session.get());
    QVERIFY(screen);
    // The object name tells which card variant was built: accountCardRegistered for an account,
    // accountCardGuest for a guest.
    QCOMPARE(screen->accountCard()->objectName(), QStringLiteral("accountCardRegistered"));
    auto* user = screen->findChild<QLabel*>(QStringLiteral("profileUsername"));
    QVERIFY(user && user->text().contains(QStringLiteral("+22222334455")));
    QVERIFY(user->text().startsWith(QStringLiteral("مسجّل باسم «")));

    // Signing out is not immediate: the button opens a SignOutDialog under the screen, and only
    // its confirm button acts.
    screen->accountCard()->findChild<QPushButton*>(QStringLiteral("profileSignOut"))->click();
    auto* dialog = screen->findChild<SignOutDialog*>();
    QVERIFY(dialog);
    dialog->confirmButton()->click();
    // This is checked right after the click while the account service refuses connections, so the
    // session drops the account without waiting for any reply.
    QVERIFY(!session->hasAccount());
    // The name is polled because the card is rebuilt through the event loop, not during the click.
    QTRY_COMPARE(screen->accountCard()->objectName(), QStringLiteral("accountCardGuest"));
    // Plain findChild does not skip discarded widgets, so this waits until the old card's username
    // label has left the tree, not merely until it is hidden.
    QTRY_VERIFY(!screen->findChild<QLabel*>(QStringLiteral("profileUsername")));

    // The guest's button opens the sign-in screen in login.
    screen->signIn();
    auto* auth = qobject_cast<AuthScreen*>(app.navigator()->current());
    QVERIFY(auth);
    QCOMPARE(auth->mode(), AuthMode::login);
  }

  void deleteDialogShowsRefusalsAndHoldsWhileBusy() {
    auto session = startedSession(QStringLiteral("+22222334455"));
    QVERIFY(session);
    TazraApp app([] { return new QWidget; });
    app.resize(900, 600);
    app.show();
    QPointer<ProfileScreen> screen = openProfileScreen(app.navigator()->current(), session.get());
    QVERIFY(screen);
    screen->accountCard()->findChild<QPushButton*>(QStringLiteral("profileDelete"))->click();
    QPointer<DeleteAccountDialog> dialog = screen->findChild<DeleteAccountDialog*>();
    QVERIFY(dialog);
    // With an empty password field the confirm is refused locally: the error label shows and the
    // dialog never turns busy, so no request started.
    dialog->confirmButton()->click();
    QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("أدخل كلمة السر"));
    QVERIFY(!dialog->errorLabel()->isHidden());
    QVERIFY(!dialog->busy());

    // With a password the request starts on the click itself: busy() is already true, both buttons
    // are disabled and the earlier error is hidden before the event loop runs.
    dialog->passwordField()->setText(QStringLiteral("secret7"));
    dialog->confirmButton()->click();
    QVERIFY(dialog->busy());
    QVERIFY(!dialog->confirmButton()->isEnabled());
    QVERIFY(!dialog->cancelButtonWidget()->isEnabled());
    QVERIFY(dialog->errorLabel()->isHidden());
    // Escape cannot close it while the request runs.
    dialog->cancel();
    // Gives a close that was only scheduled 20 ms of event loop to happen; had it happened, the
    // QPointer would be null or the dialog hidden.
    QTest::qWait(20);
    QVERIFY(dialog && dialog->isVisible());

    // The loopback port refuses the connection, so the request fails rather than hangs; up to 20 s
    // is allowed for the failure to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->busy(), 20000);
    // After the failure the refusal text stays in view, both buttons work again, and the session
    // and the registered card are unchanged: a failed delete keeps the account.
    QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("تعذّر الاتصال بالخادم — تحقق من الإنترنت"));
    QVERIFY(!dialog->errorLabel()->isHidden());
    QVERIFY(dialog->confirmButton()->isEnabled());
    QVERIFY(dialog->cancelButtonWidget()->isEnabled());
    QVERIFY(session->hasAccount());
    QCOMPARE(screen->accountCard()->objectName(), QStringLiteral("accountCardRegistered"));
    // Once the request has ended, cancel closes the dialog and it is destroyed, which clears the
    // QPointer.
    dialog->cancelButtonWidget()->click();
    QTRY_VERIFY(!dialog);
  }
  // The name dialog holds the current name, allows 20 characters, and Enter saves through the session;
  // "إلغاء" changes nothing.
  void nameDialogSavesThroughTheSession() {
    auto session = startedSession();
    QVERIFY(session);
    Shown shown = show(session.get());
    QVERIFY(shown.screen);
    shown.screen->findChild<QPushButton*>(QStringLiteral("profileEditName"))->click();
    QPointer<ProfileNameDialog> dialog = shown.screen->findChild<ProfileNameDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->nameField()->text(), QStringLiteral("سالم"));
    QCOMPARE(dialog->nameField()->maxLength(), 20);
    // Focus is polled rather than checked once, since the field may only get it after the event
    // loop has shown the dialog.
    QTRY_VERIFY(dialog->nameField()->hasFocus());
    // Cancelling closes the dialog and leaves the identity's name as it was.
    dialog->cancelButtonWidget()->click();
    QTRY_VERIFY(!dialog);
    QCOMPARE(session->identity()->name, QStringLiteral("سالم"));

    // openNameDialog() opens the same dialog and returns it, so the second round needs no button.
    dialog = shown.screen->openNameDialog();
    // The padding matters: the name is saved trimmed, so the spaces on both sides are dropped.
    dialog->nameField()->setText(QStringLiteral("  أحمد  "));
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    QTRY_VERIFY(!dialog);
    QCOMPARE(session->identity()->name, QStringLiteral("أحمد"));
    // card<> skips the name label of the card the rebuild replaced, and the expected text is the
    // name passed through outside_text::isolated, not the bare name.
    QTRY_COMPARE(card<OutsideLabel>(shown.screen, QStringLiteral("profileName"))->text(),
                 outside_text::isolated(QStringLiteral("أحمد")));
  }

  // A picked picture becomes the avatar; the sheet then offers to remove it, which clears it. A file that
  // cannot be read shows the failure notice and keeps the avatar; a cancelled pick does nothing.
  void avatarSheetPicksAndRemoves() {
    auto session = startedSession();
    QVERIFY(session);
    Shown shown = show(session.get());
    QVERIFY(shown.screen);
    // The source is 400×300, neither square nor 256 wide, so the stored avatar's 256×256 size
    // shows that the picture is not kept at the size it was picked at.
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::darkYellow);
    const QString path = _dir.filePath(QStringLiteral("photo.png"));
    QVERIFY(photo.save(path));
    QStringList asked;
    QString answer;
    // The injected picker records whether the camera or the gallery was asked for and returns
    // `answer`; an empty answer is taken as a cancelled pick.
    shown.screen->setPicturePicker([&](QWidget*, bool camera) {
      asked << (camera ? QStringLiteral("camera") : QStringLiteral("gallery"));
      return answer;
    });

    const auto rowNames = [](AvatarSheet* sheet) {
      QStringList names;
      for (QAbstractButton* row : sheet->rows()) names << row->objectName();
      return names;
    };
    QPointer<AvatarSheet> sheet = shown.screen->openAvatarSheet();
    // Without an avatar the sheet offers only the gallery and camera rows; the remove row appears
    // once a picture is set.
    QCOMPARE(rowNames(sheet), (QStringList{"avatarGallery", "avatarCamera"}));
    // Row 1 asks for the camera; `answer` is still empty, so the pick is cancelled, the sheet
    // closes and no avatar is set.
    sheet->rows()[1]->click();  // cancelled in the picker
    QTRY_VERIFY(!sheet);
    QCOMPARE(asked, QStringList{"camera"});
    QVERIFY(!session->identity()->avatar);

    answer = path;
    // The avatar button opens the same sheet as openAvatarSheet().
    shown.screen->findChild<QAbstractButton*>(QStringLiteral("profileAvatar"))->click();
    sheet = shown.screen->findChild<AvatarSheet*>();
    QVERIFY(sheet);
    sheet->rows()[0]->click();
    QTRY_VERIFY(!sheet);
    QCOMPARE(asked.last(), QStringLiteral("gallery"));
    QVERIFY(session->identity()->avatar);
    QCOMPARE(PlayerAvatar::decodeAvatar(*session->identity()->avatar).size(), QSize(256, 256));
    // findChild is called twice in one expression: the first call guards the second against a null
    // result while the screen is still rebuilding.
    QTRY_VERIFY(shown.screen->findChild<PlayerAvatar*>() &&
                shown.screen->findChild<PlayerAvatar*>()->hasPicture());

    const QString kept = *session->identity()->avatar;
    // useAvatarFile reports failure for an unreadable path, leaves the stored avatar exactly as it
    // was, and puts the failure text in the shell's messenger.
    QVERIFY(!shown.screen->useAvatarFile(_dir.filePath(QStringLiteral("missing.png"))));
    QCOMPARE(*session->identity()->avatar, kept);
    QCOMPARE(shown.app->messenger()->currentText(), QStringLiteral("تعذّر اختيار الصورة"));

    sheet = shown.screen->openAvatarSheet();
    QCOMPARE(rowNames(sheet), (QStringList{"avatarGallery", "avatarCamera", "avatarRemove"}));
    sheet->rows()[2]->click();
    QTRY_VERIFY(!sheet);
    QVERIFY(!session->identity()->avatar);
  }

  // The code is copied with a short notice; before the profile arrives there is "—" and nothing to copy.
  void copyCodeOnceKnown() {
    auto session = startedSession();
    QVERIFY(session);
    Shown shown = show(session.get());
    QVERIFY(shown.screen);
    // Before any profile message the code card shows a dash and has no copy button at all, so
    // there is nothing to copy.
    QCOMPARE(card<OutsideLabel>(shown.screen, QStringLiteral("profileCode"))->text(), QStringLiteral("—"));
    QVERIFY(!shown.screen->findChild<QPushButton*>(QStringLiteral("profileCopyCode")));
    // The message goes straight into the session's profile state; the screen follows by
    // rebuilding, which is why the button is polled for.
    session->profile().handle(QJsonObject{{"type", "profile"}, {"publicId", "TZ-48213"}});
    QTRY_VERIFY(shown.screen->findChild<QPushButton*>(QStringLiteral("profileCopyCode")));
    shown.screen->findChild<QPushButton*>(QStringLiteral("profileCopyCode"))->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("TZ-48213"));
    QCOMPARE(shown.app->messenger()->currentText(), QStringLiteral("نُسخ الكود"));
  }

  // Chosen once after a confirmation, then a locked row; a welcome that resets the gender brings the
  // choice back without reopening the screen.
  void genderIsChosenOnceUntilTheServerResetsIt() {
    auto session = startedSession();
    QVERIFY(session);
    Shown shown = show(session.get());
    QVERIFY(shown.screen);
    QVERIFY(!card(shown.screen, QStringLiteral("genderLocked")));
    // The choice buttons do not save by themselves: a click opens a ConfirmDialog that names the
    // choice.
    card<QAbstractButton>(shown.screen, QStringLiteral("genderFemale"))->click();
    QPointer<ConfirmDialog> confirm = shown.screen->findChild<ConfirmDialog*>();
    QVERIFY(confirm);
    QCOMPARE(confirm->text(), QStringLiteral("اخترت «أنثى». سيُحفظ نهائياً ولا يمكن تغييره لاحقاً. هل تتابع؟"));
    // Cancelling leaves the gender unset and the choice buttons in place, so the same button can
    // be clicked again.
    confirm->cancelButtonWidget()->click();
    QTRY_VERIFY(!confirm);
    QVERIFY(!session->identity()->gender);

    card<QAbstractButton>(shown.screen, QStringLiteral("genderFemale"))->click();
    confirm = shown.screen->findChild<ConfirmDialog*>();
    QCOMPARE(confirm->confirmButton()->text(), QStringLiteral("تأكيد"));
    // Confirming stores the gender at once; the locked row replaces the buttons only after the
    // rebuild, which is polled.
    confirm->confirmButton()->click();
    QCOMPARE(session->identity()->gender, std::optional<QString>(QStringLiteral("female")));
    QTRY_VERIFY(card(shown.screen, QStringLiteral("genderLocked")));
    QCOMPARE(card<QLabel>(shown.screen, QStringLiteral("genderLabel"))->text(), QStringLiteral("أنثى"));
    QVERIFY(!card(shown.screen, QStringLiteral("genderMale")));

    // A welcome with resetGender emitted on the session's message signal brings the buttons back
    // without reopening the screen.
    emit session->online().messages(QJsonObject{{"type", "welcome"}, {"resetGender", true}});
    QTRY_VERIFY(!card(shown.screen, QStringLiteral("genderLocked")));
    QVERIFY(card(shown.screen, QStringLiteral("genderMale")));
  }

  void conversionNeedsTheRate_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("baraa");
    QTest::addColumn<bool>("enabled");
    // The button is enabled once baraa reaches the rate: 200 of 200 enables it, 199 of 200 does
    // not, 151 of 150 does, and 0 of 200 does not.
    QTest::newRow("exactly the rate") << 200 << 200 << true;
    QTest::newRow("one short") << 200 << 199 << false;
    QTest::newRow("another rate, enough") << 150 << 151 << true;
    QTest::newRow("nothing") << 200 << 0 << false;
  }
  void conversionNeedsTheRate() {
    QFETCH(int, rate);
    QFETCH(int, baraa);
    QFETCH(bool, enabled);
    auto session = startedSession();
    QVERIFY(session);
    // The profile is handled before the screen opens, so its first build already uses this rate
    // and wallet.
    session->profile().handle(QJsonObject{{"type", "profile"},
                                          {"publicId", "TZ-1"},
                                          {"baraaPerOud", rate},
                                          {"wallet", QJsonObject{{"baraa", baraa}, {"oud", 3}}}});
    Shown shown = show(session.get());
    QVERIFY(shown.screen);
    auto* button = card<QAbstractButton>(shown.screen, QStringLiteral("convertButton"));
    QVERIFY(button);
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(button->text(), QStringLiteral("حوّل %1 بعرة = ١ عود").arg(rate));
    QCOMPARE(card<QLabel>(shown.screen, QStringLiteral("walletBaraa"))->text(), QString::number(baraa));
    QCOMPARE(card<QLabel>(shown.screen, QStringLiteral("walletOud"))->text(), QStringLiteral("3"));
  }

  // The server's answer to a conversion updates the wallet and its notice shows on this screen.
  void conversionAnswerShowsItsNotice() {
    auto session = startedSession();
    QVERIFY(session);
    // 250 baraa at the default rate of 200 leaves the button enabled; the convert answer below
    // leaves 50, under 200, which disables it.
    session->profile().handle(QJsonObject{
        {"type", "profile"}, {"publicId", "TZ-1"}, {"wallet", QJsonObject{{"baraa", 250}, {"oud", 0}}}});
    Shown shown = show(session.get());
    QVERIFY(shown.screen);
    session->profile().handle(QJsonObject{{"type", "profile_update"},
                                          {"reason", "convert"},
                                          {"oudGained", 1},
                                          {"wallet", QJsonObject{{"baraa", 50}, {"oud", 1}}}});
    // The event is gone right after handle(): the open screen took it during the call and showed
    // its text in the messenger.
    QVERIFY(!session->profile().event());
    QCOMPARE(shown.app->messenger()->currentText(), QStringLiteral("حوّلت إلى +1 عود 🪵"));
    QTRY_COMPARE(card<QLabel>(shown.screen, QStringLiteral("walletOud"))->text(), QStringLiteral("1"));
    QTRY_VERIFY(!card<QAbstractButton>(shown.screen, QStringLiteral("convertButton"))->isEnabled());
  }

  void honourChips_data() {
    QTest::addColumn<bool>("national");
    QTest::addColumn<bool>("state");
    QTest::addColumn<QString>("wilaya");
    QTest::addColumn<int>("titles");
    QTest::addColumn<QStringList>("texts");
    // The rows cover the form of the title count (1 and 2 use different words), the generic state
    // chip when no wilaya is given, the order national, state, titles, and that a wilaya with no
    // state title makes no chip.
    QTest::newRow("one title") << false << false << QString() << 1 << QStringList{"🥇 1 لقب"};
    QTest::newRow("two titles") << false << false << QString() << 2 << QStringList{"🥇 2 ألقاب"};
    QTest::newRow("state champion without a wilaya")
        << false << true << QString() << 0 << QStringList{"🏆 بطل الولاية"};
    QTest::newRow("all") << true << true << QStringLiteral("الحوض الغربي") << 3
                         << QStringList{"🇲🇷 بطل موريتانيا", "🏆 بطل الحوض الغربي", "🥇 3 ألقاب"};
    QTest::newRow("none") << false << false << QStringLiteral("الحوض الغربي") << 0 << QStringList{};
  }
  void honourChips() {
    QFETCH(bool, national);
    QFETCH(bool, state);
    QFETCH(QString, wilaya);
    QFETCH(int, titles);
    QFETCH(QStringList, texts);
    QStringList shown;
    // An empty wilaya is passed as nullopt; each chip is flattened to emoji, space, text and, when
    // it has a name, a space and the name, so in the "all" row the wilaya follows the state title.
    for (const auto& chip : profile_cards::honourChips(
             national, state, wilaya.isEmpty() ? std::nullopt : std::optional<QString>(wilaya), titles))
      shown << chip.emoji + u' ' + chip.text + (chip.name ? u' ' + *chip.name : QString());
    QCOMPARE(shown, texts);
  }

  // The honours card shows its chips, or its empty text when there is none; past seasons only when there
  // are some; the ranked lines and bar only after a first ranked game.
  void cardsFollowTheProfile() {
    auto session = startedSession();
    QVERIFY(session);
    Shown shown = show(session.get());
    QVERIFY(shown.screen);
    // A fresh session shows the empty texts of the honours, achievements and title cards, and
    // neither the season history card nor the rank bar.
    QVERIFY(card(shown.screen, QStringLiteral("honoursEmpty")));
    QVERIFY(!card(shown.screen, QStringLiteral("seasonHistoryCard")));
    QVERIFY(!card(shown.screen, QStringLiteral("profileRankBar")));
    // mid(1) drops the label's first character before comparing; every rank line below is compared
    // the same way.
    QCOMPARE(card<QLabel>(shown.screen, QStringLiteral("profileRankStatus"))->text().mid(1),
             QStringLiteral("غير مصنّف — العب مباراة مصنّفة لتبدأ"));
    QVERIFY(card(shown.screen, QStringLiteral("achievementsEmpty")));
    QVERIFY(card(shown.screen, QStringLiteral("titleEmpty")));

    // One message fills every card: one tournament title, one past season, a legend rank with a
    // peak of 1300, and stats of 12 games and 7 wins.
    session->profile().handle(
        QJsonObject{{"type", "profile"},
                    {"publicId", "TZ-1"},
                    {"honors", QJsonObject{{"tournamentTitles", 1}}},
                    {"seasonHistory",
                     QJsonArray{QJsonObject{{"season", 3}, {"peakTier", "platinum"}, {"rewardBaraa", 700}}}},
                    {"rank", QJsonObject{{"tier", "legend"},
                                         {"division", 0},
                                         {"rp", 1200},
                                         {"games", 90},
                                         {"wins", 60},
                                         {"streak", 2},
                                         {"peakLadder", 1300}}},
                    {"stats", QJsonObject{{"games", 12}, {"wins", 7}, {"winRate", 58}}}});
    QTRY_VERIFY(!card(shown.screen, QStringLiteral("honoursEmpty")));
    QCOMPARE(card<QLabel>(shown.screen, QStringLiteral("honourText"))->text(), QStringLiteral("1 لقب"));
    QVERIFY(card(shown.screen, QStringLiteral("seasonHistoryCard")));
    // The season line is the season number followed by the tier's display name from RankTier.
    QCOMPARE(card<QLabel>(shown.screen, QStringLiteral("seasonText"))->text(),
             QStringLiteral("الموسم 3 • ") + RankTier(RankTier::platinum).displayName());
    QVERIFY(card(shown.screen, QStringLiteral("profileRankBar")));
    QCOMPARE(card<QLabel>(shown.screen, QStringLiteral("profileRankStatus"))->text().mid(1),
             QStringLiteral("1200 RP • أعلى موسمي 1300"));
    QCOMPARE(card<QLabel>(shown.screen, QStringLiteral("profileRankNext"))->text().mid(1),
             QStringLiteral("رتبة القمّة — 1200 RP تراكمية 👑"));
    QCOMPARE(card<QLabel>(shown.screen, QStringLiteral("profileRankWins"))->text().mid(1),
             QStringLiteral("60/90 فوز مصنّف • سلسلة 2 🔥"));
    QStringList values;
    for (QLabel* v : card(shown.screen, QStringLiteral("statisticsCard"))
                         ->findChildren<QLabel*>(QStringLiteral("statValue")))
      values << v->text();
    // The statistics card has six values in a fixed order; 12 games, 7 wins and a 58 win rate with
    // its percent sign come from the message, and the members it lacks read 0.
    QCOMPARE(values, (QStringList{"12", "7", "0", "0", "58٪", "0"}));

    // "المتصدرون" opens the leaderboard of this player.
    card<QAbstractButton>(shown.screen, QStringLiteral("leaderboardButton"))->click();
    auto* board = qobject_cast<LeaderboardScreen*>(shown.app->navigator()->current());
    QVERIFY(board);
    QCOMPARE(board->publicId(), QStringLiteral("TZ-1"));
  }

  void rankLines_data() {
    QTest::addColumn<QJsonObject>("rank");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("wins");
    // A placement standing shows its games out of 5; with no rp or rpToNext given, the next line
    // asks for 100 RP.
    QTest::newRow("placement") << QJsonObject{{"games", 3}, {"wins", 1}, {"streak", 1}, {"inPlacement", true}}
                               << QStringLiteral("مباريات التموضع: 3/5") << QStringLiteral("للترقية: 100 RP")
                               << QStringLiteral("1/3 فوز مصنّف");
    // Gold II with 64 of 100 RP: the next line asks for 100 − 64 = 36 RP, and the status line
    // shows the peak ladder, 1460.
    QTest::newRow("divided") << QJsonObject{{"tier", "gold"},    {"division", 2}, {"rp", 64},
                                            {"rpToNext", 100},   {"games", 24},   {"wins", 15},
                                            {"peakLadder", 1460}}
                             << QStringLiteral("64 RP • أعلى موسمي 1460") << QStringLiteral("للترقية: 36 RP")
                             << QStringLiteral("15/24 فوز مصنّف");
    // With rpToNext 0 the next line reads 0 RP rather than a negative amount, and an absent
    // peakLadder shows as 0.
    QTest::newRow("no next step") << QJsonObject{{"tier", "gold"}, {"division", 1}, {"rp", 64},
                                                 {"rpToNext", 0},  {"games", 24},   {"wins", 15}}
                                  << QStringLiteral("64 RP • أعلى موسمي 0") << QStringLiteral("للترقية: 0 RP")
                                  << QStringLiteral("15/24 فوز مصنّف");
  }
  void rankLines() {
    QFETCH(QJsonObject, rank);
    // fromJson returns an optional; every row must parse, even the placement row, which has no
    // tier.
    const auto progress = RankProgress::fromJson(rank);
    QVERIFY(progress);
    QTEST(profile_cards::rankStatus(*progress), "status");
    QTEST(profile_cards::rankNextLine(*progress), "next");
    QTEST(profile_cards::rankWinsLine(*progress), "wins");
  }

  // The title chips: "بلا لقب" then the achievements in order; the identity's title is the selected one,
  // and a chip sets the title through the session.
  void titleChipsSetTheTitle() {
    auto session = startedSession();
    QVERIFY(session);
    // The achievements arrive with wins_10 before first_win, and the chips keep that order.
    session->profile().handle(QJsonObject{
        {"type", "profile"}, {"publicId", "TZ-1"}, {"achievements", QJsonArray{"wins_10", "first_win"}}});
    Shown shown = show(session.get());
    QVERIFY(shown.screen);
    // Reads each chip's titleId, adding "*" for the selected one; the chip for no title has an
    // empty id, so "*" alone means that chip is selected.
    const auto chipState = [&] {
      QStringList state;
      for (QAbstractButton* chip : titleChips(shown.screen))
        state << chip->property("titleId").toString() + (chip->property("selected").toBool() ? "*" : "");
      return state;
    };
    QCOMPARE(chipState(), (QStringList{"*", "wins_10", "first_win"}));
    // A click sets the title through the session at once; the selection mark moves only once the
    // chips are rebuilt, hence the polling.
    titleChips(shown.screen)[2]->click();
    QCOMPARE(session->identity()->title, std::optional<QString>(QStringLiteral("first_win")));
    QTRY_COMPARE(chipState(), (QStringList{"", "wins_10", "first_win*"}));
    titleChips(shown.screen)[0]->click();
    QVERIFY(!session->identity()->title);
    QTRY_COMPARE(chipState(), (QStringList{"*", "wins_10", "first_win"}));
  }
};

// QTEST_MAIN builds a QApplication, which the slots need because they create and show widgets.
QTEST_MAIN(TstProfileScreen)
#include "tst_profile_screen.moc"
