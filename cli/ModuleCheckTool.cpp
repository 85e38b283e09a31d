// Build step: writes MODULE.check, the line the launcher compares before loading MODULE.
#include "cli/ModuleCheck.h"

#include <cstdio>

// Exits with 2 for a wrong command line and 1 when the module cannot be read or the line cannot be
// written, so a build can stop on either.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    std::string Line, Error;
    if (!ModuleCheckLine(argv[1], Line, Error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], Error.c_str());
        return 1;
    }
    const std::string Out = std::string(argv[1]) + ".check";
    std::FILE* F = std::fopen(Out.c_str(), "w");
    // The output is buffered, so a full disk may show only when fclose flushes it.
    if (!F || std::fprintf(F, "%s\n", Line.c_str()) < 0 || std::fclose(F) != 0) {
        std::fprintf(stderr, "cannot write %s\n", Out.c_str());
        return 1;
    }
    return 0;
}
