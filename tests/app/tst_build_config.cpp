// The server settings compiled into the game library: a development CA given as a PEM file must arrive
// as exactly that certificate (a PEM spans many lines, and the generated header must still compile).
#include <QFile>
#include <QSslCertificate>
#include <QTest>

#include "online_build_config.h"

class TstBuildConfig : public QObject {
  Q_OBJECT
 private slots:
  void extraCaArrivesWhole() {
    const QList<QSslCertificate> built = QSslCertificate::fromData(QByteArrayLiteral(TAZRA_EXTRA_CA_PEM));
    QFile file(QStringLiteral(TAZRA_TEST_CA_FILE));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QSslCertificate> expected = QSslCertificate::fromData(file.readAll());
    QCOMPARE(expected.size(), 1);
    QCOMPARE(built, expected);
  }

  void hostIsTheSetting() {
    QCOMPARE(QStringLiteral(TAZRA_SERVER_HOST), QStringLiteral("example.test:9443"));
    QCOMPARE(QStringLiteral(TAZRA_AUTH_HOST), QStringLiteral("accounts.example.test"));
  }
};

QTEST_GUILESS_MAIN(TstBuildConfig)
#include "tst_build_config.moc"
