// Print at full resolution: a design that fills the printable area of an A4 page (190 x 277 mm at
// 96 ppi) drawn by the engine at 300 and 600 dpi (goal: the 300-dpi page in 1 s), against the same
// design at its screen size.
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"
#include "render/AACtrls/ScaledPicture.h"

#include <benchmark/benchmark.h>

namespace {

void PageDesign(TAALabel& L) {
    L.BeginUpdate();
    SetLabelPropertyFromText(L, "Font.Name", "AR PL UMing CN");
    SetLabelPropertyFromText(L, "Font.Height", "-680"); // one character across the printable width
    SetLabelPropertyFromText(L, "Effect.FontEffect.Shadow.Enabled", "1");
    SetLabelPropertyFromText(L, "Effect.FontEffect.Gradual.Enabled", "1");
    L.SetCaption(u"\u798F");
    L.EndUpdate();
}

void BM_PrintPage(benchmark::State& State) {
    TAALabel L;
    PageDesign(L);
    const double Scale = double(State.range(0)) / 96;
    long Pixels = 0;
    for (auto _ : State) {
        const auto Page = ScaledLabel(L, Scale);
        Page->Paint();
        Pixels = long(Page->GetBitmap().Width()) * Page->GetBitmap().Height();
        benchmark::DoNotOptimize(Page->GetBitmap().ScanLine(0));
    }
    State.counters["pixels"] = double(Pixels);
    State.counters["pixels/s"] = benchmark::Counter(double(Pixels), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_PrintPage)->ArgName("dpi")->Arg(96)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();
