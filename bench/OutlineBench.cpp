// Outline EPS: converting a text to strokes (the goal: 4 characters at precision 10 well under
// 20 ms), the whole document, and the cost against precision, for a TrueType and a CFF face.
#include "export/OutlineEps.h"

#include <benchmark/benchmark.h>

namespace {
const std::u16string Text4 = u"\u6D4B\u8BD5\u798F\u5B57"; // 测试福字

TFont FaceNamed(const char* Name) {
    TFont F = DefaultOutlineFont();
    F.Name = Name;
    return F;
}

void Convert(benchmark::State& State, const char* Face, int Precision) {
    const TFont Font = FaceNamed(Face);
    std::size_t Strokes = 0;
    for (auto _ : State) {
        TGlyphList List;
        GetTextOutlines(Text4, Font, Precision, List);
        Strokes = 0;
        for (const auto& C : List)
            Strokes += std::size_t(C->Count());
        benchmark::DoNotOptimize(List.data());
    }
    State.counters["strokes"] = double(Strokes);
    State.counters["chars/s"] = benchmark::Counter(double(Text4.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void Document(benchmark::State& State, const char* Face) {
    const TFont Font = FaceNamed(Face);
    std::size_t Bytes = 0;
    for (auto _ : State) {
        TGlyphList List;
        GetTextOutlines(Text4, Font, 10, List);
        const std::string Text = EpsText(OutlineEpsLines(List, DesignPaintBounds, DesignPaintBounds, nullptr));
        Bytes = Text.size();
        benchmark::DoNotOptimize(Text.data());
    }
    State.counters["bytes"] = double(Bytes);
}

void BM_Convert4(benchmark::State& State) {
    Convert(State, State.range(0) ? "Noto Sans CJK SC" : "AR PL UMing CN", int(State.range(1)));
}
void BM_Document4(benchmark::State& State) {
    Document(State, State.range(0) ? "Noto Sans CJK SC" : "AR PL UMing CN");
}
} // namespace

// face: 0 TrueType (AR PL UMing CN), 1 CFF (Noto Sans CJK SC)
BENCHMARK(BM_Convert4)
    ->ArgNames({"face", "precision"})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({0, 1})
    ->Args({0, 100})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Document4)->ArgName("face")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
