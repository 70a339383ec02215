// Time to paint one board frame: 1024 x 1024 device pixels, 80 pieces in the skins with glow, sheen and
// emblem, kings of both sides, every kind of highlight and a last move with captures.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "elements/board_painter.h"

namespace {

BoardPainter heaviestFrame(bool captures) {
  BoardPainter bp;
  bp.state = GameState();
  int placed = 0;
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9 && placed < 80; ++c, ++placed)
      bp.state.setPiece(r, c, Piece{r < 4 || (r == 4 && c < 4) ? 2 : 1, (r + c) % 5 == 0});
  bp.skin1 = skinFromWire("stick_fire+dung_inferno");
  bp.skin2 = skinFromWire("stick_moon+dung_moon");
  bp.theme = boardThemeOf("board_night");
  bp.selectedR = 5;
  bp.selectedC = 3;
  bp.targets = {{4, 4}, {2, 2}, {6, 6}, {4, 0}, {8, 8}, {0, 8}};
  bp.targetsAreCaptures = captures;
  Move m;
  m.fromR = 6, m.fromC = 4, m.toR = 2, m.toC = 4;
  m.captured = {{5, 4}, {3, 4}};
  m.path = {{4, 4}, {2, 4}};
  bp.lastMove = m;
  return bp;
}

void paintFrame(benchmark::State& state, bool captures, qreal dpr) {
  const BoardPainter bp = heaviestFrame(captures);
  QImage img(1024, 1024, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  const QSizeF logical(1024 / dpr, 1024 / dpr);
  {
    // The first frame renders the cached surface and piece pictures; the figure is for the frames after.
    QPainter warm(&img);
    bp.paint(&warm, logical);
  }
  for (auto _ : state) {
    QPainter p(&img);
    bp.paint(&p, logical);
    p.end();
    benchmark::DoNotOptimize(img.constBits());
  }
}

void BM_BoardFrameCaptures(benchmark::State& s) {
  paintFrame(s, true, 1.0);
}
void BM_BoardFrameMoves(benchmark::State& s) {
  paintFrame(s, false, 1.0);
}
void BM_BoardFrameHiDpi(benchmark::State& s) {
  paintFrame(s, true, 2.0);
}

// The same frame with every layer drawn from scratch, for comparison.
void BM_BoardFrameUncached(benchmark::State& state) {
  BoardPainter bp = heaviestFrame(true);
  bp.cacheLayers = false;
  QImage img(1024, 1024, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&img);
    bp.paint(&p, QSizeF(1024, 1024));
    p.end();
    benchmark::DoNotOptimize(img.constBits());
  }
}

}  // namespace

BENCHMARK(BM_BoardFrameCaptures)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BoardFrameMoves)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BoardFrameHiDpi)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BoardFrameUncached)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
