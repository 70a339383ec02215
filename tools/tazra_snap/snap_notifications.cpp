// `bell`: the notification bell with no count, a few and more than nine, as the home screen and the game's
// title bar draw it. `inbox`: the home screen with the inbox panel open on sample notifications of every
// kind (or empty). `toast`: the home screen just after the server pushed a notification.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

#include "app.h"
#include "elements/desert_background.h"
#include "screens/home/home_screen.h"
#include "screens/home/play_tile.h"
#include "screens/notifications/notification_bell.h"
#include "screens/notifications/notifications_popup.h"
#include "services/app_session.h"
#include "services/notifications_state.h"
#include "snap_registry.h"
#include "snap_session.h"
#include "theme.h"

namespace {

// Builds one inbox item dated agoMs before the current time, so ages stay relative to the moment
// the picture is taken. The action key is left out entirely when action is empty.
QJsonObject sample(qint64 id, const char* kind, const QString& title, const QString& body, qint64 agoMs,
                   const QString& action = {}) {
  QJsonObject o{{"id", id},
                {"kind", kind},
                {"title", title},
                {"body", body},
                {"createdAt", QDateTime::currentMSecsSinceEpoch() - agoMs}};
  if (!action.isEmpty()) o.insert("action", action);
  return o;
}

QJsonArray sampleInbox() {
  // Items run newest first, with ids 7 down to 2. Their ages are 30 seconds, 25 minutes, 90
  // minutes, 5 hours, 2 days and 12 days. Each has a different kind, two have no body, and only
  // the first has an action.
  constexpr qint64 minute = 60 * 1000, hour = 60 * minute, day = 24 * hour;
  return {
      sample(7, "tournament_open", QStringLiteral("بطولة الواحة مفتوحة"),
             QStringLiteral("سجّل الآن، المقاعد محدودة: 16 لاعباً والجائزة 500 عود."), 30 * 1000,
             QStringLiteral("tournament:42")),
      sample(6, "gift", QStringLiteral("هدية من مريم"), QStringLiteral("أرسلت لك 20 عود."), 25 * minute),
      sample(5, "update", QStringLiteral("إصدار جديد متاح"), QString(), 90 * minute),
      sample(4, "maintenance", QStringLiteral("صيانة الخادم"),
             QStringLiteral("يتوقف اللعب أونلاين ليلة الجمعة من الثانية إلى الثالثة."), 5 * hour),
      sample(3, "tournament_won", QStringLiteral("مبروك! فزت ببطولة الرمال"), QString(), 2 * day),
      sample(2, "announcement", QStringLiteral("مرحباً بك في تازرا"),
             QStringLiteral("العب، اربح، وتصدّر ترتيب ولايتك."), 12 * day),
  };
}

// A centred caption in muted sand, used to label the rows and columns of the bell sheet.
QLabel* note(const QString& text) {
  auto* l = new QLabel(text);
  l->setFont(cairoFont(12, 600));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, argb(TazraPalette::mutedSand));
  l->setPalette(pal);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

QImage renderBell(const SnapRequest& req, QString*) {
  auto* page = new DesertBackground;
  page->setLayoutDirection(Qt::RightToLeft);
  // Each look takes two grid rows: row r*2 for the bells and row r*2+1 for their count captions.
  // The look's name sits in column 0 and spans both rows, while the counts fill columns 1 to 4.
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setSpacing(14);
  // 0 shows no count, 3 and 9 stay at or below nine, and 12 is above nine.
  const QList<int> counts{0, 3, 9, 12};
  const QList<std::pair<QRgb, QString>> looks{{TazraPalette::lightGold, QStringLiteral("الرئيسية")},
                                              {TazraPalette::sand, QStringLiteral("شريط اللعبة")}};
  for (int r = 0; r < looks.size(); ++r) {
    grid->addWidget(note(looks[r].second), r * 2, 0, 2, 1);
    for (int c = 0; c < counts.size(); ++c) {
      // Each bell gets its own state, parented to the page so it is freed with it. The state holds
      // no items, only the unread count of its column.
      auto* inbox = new NotificationsState(page);
      inbox->handle(
          QJsonObject{{"type", "notifications"}, {"notifications", QJsonArray()}, {"unread", counts[c]}});
      // The second look (r == 1) passes true and is drawn at 44 px, while the first stays at 48
      // px.
      auto* bell = new NotificationBell(argb(looks[r].first), r == 1, inbox);
      bell->setFixedSize(r == 1 ? QSize(44, 44) : QSize(48, 48));
      grid->addWidget(bell, r * 2, c + 1, Qt::AlignCenter);
      grid->addWidget(note(QString::number(counts[c])), r * 2 + 1, c + 1);
    }
  }
  // Stretch on the first empty row (row 4 with two looks) keeps the sheet packed at the top.
  grid->setRowStretch(looks.size() * 2, 1);
  return snapWidget(page, req);
}

TazraApp* homeApp(const SnapRequest& req) {
  AppSession& session = snapSampleSession();
  auto* app = new TazraApp([&session] { return new HomeScreen(&session); });
  app->resize(req.size);
  // Shown off screen first so the size reaches the home screen and it settles on its layout.
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  // Each play tile gets finishAppearance called on it before capture.
  for (PlayTile* tile : app->findChildren<PlayTile*>()) tile->finishAppearance();
  return app;
}

QImage renderInbox(const SnapRequest& req, QString*) {
  AppSession& session = snapSampleSession();
  // --empty sends an empty list with zero unread. Otherwise all six samples count as unread.
  const QJsonArray items = req.has(QStringLiteral("empty")) ? QJsonArray() : sampleInbox();
  session.notifications().handle(
      QJsonObject{{"type", "notifications"}, {"notifications", items}, {"unread", int(items.size())}});
  TazraApp* app = homeApp(req);
  auto* bell = app->findChild<NotificationBell*>();
  // The popup is anchored at the home screen's bell when one is found, and otherwise at the app's
  // content host.
  QWidget* context = bell ? static_cast<QWidget*>(bell) : app->contentHost();
  // When showNotificationsPopup returns null, the app is captured without calling finishAppearance
  // on any popup.
  if (NotificationsPopup* popup =
          showNotificationsPopup(context, true, &session.notifications(), &session.online()))
    popup->finishAppearance();
  return snapWidget(app, req);
}

QImage renderToast(const SnapRequest& req, QString*) {
  AppSession& session = snapSampleSession();
  // Unread is 2 while the list holds six items, so the count comes from the message rather than
  // from the list's length.
  session.notifications().handle(
      QJsonObject{{"type", "notifications"}, {"notifications", sampleInbox()}, {"unread", 2}});
  TazraApp* app = homeApp(req);
  // The push goes out after the home screen is laid out, as id 8 dated one second ago. Adding
  // "type" turns the item into a single "notification" message.
  QJsonObject push = sample(8, "gift", QStringLiteral("هدية من أحمد: 5 عود"), QString(), 1000);
  push.insert("type", "notification");
  // The bell on the page counts it; the app's toaster listens to the process's session and announces it.
  session.notifications().handle(push);
  AppSession::instance().notifications().handle(push);
  return snapWidget(app, req);
}

// Three separate registrations, each held in its own constant.
const bool bellRegistered = registerSnap({QStringLiteral("bell"), QString(), renderBell});
const bool inboxRegistered = registerSnap(
    {QStringLiteral("inbox"), QStringLiteral("  --empty       the inbox holds nothing yet\n"), renderInbox});
const bool toastRegistered = registerSnap({QStringLiteral("toast"), QString(), renderToast});

}  // namespace
