// "glyphora FILE.sym" while a designer runs: from the start of the second process to the running
// designer's note that the document is shown (the design loaded, the window titled after it). The
// second process only hands the name over; the time is the whole hand-over plus the opening.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
struct TDesigner {
    pid_t Pid = 0;
    int Errors = -1; // the designer's output, where it notes its first paint and what it opened
    std::string Seen;
};

std::vector<std::string> Environment(const QString& Runtime, const QString& Home) {
    std::vector<std::string> Env;
    for (char** E = environ; *E; ++E) {
        const std::string Entry = *E;
        for (const char* Drop : {"QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR=", "XDG_STATE_HOME=", "XDG_CONFIG_HOME=",
                                 "QT_LOGGING_RULES=", "GLYPHORA_"})
            if (Entry.rfind(Drop, 0) == 0) goto Skip;
        Env.push_back(Entry);
    Skip:;
    }
    Env.push_back("QT_QPA_PLATFORM=offscreen");
    Env.push_back("GLYPHORA_NO_DIALOGS=1");
    Env.push_back("QT_LOGGING_RULES=glyphora.app.info=true");
    Env.push_back("XDG_RUNTIME_DIR=" + Runtime.toStdString());
    Env.push_back("XDG_STATE_HOME=" + Home.toStdString() + "/state");
    Env.push_back("XDG_CONFIG_HOME=" + Home.toStdString() + "/config");
    return Env;
}

pid_t Spawn(const std::vector<std::string>& Args, std::vector<std::string> Env, int* ErrorPipe) {
    std::vector<char*> Argv, EnvP;
    std::vector<std::string> A = Args;
    for (std::string& S : A)
        Argv.push_back(S.data());
    Argv.push_back(nullptr);
    for (std::string& E : Env)
        EnvP.push_back(E.data());
    EnvP.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    int Pipe[2] = {-1, -1};
    if (ErrorPipe && pipe(Pipe) == 0) {
        // Both streams: the first paint is noted on stdout, the opened documents on stderr.
        posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    } else {
        posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t Pid = 0;
    if (posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), EnvP.data()) != 0) Pid = 0;
    posix_spawn_file_actions_destroy(&Actions);
    if (Pipe[1] >= 0) close(Pipe[1]);
    if (ErrorPipe) *ErrorPipe = Pipe[0];
    return Pid;
}

// Reads the designer's stderr until Text shows up after what was seen so far; false on timeout.
bool WaitFor(TDesigner& D, const std::string& Text, int TimeoutMs) {
    const std::size_t From = D.Seen.size();
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (D.Seen.find(Text, From) == std::string::npos) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Until - std::chrono::steady_clock::now());
        if (Left.count() <= 0) return false;
        pollfd P{D.Errors, POLLIN, 0};
        if (poll(&P, 1, int(Left.count())) <= 0) return false;
        char Buffer[4096];
        const ssize_t Got = read(D.Errors, Buffer, sizeof Buffer);
        if (Got <= 0) return false;
        D.Seen.append(Buffer, std::size_t(Got));
    }
    return true;
}

void HandOverToRunningDesigner(benchmark::State& State) {
    QTemporaryDir Runtime, Home, Docs;
    const std::vector<std::string> Env = Environment(Runtime.path(), Home.path());
    const std::string Exe = GLYPHORA_EXE;
    std::vector<std::string> Files;
    for (const char* Text : {"\u798f", "\u9f99"}) {
        Files.push_back(Docs.filePath(QString("%1.sym").arg(Files.size())).toStdString());
        int Status = 0;
        waitpid(Spawn({Exe, "render", Text, "-o", Files.back()}, Env, nullptr), &Status, 0);
    }
    TDesigner D;
    std::vector<std::string> FirstEnv = Env;
    // (It notes its first painted picture, then stays up for far longer than the runs take.)
    FirstEnv.push_back("GLYPHORA_EXIT_AFTER_FIRST_PAINT=1");
    FirstEnv.push_back("GLYPHORA_EXIT_DELAY_MS=900000");
    D.Pid = Spawn({Exe}, FirstEnv, &D.Errors);
    if (!D.Pid || !WaitFor(D, "first-paint", 120000)) {
        State.SkipWithError("the designer did not start");
        if (D.Pid) kill(D.Pid, SIGTERM);
        return;
    }
    std::size_t Next = 0;
    for (auto _ : State) {
        const auto Start = std::chrono::steady_clock::now();
        const pid_t Second = Spawn({Exe, Files[Next++ % Files.size()]}, Env, nullptr);
        const bool Shown = WaitFor(D, "opened from outside", 20000);
        const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        int Status = 0;
        waitpid(Second, &Status, 0);
        if (!Shown) {
            State.SkipWithError("the running designer did not show the document");
            break;
        }
        State.SetIterationTime(Seconds);
    }
    kill(D.Pid, SIGTERM);
    int Status = 0;
    waitpid(D.Pid, &Status, 0);
    close(D.Errors);
}
} // namespace

BENCHMARK(HandOverToRunningDesigner)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
