// `auth`: the sign-in screen in each mode and step; `require_account`: the account gate's question;
// `profile`: the profile screen of a guest or of an account holder, optionally with a dialog open.

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "app.h"
#include "models/avatar_encoding.h"
#include "navigator.h"
#include "screens/auth/auth_screen.h"
#include "screens/auth/require_account.h"
#include "screens/profile/account_dialogs.h"
#include "screens/profile/profile_screen.h"
#include "services/app_session.h"
#include "snap_registry.h"
#include "snap_session.h"

namespace {

// Maps --mode and --step onto AuthMode and AuthScreen::Step, defaulting to login and phone. Any
// other value fills *error and returns a null image before anything is built.
QImage renderAuth(const SnapRequest& req, QString* error) {
  const QString mode = req.value(QStringLiteral("mode"), QStringLiteral("login"));
  const QString step = req.value(QStringLiteral("step"), QStringLiteral("phone"));
  AuthMode m = AuthMode::login;
  if (mode == u"register")
    m = AuthMode::register_;
  else if (mode == u"reset")
    m = AuthMode::reset;
  else if (mode != u"login") {
    *error = QStringLiteral("--mode wants login, register or reset");
    return {};
  }
  AuthScreen::Step s = AuthScreen::Step::phone;
  if (step == u"browser")
    s = AuthScreen::Step::browser;
  else if (step == u"password")
    s = AuthScreen::Step::password;
  else if (step != u"phone") {
    *error = QStringLiteral("--step wants phone, browser or password");
    return {};
  }
  AppSession& session = snapSampleSession();
  AuthScreen* screen = nullptr;
  // The factory records the screen it builds in screen, and the following lines dereference it.
  // They therefore depend on TazraApp calling the factory while it is being constructed.
  auto* app = new TazraApp([&] { return screen = new AuthScreen(m, &session); });
  screen->phoneField()->setText(QStringLiteral("22 33 44 55"));
  if (req.has(QStringLiteral("wilaya"))) screen->selectWilaya(QStringLiteral("nkc"));
  std::optional<QString> text;
  // Without --error, the optional stays empty and showSample is given no error text.
  if (req.has(QStringLiteral("error"))) text = QStringLiteral("رقم الهاتف أو كلمة السر غير صحيحة");
  screen->showSample(s, text, req.has(QStringLiteral("busy")));
  // The country sheet is opened last, after the step, the error box and the busy state are set.
  if (req.has(QStringLiteral("countries"))) screen->openCountryPicker();
  return snapWidget(app, req);
}

// A blank page serves as the app's first screen. requireAccount then opens its question over it,
// with a callback that ignores the answer.
QImage renderRequire(const SnapRequest& req, QString*) {
  AppSession& session = snapSampleSession();
  auto* app = new TazraApp([] {
    auto* page = new QWidget;
    return page;
  });
  requireAccount(
      app->navigator()->current(), QStringLiteral("اللعب المصنّف"), [](bool) {}, &session);
  return snapWidget(app, req);
}

// Built once per process and kept for the process's lifetime. The settings file is deleted first,
// so each run starts from exactly the four stored values: entered, a player name, a token and a
// username. The online client's server host is set to a loopback port before start().
AppSession& registeredSession() {
  static AppSession* session = [] {
    const QString path = QDir::temp().filePath(QStringLiteral("tazra_snap_account.ini"));
    QFile::remove(path);
    const PreferenceStore store = PreferenceStore::file(path);
    store.write({{QStringLiteral("tazra_entered"), QVariant(true)},
                 {QStringLiteral("tazra_player_name"), QVariant(QStringLiteral("سالم"))},
                 {QStringLiteral("tazra_auth_token"), QVariant(QStringLiteral("t0k3n"))},
                 {QStringLiteral("tazra_auth_username"), QVariant(QStringLiteral("+22222334455"))}});
    auto* s = new AppSession(IdentityService(store));
    s->online().setServerHost(QStringLiteral("127.0.0.1:1"));
    s->start();
    return s;
  }();
  return *session;
}

// A ranked player with honours, past seasons, achievements and a chosen title: every card filled.
QJsonObject fullProfile() {
  // Season 2 in seasonHistory has no rewardOud, so the history holds one reward with oud and one
  // without.
  return QJsonObject{
      {"type", "profile"},
      {"publicId", "TZ-SALEM1"},
      {"name", "سالم"},
      {"wallet", QJsonObject{{"baraa", 1250}, {"oud", 7}}},
      {"stats",
       QJsonObject{
           {"wins", 41}, {"losses", 22}, {"draws", 3}, {"games", 66}, {"bestStreak", 7}, {"winRate", 62}}},
      {"rank", QJsonObject{{"tier", "gold"},
                           {"division", 2},
                           {"rp", 64},
                           {"rpToNext", 100},
                           {"games", 24},
                           {"wins", 15},
                           {"streak", 3},
                           {"peakLadder", 1460},
                           {"season", 4}}},
      {"seasonHistory",
       QJsonArray{
           QJsonObject{{"season", 3}, {"peakTier", "platinum"}, {"rewardBaraa", 700}, {"rewardOud", 2}},
           QJsonObject{{"season", 2}, {"peakTier", "silver"}, {"rewardBaraa", 200}}}},
      {"achievements", QJsonArray{"first_win", "wins_10", "streak_5", "daily_7"}},
      {"honors", QJsonObject{{"tournamentTitles", 2},
                             {"wilayaName", "نواكشوط الغربية"},
                             {"nationalChampion", true},
                             {"stateChampion", true}}}};
}

// Checks --dialog against the accepted list, where the empty string means no dialog, and --scroll
// within 0..5000; either failure gives one combined message. --registered picks the account
// session over the sample one. A profile message is handled on that session every call: the full
// one with --full, or only a name and an id otherwise.
QImage renderProfile(const SnapRequest& req, QString* error) {
  const QString dialog = req.value(QStringLiteral("dialog"));
  bool ok = true;
  const int scroll = req.intValue(QStringLiteral("scroll"), 0, 0, 5000, &ok);
  static const QStringList dialogs{QString(),
                                   QStringLiteral("signout"),
                                   QStringLiteral("delete"),
                                   QStringLiteral("name"),
                                   QStringLiteral("avatar"),
                                   QStringLiteral("gender")};
  if (!dialogs.contains(dialog) || !ok) {
    *error = QStringLiteral("--dialog wants signout, delete, name, avatar or gender; --scroll 0..5000");
    return {};
  }
  AppSession& session = req.has(QStringLiteral("registered")) ? registeredSession() : snapSampleSession();
  session.profile().handle(
      req.has(QStringLiteral("full"))
          ? fullProfile()
          : QJsonObject{{"type", "profile"}, {"publicId", "TZ-SALEM1"}, {"name", "سالم"}});
  // With --full, a title and a painted avatar are also set. The avatar is a 640 x 480 picture
  // saved as PNG into memory and passed through avatar_encoding::encode, and the resulting text is
  // stored.
  if (req.has(QStringLiteral("full"))) {
    session.setTitle(QStringLiteral("wins_10"));
    // A picture of its own: a warm gradient with a dark disc, as a picked photograph would give.
    QImage photo(640, 480, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient g(0, 0, 640, 480);
    g.setColorAt(0, QColor(0x2E, 0x7D, 0x32));
    g.setColorAt(1, QColor(0xF9, 0xA8, 0x25));
    p.fillRect(photo.rect(), g);
    p.setBrush(QColor(0x29, 0x18, 0x13));
    p.drawEllipse(QPoint(320, 240), 90, 90);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    session.setAvatar(avatar_encoding::encode(png).text);
  }
  // The shell is shown off screen at the requested size and events are processed once, so the
  // profile screen opens into a shell that is already sized and shown.
  auto* app = new TazraApp([] { return new QWidget; });
  app->resize(req.size);
  app->setAttribute(Qt::WA_DontShowOnScreen);
  app->show();
  QCoreApplication::processEvents();
  ProfileScreen* screen = openProfileScreen(app->navigator()->current(), &session);
  if (dialog == u"signout") screen->openSignOutDialog();
  // Only the delete dialog uses --error, which fills in a typed password and a refusal message.
  if (dialog == u"delete") {
    DeleteAccountDialog* d = screen->openDeleteDialog();
    if (req.has(QStringLiteral("error"))) {
      d->passwordField()->setText(QStringLiteral("secret"));
      d->showError(QStringLiteral("رقم الهاتف أو كلمة السر غير صحيحة"));
    }
  }
  if (dialog == u"name") screen->openNameDialog();
  if (dialog == u"avatar") screen->openAvatarSheet();
  // The gender case opens the confirmation for the female choice rather than a dialog of its own.
  if (dialog == u"gender") screen->confirmGender(QStringLiteral("female"));
  // QScrollBar clamps the value to its range, so scrolling past the end of the page shows the
  // bottom.
  if (scroll > 0)
    if (auto* area = screen->findChild<QScrollArea*>()) {
      // The scroll range is known once the page is laid out.
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
      area->verticalScrollBar()->setValue(scroll);
    }
  return snapWidget(app, req);
}

// Each bool exists only so its registration runs during static initialisation. The usage strings
// are the option lines listed for each snap.
const bool registeredAuth =
    registerSnap({QStringLiteral("auth"),
                  QStringLiteral("  --mode M      login, register or reset\n"
                                 "  --step S      phone, browser or password (register and reset)\n"
                                 "  --wilaya      a wilaya chosen\n"
                                 "  --error       the error box filled\n"
                                 "  --busy        the main button busy\n"
                                 "  --countries   the country sheet open\n"),
                  renderAuth});
const bool registeredRequire = registerSnap({QStringLiteral("require_account"), QString(), renderRequire});
const bool registeredProfile =
    registerSnap({QStringLiteral("profile"),
                  QStringLiteral("  --registered  signed in with an account\n"
                                 "  --full        a ranked player with honours, seasons and achievements\n"
                                 "  --dialog D    signout, delete, name, avatar or gender\n"
                                 "  --error       the delete dialog with a refusal\n"
                                 "  --scroll N    scrolled down by N pixels\n"),
                  renderProfile});

}  // namespace
