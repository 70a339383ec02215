// Start-up to the first frame. `host`: the real tazra_desktop process (offscreen), from exec until it has
// shown its first frame and closed again. `view`: inside one process, loading the game library into a new
// engine, building its view and drawing the first frame (fonts and caches already warm).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>

#include "tazra_engine.h"

extern char** environ;

namespace {

void BM_HostStartToFirstFrame(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char* argv[] = {const_cast<char*>(TAZRA_DESKTOP_PATH), const_cast<char*>("--tazra-close-after-first-frame"),
                  nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, TAZRA_DESKTOP_PATH, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start tazra_desktop");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("tazra_desktop did not exit with 0");
      return;
    }
  }
}
BENCHMARK(BM_HostStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void onFrame(void* user) {
  *static_cast<bool*>(user) = true;
}

void BM_ViewFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    TazraProject p{};
    p.struct_size = sizeof(p);
    p.game_library_path = TAZRA_APP_MODULE_PATH;
    TazraEngine* engine = TazraEngineCreate(&p);
    TazraViewController* vc = TazraViewControllerCreate(1280, 720, engine);
    if (!vc) {
      state.SkipWithError("cannot create the view");
      return;
    }
    bool drawn = false;
    TazraEngineSetNextFrameCallback(engine, &onFrame, &drawn);
    TazraViewControllerForceRedraw(vc);
    while (!drawn) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    state.PauseTiming();
    TazraViewControllerDestroy(vc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ViewFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qargc = 1;
  QApplication app(qargc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
