// The lobby's dialogs on their own: the room styles offered, and cards that hold their whole content.
#include <QAbstractButton>
#include <QJsonArray>
#include <QtTest>

#include "screens/lobby/join_room_dialog.h"
#include "screens/lobby/name_dialog.h"
#include "screens/lobby/private_room_chooser.h"
#include "screens/lobby/room_settings_dialog.h"
#include "services/profile_state.h"
#include "theme.h"

// Builds each lobby dialog over a bare host widget, with no session and no server, so only what a
// dialog offers and how its card is laid out are checked.
class TstLobbyDialogs : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { registerTazraFonts(); }

  void roomStylesOffered_data() {
    QTest::addColumn<QJsonArray>("owned");
    QTest::addColumn<QStringList>("chips");
    QTest::newRow("none owned") << QJsonArray{} << QStringList{};
    QTest::newRow("free style only") << QJsonArray{"room_default"} << QStringList{};
    // Owning only the free style still offers no choice; once a priced style is owned, the free
    // one comes first as عادية and the priced ones follow the catalogue, whatever the order of the
    // owned list.
    QTest::newRow("two priced, in catalogue order")
        << QJsonArray{"room_diamond", "room_oasis"}
        << QStringList{"عادية", RoomSettingsDialog::styleChipLabel(*cosmeticById("room_oasis")),
                       RoomSettingsDialog::styleChipLabel(*cosmeticById("room_diamond"))};
  }
  void roomStylesOffered() {
    QFETCH(QJsonArray, owned);
    QFETCH(QStringList, chips);
    ProfileState profile;
    // The dialog is built after this, so it offers what this owned list holds.
    profile.handle(QJsonObject{{"type", "profile"}, {"publicId", "P1"}, {"owned", owned}});
    QWidget host;
    host.resize(600, 800);
    RoomSettingsDialog d(profile, &host);
    QCOMPARE(d.hasRoomSection(), !chips.isEmpty());
    QCOMPARE(d.roomChipLabels(), chips);
    if (chips.isEmpty()) return;
    // The second chip is the first priced style in catalogue order, whose label opens with its
    // emoji and a space.
    QVERIFY(chips.at(1).startsWith(QStringLiteral("\U0001F334 ")));
    d.selectRoom("room_diamond");
    QCOMPARE(d.current().roomId, QStringLiteral("room_diamond"));
  }

  // Each dialog's card holds its whole content, actions included, inside the window.
  void dialogsShowTheirWholeCard_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"name", "join", "room", "chooser"}) QTest::newRow(kind) << QString(kind);
  }
  void dialogsShowTheirWholeCard() {
    QFETCH(QString, kind);
    ProfileState profile;
    QWidget host;
    // A wide, short window: a card that fits must also fit 600 pixels of height.
    host.resize(900, 600);
    host.show();
    LobbyDialog* d = nullptr;
    if (kind == "name") d = new NameDialog(QStringLiteral("سالم"), &host);
    if (kind == "join") d = new JoinRoomDialog(&host);
    if (kind == "room") d = new RoomSettingsDialog(profile, &host);
    if (kind == "chooser") d = new PrivateRoomChooser(&host);
    // Nothing calls show here: each dialog is visible as soon as it is built.
    QVERIFY(d && d->isVisible());
    const QRect card = d->cardRect();
    QVERIFY(QRect(QPoint(0, 0), host.size()).contains(card));
    QList<QAbstractButton*> actions = d->findChildren<QAbstractButton*>();
    QVERIFY(!actions.isEmpty());
    for (QAbstractButton* b : actions) {
      // isVisibleTo asks about visibility inside the dialog, so buttons hidden within the card are
      // skipped while the rest are checked.
      if (!b->isVisibleTo(d)) continue;
      // The card rect is in the dialog's coordinates, so each button's origin is mapped into the
      // same space; 30 pixels is the least height accepted for a tap target.
      const QRect r(b->mapTo(d, QPoint(0, 0)), b->size());
      QVERIFY2(card.contains(r) && r.height() >= 30, qPrintable(b->objectName()));
    }
    d->cancel();
    QVERIFY(!d->isVisible());
  }
};

QTEST_MAIN(TstLobbyDialogs)
#include "tst_lobby_dialogs.moc"
