// render with --cut: the render command given the writer of the cutting outlines, which needs the
// glyph tessellator; the launcher sends such command lines to a module that has it.
#include "cli/Commands.h"

#include "export/CutExport.h"

int RunRenderCutCommand(const std::vector<std::string>& Args) {
    TRenderHooks Hooks;
    Hooks.WriteCut = SaveCutSvg;
    return RunRenderCommandWith(Args, Hooks);
}
