// The designer's module: the main window with the interpreter, and every command besides, so that a
// command whose own module is missing still runs here.
#include "cli/CommandLine.h"
#include "cli/ModuleEntry.h"

#include <cstdio>

#ifdef GLYPHORA_HAVE_APP
#include "app/Designer.h"
#endif

GLYPHORA_MODULE_ENTRY(int argc, char** argv) {
    if (const auto Status = RunCommandLine(argc, argv)) return *Status;
#ifdef GLYPHORA_HAVE_APP
    return RunDesigner(argc, argv);
#else
    std::fputs("glyphora: the designer is not part of this build; see glyphora --help\n", stderr);
    return 1;
#endif
}
