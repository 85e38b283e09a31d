// The label's hot paths: one re-render of the buffer after a setting change (what every script write
// costs), the paint of the buffer to a widget surface, and the PNG export.
#include "export/RasterExport.h"
#include "render/AACtrls/AALabel.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>

namespace {

std::unique_ptr<TAALabel> MakeLabel(int Px, TAAQuality Quality, bool Shadow) {
    auto L = std::make_unique<TAALabel>();
    TFont F;
    F.Name = "AR PL UMing CN";
    F.Height = -Px;
    F.Charset = GB2312_CHARSET;
    F.Color = clBlack;
    L->SetFont(F);
    L->SetColor(clWhite);
    L->SetCaption(u"福");
    L->Effect().SetQuality(Quality);
    L->Effect().FontEffect().Shadow().SetBlur(88);
    L->Effect().FontEffect().Shadow().SetEnabled(Shadow);
    L->Paint();
    return L;
}

void SetPixelsProcessed(benchmark::State& State, const TAALabel& L) {
    State.SetItemsProcessed(State.iterations() * std::int64_t(L.width()) * L.height());
    State.counters["pixels"] = double(L.width()) * L.height();
}

// A caption write re-renders the whole buffer once.
void BM_LabelRender(benchmark::State& State) {
    auto L = MakeLabel(int(State.range(0)), aqHigh, State.range(1) != 0);
    for (auto _ : State)
        L->SetCaption(u"福");
    SetPixelsProcessed(State, *L);
}
BENCHMARK(BM_LabelRender)
    ->ArgNames({"size", "shadow"})
    ->Args({33, 0})
    ->Args({133, 0})
    ->Args({133, 1})
    ->Args({266, 1})
    ->Unit(benchmark::kMillisecond);

// What a paint event does with the buffer: hand it to the painter with no conversion of our own.
void BM_LabelPaintBuffer(benchmark::State& State) {
    auto L = MakeLabel(int(State.range(0)), aqHigh, false);
    QImage Surface(L->width(), L->height(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        QPainter P(&Surface);
        const TBitmap24& B = L->GetBitmap();
        P.drawImage(0, 0, QImage(B.ScanLine(0), B.Width(), B.Height(), B.Stride(), QImage::Format_BGR888));
    }
    SetPixelsProcessed(State, *L);
}
BENCHMARK(BM_LabelPaintBuffer)->ArgName("size")->Arg(133)->Arg(266);

void BM_SaveAsPng(benchmark::State& State) {
    auto L = MakeLabel(int(State.range(0)), aqHigh, true);
    const std::string File = (std::filesystem::temp_directory_path() / "glyphora-bench.png").string();
    for (auto _ : State)
        SaveAsPng(*L, File);
    std::remove(File.c_str());
    SetPixelsProcessed(State, *L);
}
BENCHMARK(BM_SaveAsPng)->ArgName("size")->Arg(133)->Arg(266)->Unit(benchmark::kMillisecond);

} // namespace
