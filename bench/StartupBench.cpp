// How long the designer takes from process start to its first painted preview, with the scripts'
// data cache warm and cold, and how fast the library tree takes the scripts' ~7000 inserts.
#include "browse/DictTree.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
// Starts the designer on the offscreen platform with the given cache folder and returns the seconds
// until it reports its first painted preview; the process is then left to close by itself.
double SecondsToFirstPaint(const QString& CacheHome, const QString& RuntimeDir) {
    // The child's environment is a copy of this process's, less the three variables set anew
    // below. Leaving the old entries in would give duplicates, and which one wins is not defined.
    std::vector<std::string> Env;
    for (char** E = environ; *E; ++E) {
        const std::string Entry = *E;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (Entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || Entry.rfind("XDG_CACHE_HOME=", 0) == 0 ||
            Entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            continue;
        Env.push_back(Entry);
    }
    Env.push_back("QT_QPA_PLATFORM=offscreen");
    Env.push_back("GLYPHORA_NO_DIALOGS=1");
    Env.push_back("GLYPHORA_EXIT_AFTER_FIRST_PAINT=1");
    Env.push_back("XDG_CACHE_HOME=" + CacheHome.toStdString());
    Env.push_back("XDG_RUNTIME_DIR=" + RuntimeDir.toStdString());
    // EnvP points into the strings of Env, so Env must not grow or change from here until the
    // spawn. The list ends with a null pointer, as posix_spawn expects.
    std::vector<char*> EnvP;
    for (std::string& E : Env)
        EnvP.push_back(E.data());
    EnvP.push_back(nullptr);

    int Pipe[2];
    if (pipe(Pipe) != 0) return -1;
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // The child's standard output becomes the pipe's write end, which is how its first-paint
    // report gets here; its error output is discarded.
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string Exe = GLYPHORA_EXE;
    char* Argv[] = {Exe.data(), nullptr};
    // The clock starts just before the spawn, so creating the process counts towards the result.
    const auto Start = std::chrono::steady_clock::now();
    pid_t Child = 0;
    const int Spawned = posix_spawn(&Child, Exe.c_str(), &Actions, nullptr, Argv, EnvP.data());
    posix_spawn_file_actions_destroy(&Actions);
    // The parent must give up its own write end: while it is open, read would never see end of
    // file, and a child that exits without reporting would block the loop below for good.
    close(Pipe[1]);
    if (Spawned != 0) {
        close(Pipe[0]);
        return -1;
    }
    std::string Output;
    // Stays -1 if the output ends without the marker; callers take a negative result as failure.
    double Seconds = -1;
    char Buffer[256];
    for (ssize_t Got; (Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0;) {
        // The search runs over all output so far, because one read may end inside the marker, for
        // example after "first-".
        Output.append(Buffer, static_cast<std::size_t>(Got));
        if (Output.find("first-paint") != std::string::npos) {
            Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
            break;
        }
    }
    close(Pipe[0]);
    int Status = 0;
    // Waits for the child to end, so that runs do not overlap and no zombie remains. Seconds is
    // already taken, so the closing time is not counted.
    waitpid(Child, &Status, 0);
    return Seconds;
}

void StartToFirstPaintWarm(benchmark::State& State) {
    // Both folders last for the whole benchmark, so each timed start finds the cache left by the
    // untimed one.
    QTemporaryDir Cache, Runtime;
    SecondsToFirstPaint(Cache.path(), Runtime.path()); // builds the cache once
    double Total = 0;
    for (auto _ : State) {
        const double Seconds = SecondsToFirstPaint(Cache.path(), Runtime.path());
        if (Seconds < 0) {
            State.SkipWithError("the designer did not paint");
            return;
        }
        // With UseManualTime this value is the iteration's time; the child's shutdown after the
        // first paint is left out.
        State.SetIterationTime(Seconds);
        Total += Seconds;
    }
    State.counters["seconds"] = Total / static_cast<double>(State.iterations());
}

void StartToFirstPaintCold(benchmark::State& State) {
    double Total = 0;
    for (auto _ : State) {
        // Declared inside the loop, so both folders are deleted after each start and nothing
        // carries over.
        QTemporaryDir Cache, Runtime; // a new, empty cache each time
        const double Seconds = SecondsToFirstPaint(Cache.path(), Runtime.path());
        if (Seconds < 0) {
            State.SkipWithError("the designer did not paint");
            return;
        }
        State.SetIterationTime(Seconds);
        Total += Seconds;
    }
    State.counters["seconds"] = Total / static_cast<double>(State.iterations());
}

// The scripts' pattern: one book per radical holding its characters, ~7000 nodes in all.
void BuildLibrary(TDictTreeModel& Model, int Nodes) {
    const TDictNodeData Book{u"一 (radical 1, 1 stroke)", u"一", u"yi1", u"one", 1};
    const TDictNodeData Leaf{u"丁", u"丁", u"ding1", u"fourth of the ten heavenly stems", 1};
    int Made = 0;
    while (Made < Nodes) {
        Model.AddNode(Book);
        Model.AddSubNode(Leaf);
        Made += 2;
        for (int i = 0; i < 30 && Made < Nodes; ++i, ++Made)
            Model.AddNode(Leaf);
        // Back to the books' level, so that the next round's book does not land among the leaves.
        Model.NodeMoveUp();
    }
}

void TreeInsert(benchmark::State& State) {
    const int Nodes = static_cast<int>(State.range(0));
    const bool WithView = State.range(1) != 0;
    for (auto _ : State) {
        TDictTreeModel Model;
        // Declared after Model, so the view is destroyed before the model it points to.
        std::unique_ptr<TDictTreeView> View;
        if (WithView) {
            View = std::make_unique<TDictTreeView>(&Model);
            View->resize(195, 440);
            // Shown before the inserts, so the model is filled with a live view attached.
            View->show();
        }
        BuildLibrary(Model, Nodes);
        if (View) QCoreApplication::processEvents(); // the view's layout after the batch
        benchmark::DoNotOptimize(Model.RootCount());
    }
    State.SetItemsProcessed(State.iterations() * Nodes);
}
} // namespace

BENCHMARK(StartToFirstPaintWarm)
    ->Name("Startup/warm_cache")
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(5);
BENCHMARK(StartToFirstPaintCold)
    ->Name("Startup/cold_cache")
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
// The two 7000-node cases differ only in the view, which gives its cost; 20000 shows how that
// grows.
BENCHMARK(TreeInsert)
    ->ArgNames({"nodes", "view"})
    ->Args({7000, 0})
    ->Args({7000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // TreeInsert's view is a widget and needs this application; the designer processes started
    // above have their own.
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
