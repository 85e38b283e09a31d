// Runs the built program as a real process, as on a build server: no display, no platform chosen,
// its standard output and error captured. Shared by the command-line tests.
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

struct TRun {
    int Status = -1;
    std::string Out, Err;
};

// An empty folder of the running test's own, named by Prefix, the test and the process; made afresh.
inline std::filesystem::path FreshTestFolder(const std::string& Prefix) {
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() /
                                      (Prefix + "-" + (Info ? Info->name() : "") + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    return Dir;
}

inline std::string Slurp(const std::filesystem::path& P) {
    std::ifstream In(P, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// Args follow the program name; Env adds variables; Scratch names two files (".stdout", ".stderr")
// that hold the output while the process runs and are removed afterwards.
inline TRun RunProgramAt(const std::string& Exe, const std::vector<std::string>& Args,
                         const std::vector<std::pair<std::string, std::string>>& Env,
                         const std::filesystem::path& Scratch) {
    const std::filesystem::path Out = Scratch.string() + ".stdout", Err = Scratch.string() + ".stderr";
    const pid_t Pid = fork();
    if (Pid == 0) {
        const int O = open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int E = open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(O, 1);
        dup2(E, 2);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        for (const auto& [Name, Value] : Env)
            setenv(Name.c_str(), Value.c_str(), 1);
        std::vector<char*> Argv{const_cast<char*>(Exe.c_str())};
        for (const auto& A : Args)
            Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        execv(Exe.c_str(), Argv.data());
        _exit(127);
    }
    int WStatus = 0;
    waitpid(Pid, &WStatus, 0);
    TRun R;
    R.Status = WIFEXITED(WStatus) ? WEXITSTATUS(WStatus) : 128 + WTERMSIG(WStatus);
    R.Out = Slurp(Out);
    R.Err = Slurp(Err);
    std::filesystem::remove(Out);
    std::filesystem::remove(Err);
    return R;
}

inline TRun RunProgram(const std::vector<std::string>& Args,
                       const std::vector<std::pair<std::string, std::string>>& Env,
                       const std::filesystem::path& Scratch) {
    return RunProgramAt(GLYPHORA_EXE, Args, Env, Scratch);
}
