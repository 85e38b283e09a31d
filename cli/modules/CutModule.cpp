// The cutting module: render --cut, the render command with the glyph tessellator. It loads no
// interpreter and no GL context.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ModuleEntry.h"

#include <cstdio>

GLYPHORA_MODULE_ENTRY(int argc, char** argv) {
    static const TCommand Commands[] = {{"render", RunRenderCutCommand, PrintRenderHelp}};
    if (const auto Status = RunCommandLine(argc, argv, Commands)) return *Status;
    std::fprintf(stderr, "glyphora: '%s' is no command of this module\n", argc > 1 ? argv[1] : "");
    return 2;
}
