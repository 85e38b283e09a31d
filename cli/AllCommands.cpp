// The table of every command this build has: what the designer's module answers, and what tests
// that run commands in-process use.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "export/CutExport.h"

namespace {
// Every render job: documents and cutting outlines included.
int RunAnyRenderCommand(const std::vector<std::string>& Args) {
    TRenderHooks Hooks = DocumentRenderHooks();
    Hooks.WriteCut = SaveCutSvg;
    return RunRenderCommandWith(Args, Hooks);
}
int RunAnyBatchCommand(const std::vector<std::string>& Args) {
    return RunBatchCommand(Args, [](const TRenderOptions& Job) { RunRenderJob(Job, DocumentRenderHooks()); });
}
} // namespace

std::span<const TCommand> AllCommands() {
    static const TCommand Commands[] = {
        {"render", RunAnyRenderCommand, PrintRenderHelp},
        {"batch", RunAnyBatchCommand},
        {"eps-3d", RunEps3dCommand},
        {"eps-outline", RunEpsOutlineCommand},
        {"extrude", RunExtrudeCommand},
        {"translate", RunTranslateCommand},
        {"pinyin", RunPinyinCommand},
    };
    return Commands;
}

std::optional<int> RunCommandLine(int argc, char** argv) {
    return RunCommandLine(argc, argv, AllCommands());
}
