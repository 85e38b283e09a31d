// Presets: a named look (effects, colours, font style) kept as a small JSON file, one file a look:
//
//   {"format": "glyphora-preset", "version": 1, "name": "Gold gradient", "name_zh": "金色渐变",
//    "properties": {"Effect.FontEffect.Gradual.Enabled": true, "Font.Color": "#B8860B", ...}}
//
// The property paths and values are those of `glyphora render --set` (the label's property table);
// a value may be a JSON string, number or boolean, or a list of names for a set ("Font.Style"). A
// picture value is a file name, relative to the preset's own folder, or a data: URI with the picture
// file inside (what "Save Look As Preset" writes, so that one file carries the whole look); which
// values are pictures the property table knows, so the applier resolves them against Folder.
//
// The built-in presets live in the program's data folder (presets/), the user's own under
// $XDG_DATA_HOME/glyphora/presets. This module reads, writes and finds them; it knows neither the
// label nor the toolkit (see render/AACtrls/PresetLook.h for applying one).
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class EPresetError : public EGlyphora {
public:
    using EGlyphora::EGlyphora;
};

struct TPreset {
    std::string Name;   // the name on the command line and in the gallery
    std::string NameZh; // the gallery's name in a Chinese interface (empty: Name)
    std::string File;   // where it was read from
    std::string Folder; // its folder: relative picture names start there
    bool BuiltIn = false;
    // (path, value as --set takes it), in file order.
    std::vector<std::pair<std::string, std::string>> Properties;
};

constexpr int PresetFormatVersion = 1;

// Reads a preset's JSON text. EPresetError says what is wrong (bad JSON with line and column, another
// format or version, a missing name, a value of no usable type).
TPreset ParsePreset(std::string_view Text, const std::string& Folder);
// Reads the file (at most 64 MiB); EPresetError names the fault, EFileError an unreadable file.
TPreset ReadPresetFile(const std::string& FileName);
// The preset as the JSON text ParsePreset reads, one property a line.
std::string PresetToJson(const TPreset& Preset);

// The *.json files of Folder in name order (none when it does not exist).
std::vector<std::string> PresetFilesIn(const std::string& Folder);
// The built-in presets: presets/ in the program's data folder.
std::string BuiltInPresetFolder();
// $XDG_DATA_HOME/glyphora/presets, with ~/.local/share when XDG_DATA_HOME is unset or not absolute.
std::string UserPresetFolder();
// A file name for a preset's name: letters (any script), digits, '-' and '_' kept, every other run of
// characters made one '-', at most 80 bytes, never empty or hidden; ".json" added.
std::string PresetFileName(std::string_view Name);

// Names compare without regard to ASCII case.
bool SamePresetName(std::string_view A, std::string_view B);

// data: URIs (RFC 2397, base64 only) for the pictures a preset carries.
std::string PictureDataUri(const std::vector<std::uint8_t>& Data);
bool IsDataUri(std::string_view Value);
// EPresetError when the URI is not base64 data.
std::vector<std::uint8_t> DecodeDataUri(std::string_view Uri);
