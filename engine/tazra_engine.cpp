// The engine behind tazra_engine.h, over Qt Widgets: one QApplication per process, the game library loaded
// with QLibrary, and a view widget that hosts what the library's entry point builds.

#include "tazra_engine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QLibrary>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tazra_app_entry.h"

#if defined(_WIN32)
#include <shellscalingapi.h>
#include <windows.h>
#endif

struct TazraPluginRegistrar {
  std::string name;
  TazraEngine* engine = nullptr;
};

namespace {

class EngineView;

}  // namespace

struct TazraEngine {
  std::string assetsPath;
  std::string icuDataPath;
  QString libraryPath;
  std::vector<std::string> args;
  std::vector<const char*> argv;
  QLibrary library;
  TazraAppEntry entry = nullptr;
  TazraAppFontsChanged fontsChanged = nullptr;
  std::map<std::string, std::unique_ptr<TazraPluginRegistrar>> registrars;
  TazraFrameCallback frameCallback = nullptr;
  void* frameUserData = nullptr;
  TazraCloseRequestCallback closeCallback = nullptr;
  void* closeUserData = nullptr;
  bool hasController = false;
};

struct TazraView {
  QPointer<QWidget> widget;
};

struct TazraViewController {
  TazraEngine* engine = nullptr;
  TazraView view;
};

namespace {

// Calls the engine's pending next-frame callback once, on the next turn of the event loop (the callback
// may close or show windows, which must not happen inside a paint).
void frameDrawn(TazraEngine* engine) {
  if (!engine || !engine->frameCallback) return;
  const TazraFrameCallback cb = engine->frameCallback;
  void* user = engine->frameUserData;
  engine->frameCallback = nullptr;
  engine->frameUserData = nullptr;
  QTimer::singleShot(0, qApp, [cb, user] { cb(user); });
}

class EngineView : public QWidget {
 public:
  explicit EngineView(TazraEngine* engine) : _engine(engine) {
    setObjectName(QStringLiteral("tazraEngineView"));
    setAttribute(Qt::WA_DeleteOnClose, false);
  }
  void detach() { _engine = nullptr; }

  // Draws the whole view into an image: a frame for a window that is not on screen yet.
  void renderOffscreen() {
    ensurePolished();
    if (layout()) layout()->activate();
    const qreal dpr = devicePixelRatioF();
    QImage frame((size() * dpr), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::transparent);
    render(&frame);
    frameDrawn(_engine);
  }

 protected:
  bool event(QEvent* e) override {
    const bool handled = QWidget::event(e);
    // A top-level widget paints itself and its children while handling UpdateRequest.
    if (e->type() == QEvent::UpdateRequest && isVisible()) frameDrawn(_engine);
    return handled;
  }

 private:
  TazraEngine* _engine;
};

EngineView* viewOf(TazraViewController* c) {
  return c ? static_cast<EngineView*>(c->view.widget.data()) : nullptr;
}

// The application the engine made itself (a host's), as opposed to one its caller already had.
QApplication*& ownApplication() {
  static QApplication* app = nullptr;
  return app;
}

QApplication* ensureApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  if (QCoreApplication::instance()) return nullptr;  // a GUI-less application exists: no widgets possible
  // QApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "tazra_desktop";
  static char* argv[] = {name, nullptr};
  ownApplication() = new QApplication(argc, argv);
  return ownApplication();
}

// Once the last view is gone, the engine's own application goes too, while Qt is still whole: its
// destruction joins Qt's worker pools (host lookups, network), which process exit would otherwise tear
// down under threads still parked in them.
void releaseApplication() {
  QApplication* app = std::exchange(ownApplication(), nullptr);
  if (!app || QCoreApplication::instance() != app) return;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete app;
}

QString absolutePath(const char* utf8) {
  if (!utf8) return {};
  const QString path = QString::fromUtf8(utf8);
  return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

void* registrarThunk(void* engine, const char* name) {
  return TazraEngineGetPluginRegistrar(static_cast<TazraEngine*>(engine), name);
}

// The library's request to end the program, passed to the host once the library's call has returned: the
// host may destroy the view, and with it the widget that asked.
int closeRequestThunk(void* opaque) {
  auto* engine = static_cast<TazraEngine*>(opaque);
  if (!engine || !engine->closeCallback) return 0;
  const TazraCloseRequestCallback cb = engine->closeCallback;
  void* user = engine->closeUserData;
  QTimer::singleShot(0, qApp, [cb, user] { cb(user); });
  return 1;
}

}  // namespace

extern "C" {

TazraEngine* TazraEngineCreate(const TazraProject* project) {
  if (!project || project->struct_size < sizeof(TazraProject) || !project->game_library_path ||
      project->argc < 0 || (project->argc > 0 && !project->argv)) {
    std::fprintf(stderr, "tazra_engine: invalid project\n");
    return nullptr;
  }
  if (!ensureApplication()) {
    std::fprintf(stderr, "tazra_engine: a non-GUI Qt application already exists\n");
    return nullptr;
  }
  auto engine = std::make_unique<TazraEngine>();
  engine->assetsPath = project->assets_path ? project->assets_path : "";
  engine->icuDataPath = project->icu_data_path ? project->icu_data_path : "";
  for (int i = 0; i < project->argc; ++i) engine->args.emplace_back(project->argv[i] ? project->argv[i] : "");
  for (const std::string& a : engine->args) engine->argv.push_back(a.c_str());
  engine->argv.push_back(nullptr);

  engine->libraryPath = absolutePath(project->game_library_path);
  engine->library.setFileName(engine->libraryPath);
  if (!QFileInfo::exists(engine->libraryPath) || !engine->library.load()) {
    std::fprintf(stderr, "tazra_engine: cannot load the game library %s: %s\n",
                 qUtf8Printable(QDir::toNativeSeparators(engine->libraryPath)),
                 QFileInfo::exists(engine->libraryPath) ? qUtf8Printable(engine->library.errorString())
                                                        : "no such file");
    return nullptr;
  }
  engine->entry = reinterpret_cast<TazraAppEntry>(engine->library.resolve(TAZRA_APP_ENTRY_SYMBOL));
  engine->fontsChanged =
      reinterpret_cast<TazraAppFontsChanged>(engine->library.resolve(TAZRA_APP_FONTS_CHANGED_SYMBOL));
  if (!engine->entry) {
    std::fprintf(stderr, "tazra_engine: %s has no entry point %s\n", qUtf8Printable(engine->libraryPath),
                 TAZRA_APP_ENTRY_SYMBOL);
    return nullptr;
  }
  return engine.release();
}

bool TazraEngineDestroy(TazraEngine* engine) {
  if (!engine) return false;
  // The library stays mapped: objects it made (timers, widgets deleted later) may still run its code.
  delete engine;
  return true;
}

TazraViewController* TazraViewControllerCreate(int width, int height, TazraEngine* engine) {
  const auto fail = [engine] {
    if (engine && !engine->hasController) TazraEngineDestroy(engine);
    std::fprintf(stderr, "Failed to create view controller.\n");
    return nullptr;
  };
  if (!engine || engine->hasController || width <= 0 || height <= 0 || width > 32768 || height > 32768)
    return fail();

  auto* view = new EngineView(engine);
  // The host speaks physical pixels; widgets are laid out in logical ones.
  const qreal dpr =
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;
  view->resize(qMax(1, qRound(width / dpr)), qMax(1, qRound(height / dpr)));

  TazraAppHost host{};
  host.struct_size = sizeof(TazraAppHost);
  host.root_widget = view;
  host.assets_path = engine->assetsPath.c_str();
  host.argc = int(engine->args.size());
  host.argv = engine->argv.data();
  host.engine = engine;
  host.get_registrar = &registrarThunk;
  host.request_close = &closeRequestThunk;
  int status = 1;
  try {
    status = engine->entry(&host);
  } catch (...) {
    status = 1;
  }
  if (status != 0) {
    delete view;
    std::fprintf(stderr, "tazra_engine: the game library's entry point failed (%d)\n", status);
    return fail();
  }
  auto* controller = new TazraViewController;
  controller->engine = engine;
  controller->view.widget = view;
  engine->hasController = true;
  return controller;
}

void TazraViewControllerDestroy(TazraViewController* controller) {
  if (!controller) return;
  if (EngineView* view = viewOf(controller)) {
    view->detach();
    delete view;
  }
  TazraEngine* engine = controller->engine;
  delete controller;
  if (engine) {
    engine->hasController = false;
    TazraEngineDestroy(engine);
  }
  releaseApplication();
}

TazraEngine* TazraViewControllerGetEngine(TazraViewController* controller) {
  return controller ? controller->engine : nullptr;
}

TazraView* TazraViewControllerGetView(TazraViewController* controller) {
  return controller ? &controller->view : nullptr;
}

void TazraViewControllerForceRedraw(TazraViewController* controller) {
  EngineView* view = viewOf(controller);
  if (!view) return;
#if defined(_WIN32)
  // Embedded by the host (SetParent) but not yet shown: a child window paints only when visible.
  if (!view->isVisible() && ::GetParent(reinterpret_cast<HWND>(view->winId()))) view->show();
#endif
  if (view->isVisible()) {
    view->update();
    return;
  }
  // Not on screen yet: draw the frame offscreen once the entry point's posted work has run.
  QPointer<EngineView> guard(view);
  QTimer::singleShot(0, view, [guard] {
    if (guard && !guard->isVisible()) guard->renderOffscreen();
  });
}

bool TazraViewControllerHandleTopLevelWindowProc(TazraViewController* controller, void* hwnd,
                                                 unsigned int message, uintptr_t wparam, intptr_t lparam,
                                                 intptr_t* result) {
  // Qt handles its own window's messages; the top-level window's belong to the host.
  (void)controller, (void)hwnd, (void)message, (void)wparam, (void)lparam, (void)result;
  return false;
}

void* TazraViewGetNativeWindow(TazraView* view) {
  if (!view || !view->widget) return nullptr;
  return reinterpret_cast<void*>(view->widget->winId());
}

TazraPluginRegistrar* TazraEngineGetPluginRegistrar(TazraEngine* engine, const char* plugin_name) {
  if (!engine || !plugin_name) return nullptr;
  auto& slot = engine->registrars[plugin_name];
  if (!slot) {
    slot = std::make_unique<TazraPluginRegistrar>();
    slot->name = plugin_name;
    slot->engine = engine;
  }
  return slot.get();
}

void TazraEngineSetNextFrameCallback(TazraEngine* engine, TazraFrameCallback callback, void* user_data) {
  if (!engine) return;
  engine->frameCallback = callback;
  engine->frameUserData = user_data;
}

void TazraEngineSetCloseRequestCallback(TazraEngine* engine, TazraCloseRequestCallback callback,
                                        void* user_data) {
  if (!engine) return;
  engine->closeCallback = callback;
  engine->closeUserData = user_data;
}

void TazraEngineReloadSystemFonts(TazraEngine* engine) {
  if (engine && engine->fontsChanged) engine->fontsChanged();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Widgets re-resolve their fonts and lay out again.
  for (QWidget* w : QApplication::allWidgets()) {
    QEvent change(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(w, &change);
    w->update();
  }
}

void TazraEngineResyncOutputStreams(void) {
#if defined(_WIN32)
  // The host reopened its standard streams on a new console; this library's runtime has its own.
  if (::GetConsoleWindow()) {
    FILE* f = nullptr;
    freopen_s(&f, "CONOUT$", "w", stdout);
    freopen_s(&f, "CONOUT$", "w", stderr);
  }
#endif
  std::fflush(stdout);
  std::fflush(stderr);
  std::ios::sync_with_stdio(true);
  std::cout.clear();
  std::cerr.clear();
}

unsigned int TazraGetDpiForMonitor(void* monitor) {
#if defined(_WIN32)
  UINT x = 0, y = 0;
  if (monitor && GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y) == S_OK && x > 0)
    return x;
#else
  (void)monitor;
#endif
  if (!ensureApplication()) return 96;
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? unsigned(qRound(96 * screen->devicePixelRatio())) : 96;
}

void TazraViewSetTitle(TazraView* view, const char* title_utf8) {
  if (view && view->widget && title_utf8) view->widget->setWindowTitle(QString::fromUtf8(title_utf8));
}

void TazraViewShow(TazraView* view) {
  if (view && view->widget) view->widget->show();
}

void TazraViewClose(TazraView* view) {
  if (view && view->widget) view->widget->close();
}

int TazraEngineRunEventLoop(TazraEngine* engine) {
  (void)engine;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 1;
  QApplication::setQuitOnLastWindowClosed(true);
  return QApplication::exec();
}

}  // extern "C"
