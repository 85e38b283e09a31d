// Where the program's own files are, found from the running program file alone, so that the build
// folder, an installed tree and an installed tree moved elsewhere all work without configuration:
//
//   build folder    bin/glyphora  bin/modules/         bin/{gui.co, Libs/, data/, help/, ...}
//   installed       bin/glyphora  lib/glyphora/modules/  share/glyphora/{gui.co, Libs/, data/, ...}
//
// No toolkit, no allocation beyond strings: the launcher uses it before anything is loaded.
#pragma once

#include <string>

// The folder of the running program file (/proc/self/exe); "." when the system cannot tell.
std::string ProgramFileFolder();

// The folder that holds the scripts, their libraries, the character data, the manual and the font
// aliases: the program's own folder when Libs/ is there (the build folder), else
// ../share/glyphora beside it when that exists (an installed tree), else the program's own folder.
std::string ProgramDataFolder();

// The folder of the command modules: modules/ beside the program (the build folder), else
// ../lib/glyphora/modules (an installed tree).
std::string ProgramModuleFolder();

// The same rules for a given program folder (tests, and the functions above).
std::string DataFolderBeside(const std::string& ExeFolder);
std::string ModuleFolderBeside(const std::string& ExeFolder);
