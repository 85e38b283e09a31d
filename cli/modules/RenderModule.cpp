// The render module: the render command and the help, on the effect label alone. It loads no
// interpreter, no GL and no network module.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ModuleEntry.h"

#include <cstdio>

GLYPHORA_MODULE_ENTRY(int argc, char** argv) {
    static const TCommand Commands[] = {{"render", RunRenderCommand, PrintRenderHelp}};
    if (const auto Status = RunCommandLine(argc, argv, Commands)) return *Status;
    // The launcher sends the designer's command lines elsewhere; an option it did not recognise
    // ends up here.
    std::fprintf(stderr, "glyphora: '%s' is no command of this module\n", argc > 1 ? argv[1] : "");
    return 2;
}
