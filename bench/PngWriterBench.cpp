// The PNG writer on symbol-like pictures (a white field with a few dark strokes and a noisy patch):
// rows taken, filtered and deflated, by picture size and compression.
#include "export/PngExport.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {
// RGBA rows of a W x H picture: transparent white, a dark cross a tenth of the size wide, and a
// patch of pseudo-random colour where the strokes meet, as noise over ink gives.
std::vector<std::uint8_t> Picture(int W, int H) {
    std::vector<std::uint8_t> P(std::size_t(W) * H * 4);
    std::uint32_t Seed = 12345;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::uint8_t* Px = &P[(std::size_t(y) * W + x) * 4];
            const bool Ink = std::abs(x - W / 2) < W / 20 || std::abs(y - H / 2) < H / 20;
            if (!Ink) {
                Px[0] = Px[1] = Px[2] = 255, Px[3] = 0;
                continue;
            }
            Seed = Seed * 1664525u + 1013904223u;
            const int N = int(Seed >> 27); // 0..31
            Px[0] = std::uint8_t(40 + N), Px[1] = std::uint8_t(30 + N), Px[2] = std::uint8_t(20 + N), Px[3] = 255;
        }
    return P;
}

void BM_PngWriter(benchmark::State& State) {
    const int W = int(State.range(0)), H = int(State.range(1));
    const auto Compression = State.range(2) ? TPngCompression::pcBest : TPngCompression::pcFast;
    const std::vector<std::uint8_t> P = Picture(W, H);
    std::size_t Size = 0;
    for (auto _ : State) {
        const std::string Bytes = EncodePng(
            W, H, [&](int Y, std::uint8_t* Rgba) { std::copy_n(&P[std::size_t(Y) * W * 4], std::size_t(W) * 4, Rgba); },
            Compression);
        Size = Bytes.size();
        benchmark::DoNotOptimize(Bytes.data());
    }
    State.counters["pixels/s"] =
        benchmark::Counter(double(W) * H * double(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["file bytes"] = double(Size);
}
// The 100 px and 400 px speed jobs' pictures (404 x 292, 1604 x 1163), a preview, and a print page.
BENCHMARK(BM_PngWriter)
    ->ArgNames({"width", "height", "best"})
    ->Args({404, 292, 0})
    ->Args({1604, 1163, 0})
    ->Args({3200, 2400, 0})
    ->Args({404, 292, 1})
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
