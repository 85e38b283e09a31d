// The render module: the render command and the help, on the effect label alone. It loads no
// interpreter, no GL and no network module.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ModuleEntry.h"

#include <cstdio>
#include <malloc.h>

GLYPHORA_MODULE_ENTRY(int argc, char** argv) {
    // One job, then the process ends: large buffers come from the heap instead of their own
    // mappings, and what a stage frees stays there for the next stage to reuse, so that its pages
    // are not faulted in afresh (each first touch of a page costs microseconds here).
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    static const TCommand Commands[] = {{"render", RunRenderCommand, PrintRenderHelp}};
    if (const auto Status = RunCommandLine(argc, argv, Commands)) return *Status;
    // The launcher sends the designer's command lines elsewhere; an option it did not recognise
    // ends up here.
    std::fprintf(stderr, "glyphora: '%s' is no command of this module\n", argc > 1 ? argv[1] : "");
    return 2;
}
