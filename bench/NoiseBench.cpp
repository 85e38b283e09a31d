// Noise over a text layer: the whole rectangle against only the pixels the mask covers (the
// uncovered ones' numbers jumped over), by the share of the rectangle that is ink.
#include "render/AAFont/AAFont.h"
#include "render/AAFont/AARandom.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {
struct TLayer {
    TBitmap24 Bmp{8, 8};
    TCanvas Canvas{&Bmp};
    TAAFontEx Font{&Canvas};
    TAAMask Where{&Font};

    // W x H with InkPercent of the pixels covered, in strokes of 4 to 40 pixels as glyphs have.
    TLayer(int W, int H, int InkPercent) {
        Font.Effect().SetNoise(40);
        Font.Mask().SetSize(W, H);
        Where.SetSize(W, H);
        std::mt19937 Gen(7);
        std::uniform_int_distribution<int> Percent(0, 99), Run(4, 40);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W;) {
                const bool Ink = Percent(Gen) < InkPercent;
                for (int n = Run(Gen); n > 0 && x < W; --n, ++x) Where.ScanLine(y)[x] = Ink ? 200 : 0;
            }
        Font.Effect().Gradual().SetEnabled(true);
        Font.PrepareGradual();
    }
};

// The 400 px speed job's layer is about 1600 x 1160 pixels with a tenth of them ink.
void BM_Noise_WholeRectangle(benchmark::State& State) {
    TLayer L(1600, 1160, int(State.range(0)));
    AARandomize(1);
    for (auto _ : State) {
        L.Font.AddNoise(40);
        benchmark::DoNotOptimize(L.Font.Blend().ForeBitmap().ScanLine(0));
    }
    State.counters["pixels/s"] = benchmark::Counter(1600.0 * 1160 * double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Noise_WholeRectangle)->ArgName("ink%")->Arg(11)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Noise_WhereCovered(benchmark::State& State) {
    TLayer L(1600, 1160, int(State.range(0)));
    AARandomize(1);
    for (auto _ : State) {
        L.Font.AddNoise(40, L.Where);
        benchmark::DoNotOptimize(L.Font.Blend().ForeBitmap().ScanLine(0));
    }
    State.counters["pixels/s"] = benchmark::Counter(1600.0 * 1160 * double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Noise_WhereCovered)->ArgName("ink%")->Arg(0)->Arg(11)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_NoiseColour_WhereCovered(benchmark::State& State) {
    TLayer L(1600, 1160, int(State.range(0)));
    AARandomize(1);
    for (auto _ : State) {
        L.Font.PrepareNoiseColor(L.Where);
        benchmark::DoNotOptimize(L.Font.Blend().ForeBitmap().ScanLine(0));
    }
    State.counters["pixels/s"] = benchmark::Counter(1600.0 * 1160 * double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NoiseColour_WhereCovered)->ArgName("ink%")->Arg(11)->Arg(100)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
