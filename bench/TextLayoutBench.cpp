// Laying out long multi-line text: a vertical poem of many columns measured (the layout alone) and
// turned into outlines (layout plus every glyph's outline), against the same text set horizontally
// and warped; lines sweep so that the growth shows.
#include "platform/TextRasterizer.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {
// Columns of eight characters with the punctuation vertical setting replaces, Latin turned on its
// side and a bracket, Lines of them.
std::u16string Poem(int Lines) {
    const std::u16string Verses[] = {u"春回大地，福满人间。", u"「山高水长」Glyphora", u"明月松间照，清泉石上流。",
                                     u"千里江陵一日还"};
    std::u16string Text;
    for (int I = 0; I < Lines; ++I) {
        if (I) Text += u'\n';
        Text += Verses[I % 4];
    }
    return Text;
}

TFont Ming() {
    TFont F;
    F.Name = "AR PL UMing CN";
    F.Height = -133 * 3; // the preview's size at the normal supersampling
    F.Charset = GB2312_CHARSET;
    return F;
}

void Measure(benchmark::State& State, TTextLayoutOptions O) {
    const std::u16string Text = Poem(int(State.range(0)));
    const TFont F = Ming();
    auto& R = TTextRasterizer::Instance();
    for (auto _ : State)
        benchmark::DoNotOptimize(R.TextExtent(F, Text, O));
    State.counters["chars/s"] = benchmark::Counter(double(Text.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void Outlines(benchmark::State& State, TTextLayoutOptions O) {
    const std::u16string Text = Poem(int(State.range(0)));
    const TFont F = Ming();
    auto& R = TTextRasterizer::Instance();
    for (auto _ : State) {
        auto Cells = R.CellOutline(F, Text, O);
        benchmark::DoNotOptimize(Cells.data());
    }
    State.counters["chars/s"] = benchmark::Counter(double(Text.size()), benchmark::Counter::kIsIterationInvariantRate);
}

TTextLayoutOptions Vertical() {
    TTextLayoutOptions O;
    O.Vertical = true;
    O.LetterSpacing = 6;
    O.Align = TLineAlign::laCenter;
    return O;
}

TTextLayoutOptions Horizontal() {
    TTextLayoutOptions O;
    O.Align = TLineAlign::laCenter;
    return O;
}

TTextLayoutOptions VerticalArc() {
    TTextLayoutOptions O = Vertical();
    O.Warp = wsArc;
    O.WarpAmount = 40;
    return O;
}
} // namespace

BENCHMARK_CAPTURE(Measure, Layout/vertical, Vertical())->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Measure, Layout/horizontal, Horizontal())->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Outlines, Outlines/vertical, Vertical())->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Outlines, Outlines/vertical_arc, VerticalArc())->Arg(2)->Arg(32)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
