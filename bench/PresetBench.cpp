// The Presets panel's thumbnails: every built-in look drawn by the engine from the preview's text, as
// the gallery redraws them when the text, face or size changes (goal: the twelve-odd thumbnails
// together within 100 ms), and the start of the panel (reading and checking the preset files).
#include "render/AACtrls/AALabel.h"
#include "render/AAEngine/PresetLook.h"
#include "render/AACtrls/PreviewSettings.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

constexpr int ThumbnailTextHeight = 44; // the gallery's (app/PresetGallery.h)

std::vector<TPreset> BuiltIns() {
    return LoadPresets(nullptr, BuiltInPresetFolder(), "/nonexistent");
}

// All thumbnails of the gallery for a caption of State.range(0) characters.
void BM_PresetThumbnails(benchmark::State& State) {
    const std::vector<TPreset> Presets = BuiltIns();
    TAALabel Label;
    ApplyStartupLook(Label);
    Label.SetCaption(std::u16string(u"福禄寿喜财").substr(0, std::size_t(State.range(0))));
    for (auto _ : State)
        for (const TPreset& P : Presets)
            benchmark::DoNotOptimize(PresetPicture(Label, P, ThumbnailTextHeight));
    State.SetItemsProcessed(State.iterations() * std::int64_t(Presets.size()));
    State.counters["presets"] = double(Presets.size());
}
BENCHMARK(BM_PresetThumbnails)->ArgNames({"chars"})->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

// Reading and checking every built-in preset file (what the panel and --list-presets do first).
void BM_PresetLoad(benchmark::State& State) {
    std::size_t Count = 0;
    for (auto _ : State)
        Count = BuiltIns().size();
    State.SetItemsProcessed(State.iterations() * std::int64_t(Count));
}
BENCHMARK(BM_PresetLoad)->Unit(benchmark::kMillisecond);

} // namespace
