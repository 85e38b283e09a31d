// The docs module: the commands that read the application scripts' data (translate, pinyin, and
// render of a saved design). It loads the interpreter and the effect label, but no GL and no network module.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ModuleEntry.h"

#include <cstdio>

GLYPHORA_MODULE_ENTRY(int argc, char** argv) {
    static const TCommand Commands[] = {{"render", RunRenderDocCommand, PrintRenderHelp},
                                        {"translate", RunTranslateCommand},
                                        {"pinyin", RunPinyinCommand}};
    if (const auto Status = RunCommandLine(argc, argv, Commands)) return *Status;
    std::fprintf(stderr, "glyphora: '%s' is no command of this module\n", argc > 1 ? argv[1] : "");
    return 2;
}
