// The profile screen against a real tazra_server on loopback: converting baraa into oud from the wallet
// card, the server's answer in the wallet and in a notice, and a conversion the balance no longer covers.
#include <QAbstractButton>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "app.h"
#include "messenger.h"
#include "navigator.h"
#include "online_play_support.h"
#include "screens/profile/profile_screen.h"
#include "server_db_support.h"
#include "services/app_session.h"

using namespace online_test;
using online_play::Player;

namespace {

constexpr int kWait = 20000;

// The shown widget of that name: a rebuild hides the cards it replaces until they go.
template <typename T>
T* shown(QWidget* root, const QString& name) {
  for (T* w : root->findChildren<T*>(name)) {
    bool discarded = false;
    for (QWidget* p = w; p && p != root; p = p->parentWidget())
      discarded = discarded || (p->isHidden() && p->testAttribute(Qt::WA_WState_ExplicitShowHide));
    if (!discarded) return w;
  }
  return nullptr;
}

}  // namespace

class TstProfileOnline : public QObject {
  Q_OBJECT

  TlsFixture _tls;
  std::unique_ptr<QTemporaryDir> _dir;

 private slots:
  void initTestCase() {
    QVERIFY2(_tls.make(), "openssl could not make the test certificate");
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setShared(PreferenceStore::file(_dir->filePath("shared.ini")));
  }

  void conversionFromTheWalletCard() {
    RealServer server(_tls);
    QVERIFY2(server.start(), qPrintable(server.error()));
    auto player = online_play::makePlayer(
        _tls, server.host(), online_play::guestStore(_dir->filePath("p1.ini"), QStringLiteral("سالم")));
    QVERIFY(player);
    const QString id = player->publicId();
    const qint64 rate = player->session->profile().baraaPerOud();
    const qint64 oud = player->session->profile().oud();

    // Exactly one oud's worth of baraa, booked as an opening balance so that the books still balance.
    const quint16 port = server.port();
    server.stop();
    const QString error = runSql(
        server.dbPath(),
        {QStringLiteral(
             "INSERT INTO ledger (public_id, currency, amount, reason, ref, created_at) SELECT public_id, "
             "'baraa', %1 - baraa, 'opening', '', 0 FROM players WHERE public_id = '%2'")
             .arg(rate)
             .arg(id),
         QStringLiteral("UPDATE players SET baraa = %1 WHERE public_id = '%2'").arg(rate).arg(id)});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(server.start(port), qPrintable(server.error()));
    QTRY_COMPARE_WITH_TIMEOUT(player->session->profile().baraa(), rate, kWait);

    QPointer<ProfileScreen> screen = openProfileScreen(player->top(), player->session.get());
    QVERIFY(screen);
    QTRY_VERIFY(shown<QAbstractButton>(screen, QStringLiteral("convertButton")) &&
                shown<QAbstractButton>(screen, QStringLiteral("convertButton"))->isEnabled());
    shown<QAbstractButton>(screen, QStringLiteral("convertButton"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(player->session->profile().oud(), oud + 1, kWait);
    QCOMPARE(player->session->profile().baraa(), qint64(0));
    QCOMPARE(player->app->messenger()->currentText(), QStringLiteral("حوّلت إلى +1 عود 🪵"));
    QTRY_COMPARE(shown<QLabel>(screen, QStringLiteral("walletOud"))->text(), QString::number(oud + 1));
    QTRY_VERIFY(!shown<QAbstractButton>(screen, QStringLiteral("convertButton"))->isEnabled());

    // A request the balance no longer covers (a second tap that raced the answer) changes nothing.
    screen->convert();
    QTRY_COMPARE_WITH_TIMEOUT(player->app->messenger()->currentText(),
                              QStringLiteral("لا يكفي رصيد البعرة للتحويل"), kWait);
    QCOMPARE(player->session->profile().oud(), oud + 1);
    QCOMPARE(player->session->profile().baraa(), qint64(0));
    QCOMPARE(server.ledgerProblems(), QString());
  }
};

QTEST_MAIN(TstProfileOnline)
#include "tst_profile_online.moc"
