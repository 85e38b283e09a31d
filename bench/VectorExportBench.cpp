// The vector exports of the render job's design (the start-up look: shadow, Song face) against the
// PNG export of the same design: SVG writing (layout and curves, no pixels), PDF (librsvg and
// cairo, the blurred shadow drawn at 300 dpi) and PNG (the effect pipeline and the encoder).
#include "export/PdfExport.h"
#include "export/RasterExport.h"
#include "export/SvgExport.h"
#include "platform/TextRasterizer.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"
#include "render/AACtrls/PreviewSettings.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

// Times saving one four-character label as SVG, PDF and PNG. Each benchmark builds its label from
// two arguments, the size and a shadow switch, before the timed loop, so the setup is not
// measured. The loop then overwrites one temporary file on every iteration, and after it the
// benchmark reports the pixel throughput and deletes the file.
std::unique_ptr<TAALabel> MakeLabel(int Px, bool Shadow) {
    auto L = std::make_unique<TAALabel>();
    ApplyStartupLook(*L);
    L->SetCaption(u"福禄寿喜");
    // The size goes in negated and as text: the argument 100 becomes "-100".
    SetLabelPropertyFromText(*L, "Font.Height", std::to_string(-Px));
    SetLabelPropertyFromText(*L, "Effect.FontEffect.Shadow.Enabled", Shadow ? "1" : "0");
    return L;
}

std::string OutFile(const char* Ext) {
    // The process id keeps two runs at the same time from writing to one file: process 4242 with
    // ".svg" gets glyphora-vector-bench-4242.svg.
    return (std::filesystem::temp_directory_path() /
            ("glyphora-vector-bench-" + std::to_string(::getpid()) + Ext))
        .string();
}

void Report(benchmark::State& State, const TAALabel& L) {
    // An item is one pixel, so the items rate reads as pixels per second. Widening the width first
    // keeps the whole product in 64 bits.
    State.SetItemsProcessed(State.iterations() * std::int64_t(L.width()) * L.height());
    State.counters["pixels"] = double(L.width()) * L.height();
}

void BM_SvgExport(benchmark::State& State) {
    auto L = MakeLabel(int(State.range(0)), State.range(1) != 0);
    const std::string File = OutFile(".svg");
    for (auto _ : State)
        SaveAsSvg(*L, File);
    Report(State, *L);
    std::filesystem::remove(File);
}

void BM_PdfExport(benchmark::State& State) {
    auto L = MakeLabel(int(State.range(0)), State.range(1) != 0);
    const std::string File = OutFile(".pdf");
    for (auto _ : State)
        SaveAsPdf(*L, File);
    Report(State, *L);
    std::filesystem::remove(File);
}

void BM_PngExport(benchmark::State& State) {
    auto L = MakeLabel(int(State.range(0)), State.range(1) != 0);
    const std::string File = OutFile(".png");
    for (auto _ : State)
        SaveAsPng(*L, File);
    Report(State, *L);
    std::filesystem::remove(File);
}

// Follows the arrow after BENCHMARK, hence the bare ArgNames at the start. Comparing {400, 0} with
// {400, 1} shows the cost of the shadow, and {100, 1} with {400, 1} that of the size.
#define SIZES                                                                                                \
    ArgNames({"size", "shadow"})                                                                             \
        ->Args({100, 1})                                                                                     \
        ->Args({400, 0})                                                                                     \
        ->Args({400, 1})                                                                                     \
        ->Unit(benchmark::kMillisecond)
BENCHMARK(BM_SvgExport)->SIZES;
BENCHMARK(BM_PdfExport)->SIZES;
BENCHMARK(BM_PngExport)->SIZES;

} // namespace
