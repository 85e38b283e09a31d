// The script host's hot paths: unscrambling a script at start-up (bytes/s over script sizes), one
// host-to-script call with conversion, a script's property write on a control through MainForm, and
// the console's line builder.
#include "scripting/ScriptHost.h"

#include <QApplication>
#include <QMainWindow>
#include <QSpinBox>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The benchmarks share these globals. main fills them before the run, and a function defined in
// the host by one ExecStatements call is still there for later calls.
std::unique_ptr<TScriptHost> GHost;
std::unique_ptr<QMainWindow> GWindow;
TScriptHostEvents GEvents;

// Repeats a 56-byte line until Size is reached, then cuts to exactly Size: 1024 takes 19 lines
// (1064 bytes) and drops the last 40.
std::string ScriptLikeText(std::size_t Size) {
    const std::string Line = "    label.Effect.FontEffect.Shadow.Blur = value  # \xE6\xB1\x89\r\n";
    std::string Text;
    while (Text.size() < Size)
        Text += Line;
    Text.resize(Size);
    return Text;
}

void BM_UnscrambleText(benchmark::State& State) {
    const std::string Hex =
        ScrambleText(ScriptLikeText(static_cast<std::size_t>(State.range(0))), "gly7ph0ra");
    for (auto _ : State)
        benchmark::DoNotOptimize(UnscrambleText(Hex, "gly7ph0ra"));
    // Counts the plain text's bytes, not the length of Hex.
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
// The steps between the ends are powers of 8: 1024, 4096, 32768, 262144, 2097152, 4194304.
BENCHMARK(BM_UnscrambleText)->ArgName("bytes")->RangeMultiplier(8)->Range(1 << 10, 1 << 22);

void BM_ScriptCall(benchmark::State& State) {
    GHost->ExecStatements("def GetFontName(i):\n    return 'Font%d' % i\n");
    // Binding follows the definition, so that the call below finds the new function.
    GHost->BindScriptFunctions();
    int I = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(GHost->Call(sfGetFontName, {I++ & 7}).ToText());
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ScriptCall);

void BM_ScriptCallMissing(benchmark::State& State) {
    // The None default keeps pop from raising when the name is already gone, as on a repeated run
    // of this function.
    GHost->ExecStatements("globals().pop('GetFontDesc', None)");
    GHost->BindScriptFunctions();
    for (auto _ : State)
        benchmark::DoNotOptimize(GHost->Call(sfGetFontDesc, {0}).ToInteger());
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ScriptCallMissing);

// 1000 writes of a spin edit's Value from a script loop, each firing valueChanged.
void BM_MainFormPropertyWrite(benchmark::State& State) {
    // The values stay within 0..99, a QSpinBox's default range, so none is clamped, and
    // neighbouring writes differ, even at the wrap from 99 to 0. An unchanged value would fire no
    // valueChanged.
    GHost->ExecStatements("from spam import MainForm\n"
                          "def _bench_writes():\n    sp = MainForm.seAlpha\n"
                          "    for i in range(1000):\n        sp.Value = i % 100\n");
    for (auto _ : State)
        GHost->ExecStatements("_bench_writes()");
    State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_MainFormPropertyWrite);

void BM_ConsoleSink(benchmark::State& State) {
    std::size_t Lines = 0;
    TConsoleSink Sink([&](const std::string&) { ++Lines; });
    // The added newline ends the cut last line, so no partial line runs into the next Write.
    const std::string Chunk = ScriptLikeText(64 * 1024) + "\n";
    for (auto _ : State)
        Sink.Write(Chunk);
    benchmark::DoNotOptimize(Lines);
    State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Chunk.size()));
}
BENCHMARK(BM_ConsoleSink);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    GWindow = std::make_unique<QMainWindow>();
    auto* Alpha = new QSpinBox(GWindow.get());
    // Scripts reach the spin edit as MainForm.seAlpha, so this name must match the one in
    // BM_MainFormPropertyWrite.
    Alpha->setObjectName("seAlpha");
    GHost = std::make_unique<TScriptHost>(GEvents);
    GHost->SetMainForm(*GWindow);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The host goes before the window it refers to, and both before App, since widgets must not
    // outlive the QApplication.
    GHost.reset();
    GWindow.reset();
    return 0;
}
