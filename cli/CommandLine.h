// The headless commands of the program (render, --help, --version). The designer starts only when
// no command is given.
#pragma once

#include <optional>

// Runs the command named on the command line and returns its exit status: 0 success, 2 bad
// arguments (a reason and the usage line on stderr), 1 any other failure (one line on stderr).
// Returns nullopt when the arguments name no command, so that the caller starts the designer.
std::optional<int> RunCommandLine(int argc, char** argv);
