// The 3D EPS export of four characters and its stages: the first export of a process (which makes
// the EGL context and loads the driver), then glyph building, feedback capture, the scan and depth
// sort, the PostScript writing and the whole export on a warm context.
#include "platform/OffscreenGL.h"
#include "scene3d/EpsPrint.h"
#include "scene3d/GLScenePrinter.h"
#include "scene3d/PostScriptSceneOutput.h"

#include <GL/gl.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

const std::u16string Four = u"福禄寿喜";

std::string OutFile() {
    // The process id keeps benchmark processes running at the same time from writing to one file.
    return (std::filesystem::temp_directory_path() / ("glyphora-eps3d-bench-" + std::to_string(getpid()) + ".eps"))
        .string();
}

// Keeps the captured values of one render so the later stages can run on them alone.
class TKeepCapture : public TCustomScenePrintOutput {
public:
    std::vector<float> Values;
    TPsViewport Viewport;
    float PointSize = 1;
    void EmitCapture(TGLFeedBackBuffer& Buffer) override {
        // OpenGL reports an overflowed feedback buffer as a negative count; clamping it to 0 keeps
        // the range valid and leaves Values empty. The floats are copied because they are used
        // after the printer that captured them is gone.
        Values.assign(Buffer.Base(), Buffer.Base() + std::max(Buffer.ValueCount(), 0));
        GLfloat Vp[4];
        // The viewport and point size are read inside the callback, while the context still has
        // the state of the render just captured.
        glGetFloatv(GL_VIEWPORT, Vp);
        Viewport = {Vp[0], Vp[1], Vp[2], Vp[3]};
        glGetFloatv(GL_POINT_SIZE, &PointSize);
    }
};

// Discards the capture except for its length, so that BM_Capture times the render without any
// later stage.
class TNullOutput : public TCustomScenePrintOutput {
public:
    int Values = 0;
    void EmitCapture(TGLFeedBackBuffer& Buffer) override { Values = Buffer.ValueCount(); }
};

// Must run first: nothing has made the context yet.
void BM_FirstExportWithContext(benchmark::State& State) {
    const std::string File = OutFile();
    for (auto _ : State) {
        // Must be read before Instance(), which would make the answer true in every run.
        const bool Fresh = !TOffscreenGL::Created();
        const auto T0 = std::chrono::steady_clock::now();
        // Creating the context on its own puts its cost in context_ms and leaves export_ms with
        // the export alone.
        TOffscreenGL::Instance();
        const auto T1 = std::chrono::steady_clock::now();
        ExportEps3d({Four, File, "宋体", 0});
        const auto T2 = std::chrono::steady_clock::now();
        State.counters["context_ms"] = std::chrono::duration<double, std::milli>(T1 - T0).count();
        State.counters["export_ms"] = std::chrono::duration<double, std::milli>(T2 - T1).count();
        State.counters["fresh"] = Fresh;
    }
    State.counters["file_bytes"] = double(std::filesystem::file_size(File));
    std::filesystem::remove(File);
}
// One iteration, because only the first pass in a process can meet a missing context. Repetitions
// of the benchmark find it already made and report fresh as 0.
BENCHMARK(BM_FirstExportWithContext)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WholeExportWarm(benchmark::State& State) {
    const std::string File = OutFile();
    // Benchmark arguments are integers, so the extrusion comes in tenths: 3 becomes 0.3, and 0
    // stays 0.
    for (auto _ : State) ExportEps3d({Four, File, "宋体", float(State.range(0)) / 10});
    State.counters["file_bytes"] = double(std::filesystem::file_size(File));
    // Counts four items a pass, one for each character, so the reported rate is characters per
    // second.
    State.SetItemsProcessed(State.iterations() * std::int64_t(Four.size()));
    std::filesystem::remove(File);
}
BENCHMARK(BM_WholeExportWarm)->ArgName("extrusion_tenths")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

struct TScene {
    TEpsPrintScene S;
    TScene() {
        // Touching the instance here keeps context creation out of the timed loops, as each
        // benchmark builds its scene before its loop starts.
        TOffscreenGL::Instance();
        TFont F = S.Text.Font().Data();
        S.SetSymbol(F, Four);
    }
};

void BM_GlyphBuilding(benchmark::State& State) {
    TScene Scene;
    for (auto _ : State) {
        Scene.S.Text.SetFont(Scene.S.Text.Font().Data()); // marks the glyphs for rebuilding
        // Called directly, so that building is timed without drawing. The SetFont before it is
        // needed in every pass, or later passes would find the glyphs already prepared.
        Scene.S.Text.PrepareGlyphs();
    }
    State.SetItemsProcessed(State.iterations() * std::int64_t(Four.size()));
}
BENCHMARK(BM_GlyphBuilding)->Unit(benchmark::kMillisecond);

void BM_Capture(benchmark::State& State) {
    TScene Scene;
    TNullOutput Null;
    TGLScenePrinter Printer(Null);
    for (auto _ : State) Printer.PrintScene(Scene.S.Viewer);
    State.counters["values"] = Null.Values;
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);

// Renders once, on first use, and shares the result with the scan, emit and save benchmarks, which
// call it before their loops so the render is not timed. Scene and printer end with the block;
// only the copied values remain. An empty capture is not remembered as done: the next call renders
// again.
TKeepCapture& Kept() {
    static TKeepCapture Keep;
    if (Keep.Values.empty()) {
        TScene Scene;
        TGLScenePrinter Printer(Keep);
        Printer.PrintScene(Scene.S.Viewer);
    }
    return Keep;
}

void BM_ScanAndSort(benchmark::State& State) {
    TKeepCapture& Keep = Kept();
    std::size_t Primitives = 0;
    for (auto _ : State) {
        // Wraps the kept floats in a new buffer object each pass, so the scan does not continue
        // from where the previous one stopped.
        TGLFeedBackBuffer Capture(Keep.Values.data(), int(Keep.Values.size()));
        auto Views = ScanPrimitives(Capture);
        // Larger depths go first, so 0.9 comes before 0.2; the stable sort leaves primitives of
        // equal depth in scan order.
        std::stable_sort(Views.begin(), Views.end(),
                         [](const auto& A, const auto& B) { return A->FSortDepth > B->FSortDepth; });
        Primitives = Views.size();
        benchmark::DoNotOptimize(Views.data());
    }
    State.counters["primitives"] = double(Primitives);
    // The rate is primitives per second, using the count from the last pass for all of them.
    State.SetItemsProcessed(State.iterations() * std::int64_t(Primitives));
}
BENCHMARK(BM_ScanAndSort)->Unit(benchmark::kMicrosecond);

// Scan, sort and the lines of the document (in memory).
void BM_EmitLines(benchmark::State& State) {
    TKeepCapture& Keep = Kept();
    for (auto _ : State) {
        TGLFeedBackBuffer Capture(Keep.Values.data(), int(Keep.Values.size()));
        // A new output each pass, so lines from earlier passes cannot add to the work.
        TPostScriptScenePrintOutput Out;
        Out.EmitCapture(Capture, Keep.Viewport, Keep.PointSize);
        benchmark::DoNotOptimize(Out.Lines().data());
    }
}
BENCHMARK(BM_EmitLines)->Unit(benchmark::kMicrosecond);

// The document to disk: temporary file, flush to disk, rename.
void BM_SaveDocument(benchmark::State& State) {
    TKeepCapture& Keep = Kept();
    TGLFeedBackBuffer Capture(Keep.Values.data(), int(Keep.Values.size()));
    TPostScriptScenePrintOutput Out;
    // Filled once before the loop, which leaves only SaveDocument in the measured time.
    Out.EmitCapture(Capture, Keep.Viewport, Keep.PointSize);
    const std::string File = OutFile();
    // Every pass saves under the same name, so passes after the first replace an existing file.
    for (auto _ : State) Out.SaveDocument(File);
    State.counters["file_bytes"] = double(std::filesystem::file_size(File));
    std::filesystem::remove(File);
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
