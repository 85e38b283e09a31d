// The effect renderer's hot paths: the preview look, a heavy look, cost against size, the blur, and
// the peak memory of a very large render.
#include "render/AAFont/AAFont.h"
#include "render/AAFont/AARandom.h"

#include <benchmark/benchmark.h>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct TScene {
    TBitmap24 Bmp;
    TCanvas Canvas{&Bmp};
    TAAFontEx Font{&Canvas};
    std::u16string Text;

    TScene(std::u16string T, int Height, TAAQuality Q) : Text(std::move(T)) {
        Canvas.Font.Name = "宋体";
        Canvas.Font.Charset = GB2312_CHARSET;
        Canvas.Font.Height = Height;
        Canvas.Font.Color = clBlack;
        Font.Mask().SetQuality(Q);
    }
    // As the label does: a buffer the size of the text's extent, filled, then the text over it.
    void Size() {
        const TSize S = Font.TextExtent(Text);
        Bmp.SetSize(S.cx, S.cy);
    }
    void Draw() {
        Canvas.Brush = {clWhite, TBrushStyle::bsSolid};
        Canvas.FillRect({0, 0, Bmp.Width(), Bmp.Height()});
        Canvas.Brush.Style = TBrushStyle::bsClear;
        Font.DrawText(0, 0, Text);
    }
};

void ReportPixels(benchmark::State& State, const TBitmap24& Bmp) {
    State.counters["pixels/s"] = benchmark::Counter(
        double(Bmp.Width()) * Bmp.Height() * double(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["width"] = Bmp.Width();
    State.counters["height"] = Bmp.Height();
}

void PreviewLook(TAAEffect& E) {
    E.Shadow().SetEnabled(true);
    E.Shadow().SetBlur(88);
    E.Shadow().SetOffsetX(8);
    E.Shadow().SetOffsetY(1);
}

void EveryEffect(TAAEffect& E) {
    PreviewLook(E);
    E.Gradual().SetEnabled(true);
    E.Gradual().SetStyle(gsCenterToLR);
    E.Gradual().SetStartColor(0x0000FF);
    E.SetNoise(40);
    E.SetSpray(3);
    E.SetBlur(30);
    E.SetOutline(true);
    E.SetAngle(30);
}

// The preview's default look: one character, 133 pixels, high quality, blurred shadow.
void BM_PreviewDefault(benchmark::State& State) {
    TScene S(u"福", -133, aqHigh);
    PreviewLook(S.Font.Effect());
    S.Size();
    for (auto _ : State) {
        S.Draw();
        benchmark::DoNotOptimize(S.Bmp.ScanLine(0));
    }
    ReportPixels(State, S.Bmp);
}
BENCHMARK(BM_PreviewDefault)->Unit(benchmark::kMillisecond);

// Four characters at 400 pixels with every effect on.
void BM_EveryEffect400(benchmark::State& State) {
    TScene S(u"福禄寿喜", -400, aqHigh);
    EveryEffect(S.Font.Effect());
    S.Size();
    AARandomize(1);
    for (auto _ : State) {
        S.Draw();
        benchmark::DoNotOptimize(S.Bmp.ScanLine(0));
    }
    ReportPixels(State, S.Bmp);
}
BENCHMARK(BM_EveryEffect400)->Unit(benchmark::kMillisecond);

// Cost against size with the preview look: pixels per second should stay flat as the size grows.
void BM_PreviewBySize(benchmark::State& State) {
    TScene S(u"福", -int(State.range(0)), aqHigh);
    PreviewLook(S.Font.Effect());
    S.Size();
    for (auto _ : State) {
        S.Draw();
        benchmark::DoNotOptimize(S.Bmp.ScanLine(0));
    }
    ReportPixels(State, S.Bmp);
}
BENCHMARK(BM_PreviewBySize)
    ->ArgName("size")
    ->RangeMultiplier(2)
    ->Range(64, 1024)
    ->Unit(benchmark::kMillisecond);

// The mask alone (supersampled drawing and reduction) by quality, at 400 pixels.
void BM_MaskByQuality(benchmark::State& State) {
    TScene S(u"福禄", -400, TAAQuality(State.range(0)));
    for (auto _ : State)
        S.Font.Mask().DrawMask(S.Text);
    State.counters["pixels/s"] = benchmark::Counter(double(S.Font.Mask().Width()) * S.Font.Mask().Height() *
                                                        double(State.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MaskByQuality)->ArgName("quality")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The blur alone on a random square mask.
void BM_BlurBySize(benchmark::State& State) {
    const int N = int(State.range(0));
    TAAMask M(nullptr);
    M.SetSize(N, N);
    std::mt19937 Rng(3);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            M.ScanLine(y)[x] = std::uint8_t(Rng());
    for (auto _ : State)
        M.BlurMask(88);
    State.counters["pixels/s"] =
        benchmark::Counter(double(N) * N * double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlurBySize)
    ->ArgName("size")
    ->RangeMultiplier(4)
    ->Range(128, 2048)
    ->Unit(benchmark::kMillisecond);

// Peak memory of 20 characters at 1400 pixels, high quality: measured in a child process so that
// nothing else the program did counts. Reports the growth of the peak resident set in MiB.
long PeakGrowthKiB(bool WholeDraw) {
    int Pipe[2];
    if (::pipe(Pipe) != 0) return -1;
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        TScene S(u"福禄寿喜财福禄寿喜财福禄寿喜财福禄寿喜财", -1400, aqHigh);
        S.Font.TextExtent(u"福"); // fonts loaded before the baseline
        rusage Before{}, After{};
        ::getrusage(RUSAGE_SELF, &Before);
        if (WholeDraw) {
            PreviewLook(S.Font.Effect());
            S.Size();
            S.Draw();
        } else {
            S.Font.Mask().DrawMask(S.Text);
        }
        ::getrusage(RUSAGE_SELF, &After);
        const long Growth = After.ru_maxrss - Before.ru_maxrss;
        [[maybe_unused]] const ssize_t N = ::write(Pipe[1], &Growth, sizeof Growth);
        ::_exit(0);
    }
    ::close(Pipe[1]);
    long Growth = -1;
    if (::read(Pipe[0], &Growth, sizeof Growth) != sizeof Growth) Growth = -1;
    ::close(Pipe[0]);
    ::waitpid(Child, nullptr, 0);
    return Growth;
}

void BM_PeakMemory20x1400(benchmark::State& State) {
    long Growth = 0;
    for (auto _ : State)
        Growth = PeakGrowthKiB(State.range(0) != 0);
    State.counters["peak_growth_MiB"] = double(Growth) / 1024.0;
}
BENCHMARK(BM_PeakMemory20x1400)
    ->ArgName("whole_draw")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
