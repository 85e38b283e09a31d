// The text solid: building the mesh of 福禄寿喜 (union, caps, walls) for a TrueType and a CFF face,
// writing it as STL, and the whole `glyphora extrude 福禄寿喜 -o x.stl` process (goal: 100 ms).
#include "scene3d/TextSolid.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
const std::u16string Text4 = u"\u798F\u7984\u5BFF\u559C"; // 福禄寿喜

TFont Face(int Index) {
    TFont F;
    F.Name = Index ? "Noto Sans CJK SC" : "AR PL UMing CN";
    F.Charset = GB2312_CHARSET;
    return F;
}

void BM_BuildSolid4(benchmark::State& State) {
    const TFont F = Face(int(State.range(0)));
    std::size_t Triangles = 0;
    for (auto _ : State) {
        const TSolid S = BuildTextSolid(F, Text4);
        Triangles = S.Triangles.size();
        benchmark::DoNotOptimize(S.Vertices.data());
    }
    State.counters["triangles"] = double(Triangles);
    State.counters["triangles/s"] = benchmark::Counter(double(Triangles), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StlBytes4(benchmark::State& State) {
    const TSolid S = BuildTextSolid(Face(0), Text4);
    for (auto _ : State) {
        const std::string B = StlBytes(S);
        benchmark::DoNotOptimize(B.data());
    }
    State.counters["triangles/s"] =
        benchmark::Counter(double(S.Triangles.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ExtrudeProcess(benchmark::State& State) {
    const std::string Out = "/tmp/glyphora-solid-bench-" + std::to_string(::getpid()) + ".stl";
    std::string Exe = GLYPHORA_EXE, Cmd = "extrude", Text = "\xE7\xA6\x8F\xE7\xA6\x84\xE5\xAF\xBF\xE5\x96\x9C", O = "-o";
    char* Argv[] = {Exe.data(), Cmd.data(), Text.data(), O.data(), const_cast<char*>(Out.c_str()), nullptr};
    for (auto _ : State) {
        pid_t Child = 0;
        if (posix_spawn(&Child, Exe.c_str(), nullptr, nullptr, Argv, environ) != 0) {
            State.SkipWithError("cannot start glyphora");
            break;
        }
        int Status = 0;
        waitpid(Child, &Status, 0);
        if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
            State.SkipWithError("extrude failed");
            break;
        }
    }
    ::unlink(Out.c_str());
}
} // namespace

// face: 0 TrueType (AR PL UMing CN), 1 CFF (Noto Sans CJK SC)
BENCHMARK(BM_BuildSolid4)->ArgName("face")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StlBytes4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtrudeProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
