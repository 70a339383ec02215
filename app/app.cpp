/*
 * Applies the process-wide style, Arabic locale and translations, right-to-left direction, palette
 * and font once, then builds the shell. The shell is a content host holding the navigator and the
 * root messenger, plus a notification toaster parented to the shell itself. On each resize the
 * host is placed across the whole window or as a centred phone column. Its size is stored as a
 * property that mediaSizeOf finds by walking up from any screen widget.
 */
#include "app.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QResizeEvent>
#include <QStyleFactory>
#include <QTranslator>
#include <QVBoxLayout>

#include "messenger.h"
#include "navigator.h"
#include "screens/notifications/notification_toaster.h"
#include "screens/root_gate.h"
#include "screens/tournaments/tournament_detail_screen.h"
#include "services/app_session.h"
#include "theme.h"

namespace {
constexpr const char* kMediaSizeProperty = "tazraMediaSize";
}

bool isDesktopLayout(QSizeF s) {
  // Example: 1000×800 is desktop, since 1000 ≥ 900 and 1000 ≥ 920; 1000×900 is not, since 1000 <
  // 1035.
  return s.width() >= 900 && s.width() >= 1.15 * s.height();
}

QSize mediaSizeOf(const QWidget* context) {
  // The nearest widget carrying the property wins, normally the content host. With none on the
  // chain the top-level window's size is used. A null context gives an invalid QSize, which
  // isDesktopLayout never counts as desktop.
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    const QVariant v = w->property(kMediaSizeProperty);
    if (v.isValid()) return v.toSize();
  }
  return context ? context->window()->size() : QSize();
}

bool isDesktopLayout(const QWidget* context) {
  return isDesktopLayout(QSizeF(mediaSizeOf(context)));
}

MessengerKey& rootMessengerKey() {
  static MessengerKey key;
  return key;
}

QRect TazraApp::contentRect(QSize window) {
  // Example: 800×900 is wider than 680 but not desktop, so the column is {80, 0, 640, 900}.
  // 1200×800 is desktop and 600×900 is too narrow, so both get the whole window.
  if (window.width() > kPhoneColumnThreshold && !isDesktopLayout(QSizeF(window)))
    return {(window.width() - kPhoneColumnWidth) / 2, 0, kPhoneColumnWidth, window.height()};
  return {QPoint(0, 0), window};
}

void TazraApp::applyToApplication() {
  static bool done = false;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // The flag is set only once a QApplication exists, so a call made before that does nothing and a
  // later call still applies everything.
  if (done || !app) return;
  done = true;
  registerTazraFonts();
  // Fusion draws standard widgets from our palette on every platform.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
  QApplication::setLayoutDirection(Qt::RightToLeft);
  QLocale::setDefault(QLocale(QLocale::Arabic));
  // The toolkit's own texts (dialog buttons, text menus) in Arabic; English is the built-in fallback.
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* name : {"qtbase", "qtmultimedia"}) {
    auto* t = new QTranslator(app);
    if (t->load(QLocale(QLocale::Arabic), QString::fromLatin1(name), QStringLiteral("_"), dir))
      QCoreApplication::installTranslator(t);
    else
      delete t;
  }
  QApplication::setPalette(tazraTheme().palette());
  QApplication::setFont(tazraTheme().text.bodyMedium.font);
}

TazraApp::TazraApp(QWidget* parent) : TazraApp([] { return new RootGate; }, parent) {}

TazraApp::TazraApp(const std::function<QWidget*()>& home, QWidget* parent) : QWidget(parent) {
  applyToApplication();
  setObjectName(QStringLiteral("tazraApp"));
  setWindowTitle(QStringLiteral("تازرا"));
  setLayoutDirection(Qt::RightToLeft);
  setLocale(QLocale(QLocale::Arabic));
  setPalette(tazraTheme().palette());
  setFont(tazraTheme().text.bodyMedium.font);
  setAutoFillBackground(true);  // night around the phone column

  _content = new QWidget(this);
  _content->setObjectName(QStringLiteral("tazraContent"));
  auto* box = new QVBoxLayout(_content);
  box->setContentsMargins(0, 0, 0, 0);
  _navigator = new Navigator(_content);
  box->addWidget(_navigator);
  _messenger = new Messenger(_content);
  // The key holds a QPointer, so once this messenger is destroyed currentState() yields null
  // rather than a dangling pointer.
  rootMessengerKey().attach(_messenger);
  _toaster = new NotificationToaster(&AppSession::instance().notifications(), this);
  // Places the content host for the current size before any resize event arrives.
  _layoutContent();
  // Every tournament link (the list, qualifier rows, the inbox's actions) opens the detail screen.
  registerTournamentDetailScreen();
  _navigator->setRoot(home);
}

void TazraApp::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layoutContent();
}

void TazraApp::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    _navigator->back();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TazraApp::_layoutContent() {
  const QRect r = contentRect(size());
  // Screens lay out against the size they are told: the column's, or the whole window's.
  _content->setProperty(kMediaSizeProperty, r.size());
  _content->setGeometry(r);
}
