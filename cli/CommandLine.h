// The headless commands of the program and the one-line error contract. The designer starts only
// when no command is given.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

// One command: its name on the command line, its entry, and an optional printer of extra help lines
// (the render command lists its property paths).
struct TCommand {
    const char* Name;
    int (*Run)(const std::vector<std::string>& Args);
    void (*MoreHelp)() = nullptr;
};

// Runs the command named on the command line, if Commands has it, and returns its exit status: 0
// success, 2 bad arguments (a reason and the usage line on stderr), 1 any other failure (one line on
// stderr). --help and --version are answered here. Returns nullopt when the arguments name no
// command (nothing, or a toolkit option such as -platform), so that the caller starts the designer.
std::optional<int> RunCommandLine(int argc, char** argv, std::span<const TCommand> Commands);

// Every command this build has (render, eps-3d, ...), for the designer's module and for tests.
std::span<const TCommand> AllCommands();
std::optional<int> RunCommandLine(int argc, char** argv);
