// The translation lookup as the designer and "glyphora translate" make it: the application scripts'
// dictionary in the embedded interpreter, index open and warm, one English word to ranked rows of
// (Chinese, pinyin, meaning). Cases vary the word: a common one with many glosses, inflected forms,
// a phrase, a word the dictionary does not know (with its "did you mean" search); the reading of a
// text by words, by the text's length. The Command cases time the whole process of
// "glyphora translate love" (a new account's empty cache, and warm) and "glyphora pinyin" of 100
// characters.
#include "scripting/ScriptHost.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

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

// A text of Count characters cut from a sentence with polyphonic characters and particles.
std::string ChineseText(int Count) {
    const std::u32string Sentence = U"他长大了，觉得音乐让人快乐，"
                                    U"银行行长重新跑得很快。";
    std::string Out;
    for (int I = 0; I < Count; ++I) {
        const char32_t C = Sentence[std::size_t(I) % Sentence.size()];
        // UTF-8 of a BMP character.
        if (C < 0x800) {
            Out += char(0xC0 | (C >> 6));
        } else {
            Out += char(0xE0 | (C >> 12));
            Out += char(0x80 | ((C >> 6) & 0x3F));
        }
        Out += char(0x80 | (C & 0x3F));
    }
    return Out;
}

void BM_Pinyin(benchmark::State& State) {
    const std::string Text = ChineseText(int(State.range(0)));
    TScriptObject Pinyin = GHost->Import("pinyin_simple");
    Pinyin.CallMethod("reading", {Text});
    for (auto _ : State)
        benchmark::DoNotOptimize(Pinyin.CallMethod("reading", {Text}));
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

// Runs the program with Args, output thrown away, and waits for it.
void RunProgram(const std::vector<std::string>& Args, const std::string& CacheHome) {
    std::vector<std::string> Env;
    for (char** E = environ; *E; ++E)
        if (std::string(*E).rfind("XDG_CACHE_HOME=", 0) != 0) Env.push_back(*E);
    Env.push_back("XDG_CACHE_HOME=" + CacheHome);
    std::vector<char*> EnvP, ArgP;
    for (std::string& E : Env)
        EnvP.push_back(E.data());
    EnvP.push_back(nullptr);
    std::string Exe = GLYPHORA_EXE;
    ArgP.push_back(Exe.data());
    std::vector<std::string> Copy = Args;
    for (std::string& A : Copy)
        ArgP.push_back(A.data());
    ArgP.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t Pid = 0;
    if (posix_spawn(&Pid, Exe.c_str(), &Actions, nullptr, ArgP.data(), EnvP.data()) == 0) {
        int Status = 0;
        waitpid(Pid, &Status, 0);
    }
    posix_spawn_file_actions_destroy(&Actions);
}

// range(0): 1 for a new account's empty cache every run, 0 for one cache kept warm.
void BM_TranslateCommand(benchmark::State& State) {
    QTemporaryDir Warm;
    RunProgram({"translate", "love"}, Warm.path().toStdString());
    for (auto _ : State) {
        if (State.range(0)) {
            State.PauseTiming();
            QTemporaryDir Cold;
            State.ResumeTiming();
            RunProgram({"translate", "love"}, Cold.path().toStdString());
            State.PauseTiming();
        } else {
            RunProgram({"translate", "love"}, Warm.path().toStdString());
        }
        if (State.range(0)) State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations());
}

void BM_PinyinCommand(benchmark::State& State) {
    QTemporaryDir Warm;
    const std::string Text = ChineseText(int(State.range(0)));
    RunProgram({"pinyin", Text}, Warm.path().toStdString());
    for (auto _ : State)
        RunProgram({"pinyin", Text}, Warm.path().toStdString());
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_Translate_Love(benchmark::State& State) { Lookup(State, "Translate", "love"); }
void BM_GetWords_Loves(benchmark::State& State) {
    Lookup(State, "GetWords", "loves");
}
void BM_GetWords_Running(benchmark::State& State) {
    Lookup(State, "GetWords", "running");
}
void BM_GetWords_Water(benchmark::State& State) {
    Lookup(State, "GetWords", "water");
}
void BM_Suggest_Misspelt(benchmark::State& State) {
    Lookup(State, "Suggest", "strenght");
}
void BM_Translate_Phrase(benchmark::State& State) { Lookup(State, "Translate", "good luck"); }
void BM_Translate_Unknown(benchmark::State& State) { Lookup(State, "Translate", "xyzzyplugh"); }
void BM_GetWords_Love(benchmark::State& State) { Lookup(State, "GetWords", "love"); }
BENCHMARK(BM_Translate_Love)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Translate_Phrase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Translate_Unknown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetWords_Love)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetWords_Loves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetWords_Running)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetWords_Water)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Suggest_Misspelt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pinyin)->ArgName("chars")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslateCommand)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PinyinCommand)->ArgName("chars")->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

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
