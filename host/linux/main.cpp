// tazra_desktop on Linux: the same steps as the Windows host, through the engine's C interface. The window
// is 1280 × 720 logical pixels, titled "tazra_desktop", shown once the game library drew its first frame.
// Exit status: 0 after the window is closed (by the player, or by the game library's request), 1 when the
// view cannot be created.

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tazra_engine.h"

namespace {

// For automated runs: close the window as soon as it has shown a frame on screen.
constexpr const char* kCloseAfterFirstFrame = "--tazra-close-after-first-frame";

std::string executableDir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  std::string path(buf);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

struct Host {
  TazraViewController* controller = nullptr;
  bool closeAfterFirstFrame = false;
};

void onShownFrame(void* user) {
  auto* host = static_cast<Host*>(user);
  TazraViewClose(TazraViewControllerGetView(host->controller));
}

// The game library asked to end the program (an installer takes over): close as the player would.
void onCloseRequest(void* user) {
  auto* host = static_cast<Host*>(user);
  TazraViewClose(TazraViewControllerGetView(host->controller));
}

void onFirstFrame(void* user) {
  auto* host = static_cast<Host*>(user);
  TazraViewShow(TazraViewControllerGetView(host->controller));
  if (host->closeAfterFirstFrame) {
    TazraEngineSetNextFrameCallback(TazraViewControllerGetEngine(host->controller), &onShownFrame, host);
    TazraViewControllerForceRedraw(host->controller);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Host host;
  // The library's arguments: the program's own, without the program path and the host's switch.
  std::vector<const char*> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kCloseAfterFirstFrame) == 0) {
      host.closeAfterFirstFrame = true;
      continue;
    }
    args.push_back(argv[i]);
  }

  const std::string data = executableDir() + "/data";
  const std::string assets = data + "/assets";
  const std::string icu = data + "/icudtl.dat";
  const std::string library = data + "/app.so";
  TazraProject project{};
  project.struct_size = sizeof(TazraProject);
  project.assets_path = assets.c_str();
  project.icu_data_path = icu.c_str();
  project.game_library_path = library.c_str();
  project.argc = int(args.size());
  project.argv = args.data();

  // 1280 × 720 logical pixels, scaled by the screen's DPI like the Windows host.
  const double scale = TazraGetDpiForMonitor(nullptr) / 96.0;
  TazraEngine* engine = TazraEngineCreate(&project);
  host.controller = TazraViewControllerCreate(int(1280 * scale), int(720 * scale), engine);
  if (!host.controller) return 1;

  TazraView* view = TazraViewControllerGetView(host.controller);
  TazraViewSetTitle(view, "tazra_desktop");
  TazraEngineSetCloseRequestCallback(engine, &onCloseRequest, &host);
  TazraEngineSetNextFrameCallback(engine, &onFirstFrame, &host);
  TazraViewControllerForceRedraw(host.controller);
  const int status = TazraEngineRunEventLoop(engine);
  TazraViewControllerDestroy(host.controller);
  return status == 0 ? 0 : 1;
}
