// The application scripts on disk: the scrambler (hex text with a seed byte and a repeating key) and
// the loader that keeps the scrambled ".co" copy of each script up to date. No Qt, no interpreter.
#pragma once

#include "platform/Types.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A script file that is missing, unreadable or damaged; the message names the file.
class EScriptFileError : public EFileError {
public:
    using EFileError::EFileError;
};

// Keys of the scrambled script files. Files scrambled with one key unscramble only with the same key,
// so the build tool and the program share these compiled-in defaults.
struct TScriptSettings {
    std::string ScriptKey = "gly7ph0ra";  // 9 characters, lower-case letters and digits
    std::string FallbackKey = "Hanziyun"; // 8 letters, used in place of an empty key
};

// Scrambles Text (bytes) with Key: two upper-case hex digits of a random seed, then two per byte.
std::string ScrambleText(std::string_view Text, std::string_view Key,
                         const TScriptSettings& Settings = TScriptSettings());

// ScrambleText with a given seed byte (0 to 255).
std::string ScrambleTextSeeded(std::string_view Text, std::string_view Key, unsigned Seed,
                               const TScriptSettings& Settings = TScriptSettings());
// A seed byte that depends on Text alone: the build scrambles with it, so that two builds of one tree
// give byte-identical script files.
unsigned ContentSeed(std::string_view Text);

// Reverses ScrambleText; hex digits in either case. Throws EScriptFileError when a pair that is read
// is not hexadecimal or when the text is too short to hold the seed.
std::string UnscrambleText(std::string_view Hex, std::string_view Key,
                           const TScriptSettings& Settings = TScriptSettings());

// Reads a text file as lines (CR LF, LF or CR) and joins them with CR LF after every line.
std::string ReadScriptLines(const std::filesystem::path& FileName);

// Scrambles the text file Source with Settings.ScriptKey into Target (hex line + CR LF). Target is
// written under a temporary name beside it and renamed, so a failure never leaves half a file.
// With Seed, that seed byte; without, a random one.
void ScrambleFile(const std::filesystem::path& Source, const std::filesystem::path& Target,
                  const TScriptSettings& Settings = TScriptSettings(),
                  std::optional<unsigned> Seed = std::nullopt);

// The plain text of script Name ("gui", "crypto") from Folder (the program's folder, never the
// current directory). With Name.py present it is scrambled into Name.co first; when Name.co cannot be
// written (read-only install) the fresh scrambled text is unscrambled in memory instead. Without
// Name.py, Name.co alone is read. Neither present, unreadable or damaged: EScriptFileError.
std::string LoadScript(const std::string& Name, const std::filesystem::path& Folder,
                       const TScriptSettings& Settings = TScriptSettings());

// The folder of the scripts, found from the running program file (/proc/self/exe): the program's
// own folder in the build, share/glyphora in an installed tree. No trailing separator.
std::filesystem::path ProgramFolder();
