// The layer styles: all four on the preview (one character, 133 pixels, high quality, the
// designer's shadow), and each style alone over a sweep of sizes, reported per megapixel of the
// picture so that the growth with the pixel count shows.
#include "render/AAFont/AAFont.h"

#include <benchmark/benchmark.h>

namespace {
struct TScene {
    TBitmap24 Bmp;
    TCanvas Canvas{&Bmp};
    TAAFontEx Font{&Canvas};
    std::u16string Text = u"福";

    explicit TScene(int Height) {
        Canvas.Font.Name = "宋体";
        Canvas.Font.Charset = GB2312_CHARSET;
        Canvas.Font.Height = -Height;
        Canvas.Font.Color = 0x2020C0;
        Font.Mask().SetQuality(aqHigh);
        TAAShadow& S = Font.Effect().Shadow();
        S.SetEnabled(true);
        S.SetBlur(88);
        S.SetOffsetX(8);
        S.SetOffsetY(1);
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

enum TStyle { sNone, sStroke, sGlow, sInnerShadow, sBevel, sAll };

// Lengths grow with the size, as a design drawn for print grows them.
void Apply(TAAEffect& E, int Style, int Height) {
    const int Unit = std::max(1, Height / 40);
    if (Style == sStroke || Style == sAll) {
        E.Stroke().SetEnabled(true);
        E.Stroke().SetWidth(Unit);
        E.Stroke2().SetEnabled(true);
        E.Stroke2().SetWidth(Unit);
    }
    if (Style == sGlow || Style == sAll) {
        E.Glow().SetEnabled(true);
        E.Glow().SetSize(std::min(100, 3 * Unit));
    }
    if (Style == sInnerShadow || Style == sAll) {
        E.InnerShadow().SetEnabled(true);
        E.InnerShadow().SetOffsetX(std::min(20, Unit));
        E.InnerShadow().SetOffsetY(std::min(20, Unit));
        E.InnerShadow().SetBlur(std::min(50, 2 * Unit));
    }
    if (Style == sBevel || Style == sAll) {
        E.Bevel().SetEnabled(true);
        E.Bevel().SetSize(std::min(50, 2 * Unit));
    }
}

void Run(benchmark::State& State, int Style, int Height) {
    TScene S(Height);
    Apply(S.Font.Effect(), Style, Height);
    S.Size();
    for (auto _ : State) {
        S.Draw();
        benchmark::DoNotOptimize(S.Bmp.ScanLine(0));
    }
    const double Megapixels = double(S.Bmp.Width()) * S.Bmp.Height() / 1e6;
    State.counters["width"] = S.Bmp.Width();
    State.counters["height"] = S.Bmp.Height();
    State.counters["MP"] = Megapixels;
    // Seconds per megapixel: flat across the sweep when the cost is linear in the pixels.
    State.counters["s/MP"] = benchmark::Counter(Megapixels * double(State.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Stroke, second stroke, glow, inner shadow and bevel together on the default preview.
void BM_AllStylesPreview(benchmark::State& State) {
    Run(State, sAll, 133);
}
BENCHMARK(BM_AllStylesPreview)->Unit(benchmark::kMillisecond);

// The preview look alone, the base the styles add to.
void BM_NoStylesPreview(benchmark::State& State) {
    Run(State, sNone, 133);
}
BENCHMARK(BM_NoStylesPreview)->Unit(benchmark::kMillisecond);

void BM_Style(benchmark::State& State) {
    Run(State, int(State.range(0)), int(State.range(1)));
}
BENCHMARK(BM_Style)
    ->ArgNames({"style", "size"})
    ->ArgsProduct({{sNone, sStroke, sGlow, sInnerShadow, sBevel}, {100, 200, 400, 800, 1600}})
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
