// The 3D module: eps-3d, with the offscreen GL context and the scene writer.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ModuleEntry.h"

#include <cstdio>

GLYPHORA_MODULE_ENTRY(int argc, char** argv) {
    static const TCommand Commands[] = {{"eps-3d", RunEps3dCommand}};
    if (const auto Status = RunCommandLine(argc, argv, Commands)) return *Status;
    std::fprintf(stderr, "glyphora: '%s' is no command of this module\n", argc > 1 ? argv[1] : "");
    return 2;
}
