// The friends screen: what the code field sends and what each server answer says, then two whole players
// on a real tazra_server: a request by code, its acceptance, a challenge, a removal; and blocking from the
// online game and the friends screen, which stops the blocked player's chat, requests and challenges until
// the blocker unblocks.

#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "elements/outside_text.h"
#include "messenger.h"
#include "online_play_support.h"
#include "screens/common/coming_soon.h"
#include "screens/friends/confirm_dialog.h"
#include "screens/friends/friends_screen.h"
#include "screens/home/challenge_dialog.h"
#include "screens/lobby/lobby_screen.h"
#include "theme.h"

using namespace online_test;
using namespace online_play;

namespace {

void click(QWidget* w) {
  QVERIFY2(w, "nothing to click");
  QVERIFY2(w->isVisible(), qPrintable(w->objectName() + " is not on screen"));
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The button `name` of the row of `publicId`, if shown.
QPushButton* rowButton(QWidget* screen, const QString& name, const QString& publicId) {
  for (QPushButton* b : screen->findChildren<QPushButton*>(name))
    if (b->property("publicId").toString() == publicId && b->isVisible()) return b;
  return nullptr;
}

QString noticeOf(QWidget* screen) {
  Messenger* m = noticesFor(screen);
  return m && m->isShowing() ? m->currentText() : QString();
}

}  // namespace

class TstFriendsScreen : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<QTemporaryDir> _dir;
  std::unique_ptr<RealServer> _server;
  int _stores = 0;

  std::unique_ptr<Player> player(const QString& name) {
    return makePlayer(_tls, _server->host(),
                      guestStore(_dir->filePath(QStringLiteral("prefs%1.ini").arg(++_stores)), name));
  }

  static FriendsScreen* openFriends(Player& p) {
    p.home->onTab(FriendsScreen::kSection);
    return qobject_cast<FriendsScreen*>(p.top());
  }

  // Everything the server sent `p` before this call has been handled: a request and its answer.
  static bool settled(Player& p) {
    bool answered = false;
    QMetaObject::Connection c =
        QObject::connect(&p.session->online(), &OnlineService::messages, [&](const QJsonObject& m) {
          if (m.value("type").toString() == "friends") answered = true;
        });
    p.session->online().getFriends();
    const bool ok = QTest::qWaitFor([&] { return answered; }, 10000);
    QObject::disconnect(c);
    return ok;
  }

  static bool meetFriendly(Player& a, Player& b) {
    for (Player* p : {&a, &b}) {
      openLobbyScreen(p->home, p->session.get());
      auto* lobby = qobject_cast<LobbyScreen*>(p->top());
      if (!lobby || !QTest::qWaitFor([&] { return lobby->view() == LobbyScreen::View::menu; }, 10000))
        return false;
      lobby->playFriendly();
    }
    return QTest::qWaitFor([&] { return a.game() && b.game(); }, 10000);
  }

 private slots:
  void initTestCase() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
    registerTazraFonts();
    _server = std::make_unique<RealServer>(_tls, QStringList{"--grace-ms", "3000"});
    QVERIFY2(_server->start(), qPrintable(_server->error()));
  }

  void normalizedCode_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("bare, spaced, lower case") << " ab c1 2 3 "
                                              << "TZ-ABC123";
    QTest::newRow("with its prefix") << "tz-abc123"
                                     << "TZ-ABC123";
    QTest::newRow("prefix and spaces") << "tz- ab c123"
                                       << "TZ-ABC123";
    QTest::newRow("five characters") << "abc12"
                                     << "ABC12";
    QTest::newRow("seven characters") << "abc1234"
                                      << "ABC1234";
    QTest::newRow("not letters and digits") << "abc-12"
                                            << "ABC-12";
    QTest::newRow("blank") << "  \t "
                           << "";
  }
  void normalizedCode() {
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QCOMPARE(FriendsScreen::normalizedCode(typed), sent);
  }

  void resultText_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("text");
    QTest::newRow("pending") << R"({"ok":true,"status":"pending"})"
                             << "أُرسل طلب الصداقة ✓";
    QTest::newRow("accepted") << R"({"ok":true,"status":"accepted"})"
                              << "صرتما صديقين 🎉";
    QTest::newRow("already") << R"({"ok":true,"status":"already"})"
                             << "أنتما صديقان بالفعل";
    QTest::newRow("blocked") << R"({"ok":true,"status":"blocked"})"
                             << "تعذّر — محظور";
    QTest::newRow("block done") << R"({"ok":true,"status":"blocked_done"})"
                                << "تمّ الحظر";
    QTest::newRow("other") << R"({"ok":true,"status":"removed"})"
                           << "تمّ";
    QTest::newRow("ok not true") << R"({"ok":1,"status":"pending","message":"لا يوجد لاعب"})"
                                 << "لا يوجد لاعب";
    QTest::newRow("no message") << R"({"ok":false})"
                                << "تعذّر إرسال الطلب";
    QTest::newRow("message with controls") << "{\"ok\":false,\"message\":\"a\\u202Eb\\nc\"}"
                                           << "ab c";
  }
  void resultText() {
    QFETCH(QString, json);
    QFETCH(QString, text);
    QCOMPARE(FriendsScreen::resultText(QJsonDocument::fromJson(json.toUtf8()).object()), text);
  }

  void requestAcceptChallengeRemove() {
    auto a = player(QStringLiteral("سالم"));
    auto b = player(QStringLiteral("مريم"));
    QVERIFY(a && b);
    FriendsScreen* fa = openFriends(*a);
    QVERIFY(fa);

    // The code typed the sloppy way still reaches the right player.
    const QString code = b->publicId();
    QVERIFY(code.startsWith(QLatin1String("TZ-")));
    QTest::keyClicks(fa->codeField(), code.mid(3, 3).toLower() + QStringLiteral(" ") + code.mid(6).toLower());
    QCOMPARE(fa->codeField()->text(), code.mid(3, 3) + QStringLiteral(" ") + code.mid(6));
    QTest::keyClick(fa->codeField(), Qt::Key_Return);
    QVERIFY(fa->codeField()->text().isEmpty());
    QTRY_COMPARE(noticeOf(fa), QStringLiteral("أُرسل طلب الصداقة ✓"));
    // The friends screen's notice stands for the profile's own event.
    QVERIFY(!a->session->profile().event());

    // "العب مع صديق" leads to the same screen, where the request waits.
    QWidget* tile = b->home->findChild<QWidget*>(QStringLiteral("tile1"));
    click(tile);
    auto* fb = qobject_cast<FriendsScreen*>(b->top());
    QVERIFY(fb);
    QTRY_VERIFY(rowButton(fb, "acceptButton", a->publicId()));
    click(rowButton(fb, "acceptButton", a->publicId()));
    QTRY_COMPARE(noticeOf(fb), QStringLiteral("صرتما صديقين 🎉"));
    QTRY_VERIFY(rowButton(fa, "challengeButton", b->publicId()));
    QVERIFY(!rowButton(fb, "acceptButton", a->publicId()));

    // Asking again: the server says they are friends already.
    fa->codeField()->setText(code.toLower());
    click(fa->findChild<QPushButton*>(QStringLiteral("friendCodeAdd")));
    QTRY_COMPARE(noticeOf(fa), QStringLiteral("أنتما صديقان بالفعل"));

    // A challenge reaches b's home, wherever b is.
    click(rowButton(fa, "challengeButton", b->publicId()));
    QCOMPARE(noticeOf(fa), QStringLiteral("أرسلت تحدّياً إلى ") +
                               outside_text::isolated(QStringLiteral("مريم")) +
                               QStringLiteral(" — بانتظار قبوله"));
    QTRY_VERIFY(b->home->challengeDialog());
    click(b->home->challengeDialog()->laterButton());

    // Removing asks first; only "إزالة" removes, on both sides.
    click(rowButton(fa, "removeButton", b->publicId()));
    QVERIFY(fa->confirmDialog());
    QCOMPARE(fa->confirmDialog()->text(), FriendsScreen::removeQuestion(QStringLiteral("مريم")));
    click(fa->confirmDialog()->cancelButtonWidget());
    QVERIFY(settled(*a));
    QCOMPARE(a->session->profile().friends().size(), 1);
    click(rowButton(fa, "removeButton", b->publicId()));
    QVERIFY(fa->confirmDialog());
    click(fa->confirmDialog()->confirmButton());
    QTRY_VERIFY(a->session->profile().friends().isEmpty());
    QTRY_VERIFY(b->session->profile().friends().isEmpty());
    QVERIFY(!rowButton(fa, "removeButton", b->publicId()));
  }

  void blockFromTheGameThenUnblock() {
    auto a = player(QStringLiteral("مزعج"));
    auto b = player(QStringLiteral("هادئ"));
    QVERIFY(a && b);
    QVERIFY(meetFriendly(*a, *b));

    // b blocks a from the game, after the question.
    OnlineGameScreen* gb = b->game();
    click(gb->blockButton());
    QVERIFY(gb->blockDialog());
    QCOMPARE(gb->blockDialog()->text(), FriendsScreen::blockQuestion(QStringLiteral("مزعج")));
    click(gb->blockDialog()->confirmButton());
    QTRY_VERIFY(b->session->profile().isBlocked(a->publicId()));
    QTRY_VERIFY(!gb->blockButton()->isEnabled());

    // a's chat never reaches b; the resignation sent after it does.
    a->session->online().sendChat(QStringLiteral("رسالة"));
    a->session->online().resign();
    QTRY_VERIFY(gb->onlineEnded());
    QVERIFY(gb->chatMessages().isEmpty());
    a->nav()->popToFirst();
    b->nav()->popToFirst();

    // a met b lately, but a's request is turned away and b never sees it.
    FriendsScreen* fa = openFriends(*a);
    QTRY_VERIFY(rowButton(fa, "befriendButton", b->publicId()));
    click(rowButton(fa, "befriendButton", b->publicId()));
    QVERIFY(fa->requested(b->publicId()));
    QVERIFY(rowButton(fa, "requestSentIcon", b->publicId()));
    QTRY_COMPARE(noticeOf(fa), QStringLiteral("تعذّر — محظور"));
    // Nor does a challenge get through.
    a->session->online().friendChallenge(b->publicId());
    QTRY_COMPARE(noticeOf(fa), QStringLiteral("تعذّر — محظور"));
    QVERIFY(settled(*b));
    QVERIFY(b->session->profile().incoming().isEmpty());
    QVERIFY(!b->home->challengeDialog());

    // b unblocks from the friends screen; a's next request arrives.
    FriendsScreen* fb = openFriends(*b);
    QVERIFY(fb);
    QTRY_VERIFY(rowButton(fb, "unblockButton", a->publicId()));
    click(rowButton(fb, "unblockButton", a->publicId()));
    QTRY_VERIFY(!b->session->profile().isBlocked(a->publicId()));
    QTRY_VERIFY(!rowButton(fb, "unblockButton", a->publicId()));
    fa->codeField()->setText(b->publicId());
    fa->addByCode();
    QTRY_COMPARE(b->session->profile().incoming().size(), 1);

    // Blocking a requester from the list: the request goes, and so would a friendship.
    QTRY_VERIFY(rowButton(fb, "blockButton", a->publicId()));
    click(rowButton(fb, "blockButton", a->publicId()));
    QVERIFY(fb->confirmDialog());
    QCOMPARE(fb->confirmDialog()->text(), FriendsScreen::blockQuestion(QStringLiteral("مزعج")));
    click(fb->confirmDialog()->confirmButton());
    QTRY_COMPARE(noticeOf(fb), QStringLiteral("تمّ الحظر"));
    QTRY_VERIFY(b->session->profile().incoming().isEmpty());
    QVERIFY(rowButton(fb, "unblockButton", a->publicId()));
  }
};

QTEST_MAIN(TstFriendsScreen)
#include "tst_friends_screen.moc"
