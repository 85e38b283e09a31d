// The entry every loadable module of the program exports. The glyphora executable is a launcher
// that links no toolkit: it picks the module that carries the command named on the command line
// (see cli/main.cpp), loads it from the program folder's modules/ directory and calls this entry
// with the whole command line. A module answers the commands of its own table; the designer's
// module carries all of them and starts the designer when no command is named.
#pragma once

#define GLYPHORA_MODULE_ENTRY_NAME "GlyphoraModuleMain"
#define GLYPHORA_MODULE_ENTRY extern "C" __attribute__((visibility("default"))) int GlyphoraModuleMain

// Returns the exit status. The launcher ends the process right after a command (its output is
// already safely on disk), without the teardown the system does anyway.
using TModuleEntry = int (*)(int argc, char** argv);
