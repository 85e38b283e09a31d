// The solid module: extrude, on the font layer and the GLU tessellator alone (no toolkit, no GL
// context).
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ModuleEntry.h"

#include <cstdio>

GLYPHORA_MODULE_ENTRY(int argc, char** argv) {
    static const TCommand Commands[] = {{"extrude", RunExtrudeCommand}};
    if (const auto Status = RunCommandLine(argc, argv, Commands)) return *Status;
    std::fprintf(stderr, "glyphora: '%s' is no command of this module\n", argc > 1 ? argv[1] : "");
    return 2;
}
