// glyphora-scramble SRC.py DST.co: the build's step that turns a plain script into the scrambled file
// the program loads, with the program's own compiled-in key. The seed comes from the script's text, so
// two builds of one tree give the same file.
#include "scripting/ScriptLoader.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: glyphora-scramble SRC.py DST.co\n");
        return 2;
    }
    try {
        ScrambleFile(argv[1], argv[2], TScriptSettings(), ContentSeed(ReadScriptLines(argv[1])));
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "glyphora-scramble: %s\n", Error.what());
        return 1;
    }
    return 0;
}
