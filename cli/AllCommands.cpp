// The table of every command this build has: what the designer's module answers, and what tests
// that run commands in-process use.
#include "cli/CommandLine.h"
#include "cli/Commands.h"

std::span<const TCommand> AllCommands() {
    static const TCommand Commands[] = {
        {"render", RunRenderDocCommand, PrintRenderHelp},
        {"eps-3d", RunEps3dCommand},
        {"eps-outline", RunEpsOutlineCommand},
        {"translate", RunTranslateCommand},
        {"pinyin", RunPinyinCommand},
    };
    return Commands;
}

std::optional<int> RunCommandLine(int argc, char** argv) {
    return RunCommandLine(argc, argv, AllCommands());
}
