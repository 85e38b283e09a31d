// The translation lookup as the designer and "glyphora translate" make it: the application scripts'
// dictionary in the embedded interpreter, index open and warm, one English word to ranked rows of
// (Chinese, pinyin, meaning). Cases vary the word: a common one with many glosses, a phrase, a word
// the dictionary does not know.
#include "scripting/ScriptHost.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<TScriptHost> GHost;
TScriptHostEvents GEvents;
TScriptObject GDictionary;

void Lookup(benchmark::State& State, const char* Function, const char* Word) {
    GDictionary.CallMethod(Function, {Word}); // opens (or builds) the data and warms its pages
    for (auto _ : State)
        benchmark::DoNotOptimize(GDictionary.CallMethod(Function, {Word}));
    State.SetItemsProcessed(State.iterations());
}

void BM_Translate_Love(benchmark::State& State) { Lookup(State, "Translate", "love"); }
void BM_Translate_Phrase(benchmark::State& State) { Lookup(State, "Translate", "good luck"); }
void BM_Translate_Unknown(benchmark::State& State) { Lookup(State, "Translate", "xyzzyplugh"); }
void BM_GetWords_Love(benchmark::State& State) { Lookup(State, "GetWords", "love"); }
BENCHMARK(BM_Translate_Love)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Translate_Phrase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Translate_Unknown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetWords_Love)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TScriptHostOptions Options;
    Options.ProgramFolder = GLYPHORA_BIN_DIR;
    GHost = std::make_unique<TScriptHost>(GEvents, Options);
    GDictionary = GHost->Import("dictionary");
    benchmark::RunSpecifiedBenchmarks();
    GDictionary.Reset();
    GHost->Finalize();
    GHost.reset();
    benchmark::Shutdown();
    return 0;
}
