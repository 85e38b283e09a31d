// Program entry: a headless command when one is named, the designer otherwise.
#include "cli/CommandLine.h"

#include <cstdio>

#ifdef GLYPHORA_HAVE_APP
#include "app/Designer.h"
#endif

int main(int argc, char** argv) {
    if (const auto Status = RunCommandLine(argc, argv)) return *Status;
#ifdef GLYPHORA_HAVE_APP
    return RunDesigner(argc, argv);
#else
    std::fputs("glyphora: the designer is not part of this build; see glyphora --help\n", stderr);
    return 1;
#endif
}
