// Reading and writing preset files, and where they are.
#include "render/Presets/Preset.h"

#include "platform/AtomicFile.h"
#include "platform/InputFile.h"
#include "platform/Json.h"
#include "platform/ProgramFolders.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace {
// Turns preset files into TPreset values and back, finds the folders that hold them, and packs
// pictures into text. Reading goes from ReadPresetFile through ParsePreset, which checks the whole
// document and flattens each property to a string with ValueText; PresetToJson writes those
// strings out again. PresetFilesIn lists what a folder offers, and PresetFileName makes names that
// it will list. PictureDataUri and DecodeDataUri are a matching pair that lets a property value
// carry a picture's bytes. Content that breaks the format is reported as EPresetError.
constexpr std::string_view Format = "glyphora-preset";

// Flattens a JSON value to the one text form properties have: true becomes "1", and ["fsBold",
// "fsItalic"] becomes "fsBold,fsItalic". An empty list gives an empty string; null and objects are
// refused. Path only serves the error text.
std::string ValueText(const std::string& Path, const TJsonValue& V) {
    switch (V.Kind()) {
    case TJsonValue::TKind::jkString:
        return V.String();
    case TJsonValue::TKind::jkNumber:
        return V.NumberText();
    case TJsonValue::TKind::jkBool:
        return V.Bool() ? "1" : "0";
    case TJsonValue::TKind::jkArray: {
        std::string R;
        for (const TJsonValue& Item : V.Items()) {
            if (!Item.IsString()) throw EPresetError(Path + ": a list holds only names (\"fsBold\")");
            R += (R.empty() ? "" : ",") + Item.String();
        }
        return R;
    }
    default:
        throw EPresetError(Path + ": a string, number, boolean or list of names is expected");
    }
}

bool IsFolder(const std::string& Path) {
    struct stat Info {};
    // stat follows symbolic links, so a link to a folder counts as one; a failed call, as for a
    // missing path, gives false.
    return ::stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}
} // namespace

TPreset ParsePreset(std::string_view Text, const std::string& Folder) {
    TJsonValue Root;
    try {
        Root = ParseJson(Text);
    } catch (const EJsonError& E) {
        // Callers need to handle only EPresetError for bad content, whether the JSON or the preset
        // in it is at fault.
        throw EPresetError(std::string("not valid JSON: ") + E.what());
    }
    if (!Root.IsObject()) throw EPresetError("a preset is a JSON object");
    const TJsonValue* F = Root.Find("format");
    if (!F || !F->IsString() || F->String() != Format) throw EPresetError("\"format\" is not \"glyphora-preset\"");
    const TJsonValue* V = Root.Find("version");
    if (!V || V->Kind() != TJsonValue::TKind::jkNumber)
        throw EPresetError("\"version\" is missing");
    // The version is checked before the other members, so a preset of another version is reported
    // as such and not as one with unknown members.
    if (V->NumberText() != std::to_string(PresetFormatVersion))
        throw EPresetError("version " + V->NumberText() + " is not known (this program reads version " +
                           std::to_string(PresetFormatVersion) + ")");
    TPreset P;
    P.Folder = Folder;
    const TJsonValue* Name = Root.Find("name");
    // A name of nothing but spaces and tabs counts as empty.
    if (!Name || !Name->IsString() || Name->String().find_first_not_of(" \t") == std::string::npos)
        throw EPresetError("\"name\" is missing or empty");
    P.Name = Name->String();
    if (P.Name.find_first_of("\n\r\t") != std::string::npos) throw EPresetError("\"name\" is one line");
    if (const TJsonValue* Zh = Root.Find("name_zh")) {
        if (!Zh->IsString()) throw EPresetError("\"name_zh\" is not a string");
        P.NameZh = Zh->String();
    }
    // Refusing unknown members brings a misspelt "name_zh" to light instead of silently losing it.
    // A new top-level member must be added to this list as well as read above.
    for (const auto& [Key, Member] : Root.Members())
        if (Key != "format" && Key != "version" && Key != "name" && Key != "name_zh" && Key != "properties")
            throw EPresetError("unknown member \"" + Key + "\"");
    const TJsonValue* Props = Root.Find("properties");
    if (!Props || !Props->IsObject()) throw EPresetError("\"properties\" is missing or not an object");
    for (const auto& [Path, Value] : Props->Members())
        P.Properties.emplace_back(Path, ValueText(Path, Value));
    return P;
}

TPreset ReadPresetFile(const std::string& FileName) {
    // The limit passed is 64 MiB (64 * 2^20 bytes).
    const std::string Text = ReadRegularFileText(FileName, std::uint64_t(64) << 20, "preset");
    TPreset P = ParsePreset(Text, FolderOf(FileName));
    // ParsePreset sees only the text and the folder, so the file's own name is filled in
    // afterwards.
    P.File = FileName;
    return P;
}

// Every property value is written as a JSON string, even one read as a number or boolean.
// ValueText returns strings unchanged, so reading the result gives the same values. Folder and
// File are not written.
std::string PresetToJson(const TPreset& Preset) {
    std::string J = "{\n  \"format\": \"glyphora-preset\",\n  \"version\": " + std::to_string(PresetFormatVersion) +
                    ",\n  \"name\": " + JsonQuote(Preset.Name) + ",\n";
    if (!Preset.NameZh.empty()) J += "  \"name_zh\": " + JsonQuote(Preset.NameZh) + ",\n";
    J += "  \"properties\": {";
    for (std::size_t I = 0; I < Preset.Properties.size(); ++I)
        J += std::string(I ? "," : "") + "\n    " + JsonQuote(Preset.Properties[I].first) + ": " +
             JsonQuote(Preset.Properties[I].second);
    return J + "\n  }\n}\n";
}

std::vector<std::string> PresetFilesIn(const std::string& Folder) {
    std::vector<std::string> Files;
    DIR* D = ::opendir(Folder.c_str());
    // A folder that cannot be opened, such as a user folder not yet created, simply has no
    // presets.
    if (!D) return Files;
    while (const dirent* E = ::readdir(D)) {
        const std::string Name = E->d_name;
        // The length test comes first: it keeps size() - 5 from wrapping below zero and demands a
        // stem before ".json". The extension must be in lower case, and hidden files are passed
        // over.
        if (Name.size() > 5 && Name[0] != '.' && Name.compare(Name.size() - 5, 5, ".json") == 0)
            Files.push_back(Folder + "/" + Name);
    }
    ::closedir(D);
    // readdir promises no order; sorting by bytes makes the list repeatable.
    std::sort(Files.begin(), Files.end());
    return Files;
}

std::string BuiltInPresetFolder() {
    const std::string Beside = ProgramDataFolder() + "/presets";
#ifdef GLYPHORA_PRESETS_SOURCE
    // Tests and benchmarks run from folders of their own; they read the presets of the source tree.
    if (!IsFolder(Beside)) return GLYPHORA_PRESETS_SOURCE;
#endif
    return Beside;
}

std::string UserPresetFolder() {
    const char* Data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory specification asks.
    if (Data && Data[0] == '/') return std::string(Data) + "/glyphora/presets";
    const char* Home = std::getenv("HOME");
    // With HOME unset or empty the path starts at the current folder.
    return std::string(Home && *Home ? Home : ".") + "/.local/share/glyphora/presets";
}

// Builds a file name from a preset's name: each run of other characters becomes one '-', and none
// is put at the start or end, so "  Neon  Glow!" gives "Neon-Glow.json". Dots and slashes are
// never kept, so the result is neither hidden nor a path. Different names can meet in one file: "A
// B" and "A-B" both give "A-B.json".
std::string PresetFileName(std::string_view Name) {
    std::string R;
    bool Gap = false;
    for (std::size_t I = 0; I < Name.size();) {
        const unsigned char C = static_cast<unsigned char>(Name[I]);
        std::size_t Length = 1;
        bool Keep = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' ||
                    C == '-';
        // Bytes 0xC2 to 0xF4 can lead a sequence, and the lead byte tells its length: 0xE4
        // announces three bytes. The sequence must fit in the name and its other bytes must have
        // the form 10xxxxxx.
        if (C >= 0xC2 && C <= 0xF4) { // a whole UTF-8 sequence: letters of other scripts stay
            Length = C >= 0xF0 ? 4 : C >= 0xE0 ? 3 : 2;
            Keep = I + Length <= Name.size();
            for (std::size_t K = 1; Keep && K < Length; ++K)
                Keep = (static_cast<unsigned char>(Name[I + K]) & 0xC0) == 0x80;
            // After a broken sequence only the lead byte is passed over, so that valid characters
            // right behind it are still seen.
            if (!Keep) Length = 1;
        }
        if (Keep) {
            if (R.size() + Length > 80) break;
            // The '-' is written only when another kept character follows, which is why a gap at
            // the end leaves no trace.
            if (Gap && !R.empty()) R += '-';
            Gap = false;
            R.append(Name.substr(I, Length));
        } else {
            Gap = true;
        }
        I += Length;
    }
    if (R.size() > 80) R.resize(80);
    // A name such as "!!!" keeps nothing and would otherwise give a bare ".json", which
    // PresetFilesIn skips.
    if (R.empty()) R = "preset";
    return R + ".json";
}

// Only ASCII letters are folded: "Neon" matches "NEON", but accented letters must agree byte for
// byte. Folding never changes the length, so the sizes can be compared first.
bool SamePresetName(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (std::size_t I = 0; I < A.size(); ++I) {
        char X = A[I], Y = B[I];
        if (X >= 'A' && X <= 'Z') X = char(X - 'A' + 'a');
        if (Y >= 'A' && Y <= 'Z') Y = char(Y - 'A' + 'a');
        if (X != Y) return false;
    }
    return true;
}

namespace {
// The position of a character is its 6-bit value; the arithmetic in DecodeDataUri relies on this
// same order.
constexpr char Base64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view DataPrefix = "data:";
} // namespace

std::string PictureDataUri(const std::vector<std::uint8_t>& Data) {
    std::string R = "data:application/octet-stream;base64,";
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    R.reserve(R.size() + (Data.size() + 2) / 3 * 4);
    std::size_t I = 0;
    for (; I + 3 <= Data.size(); I += 3) {
        const std::uint32_t V = (std::uint32_t(Data[I]) << 16) | (std::uint32_t(Data[I + 1]) << 8) | Data[I + 2];
        R += Base64Chars[(V >> 18) & 63];
        R += Base64Chars[(V >> 12) & 63];
        R += Base64Chars[(V >> 6) & 63];
        R += Base64Chars[V & 63];
    }
    // One or two bytes are left over. The missing ones count as zero bits and '=' fills the group:
    // the single byte 77 gives "TQ==", the bytes 77 and 97 give "TWE=".
    if (I < Data.size()) {
        std::uint32_t V = std::uint32_t(Data[I]) << 16;
        if (I + 1 < Data.size()) V |= std::uint32_t(Data[I + 1]) << 8;
        R += Base64Chars[(V >> 18) & 63];
        R += Base64Chars[(V >> 12) & 63];
        R += I + 1 < Data.size() ? Base64Chars[(V >> 6) & 63] : '=';
        R += '=';
    }
    return R;
}

bool IsDataUri(std::string_view Value) {
    // substr stops at the end of Value, so a shorter text just compares unequal.
    return Value.substr(0, DataPrefix.size()) == DataPrefix;
}

std::vector<std::uint8_t> DecodeDataUri(std::string_view Uri) {
    const auto Comma = Uri.find(',');
    // Comma < 7 must be tested before the substr, since Comma - 7 would wrap around. Whatever
    // media type stands before ";base64" is accepted and ignored.
    if (!IsDataUri(Uri) || Comma == std::string_view::npos || Comma < 7 ||
        Uri.substr(Comma - 7, 7) != ";base64")
        throw EPresetError("a picture's data: URI is not base64");
    std::vector<std::uint8_t> Out;
    Out.reserve((Uri.size() - Comma) / 4 * 3);
    std::uint32_t Acc = 0;
    int Bits = 0, Pad = 0;
    for (std::size_t I = Comma + 1; I < Uri.size(); ++I) {
        const char C = Uri[I];
        int V;
        if (C >= 'A' && C <= 'Z')
            V = C - 'A';
        else if (C >= 'a' && C <= 'z')
            V = C - 'a' + 26;
        else if (C >= '0' && C <= '9')
            V = C - '0' + 52;
        else if (C == '+')
            V = 62;
        else if (C == '/')
            V = 63;
        else if (C == '=' && Pad < 2) {
            ++Pad;
            continue;
        } else
            throw EPresetError("a picture's data: URI is not base64");
        // Once a '=' has been seen, only a second one may follow; further data is refused.
        if (Pad) throw EPresetError("a picture's data: URI is not base64");
        // Acc is never cleared: only its low Bits bits are still due, and older ones drop out in
        // the shift or the cast to a byte. For "TQ==", T is 19 and Q is 16, so Acc is 19 * 64 + 16
        // = 1232 with 12 bits; 1232 >> 4 is 77, and the four bits left are dropped.
        Acc = (Acc << 6) | std::uint32_t(V);
        Bits += 6;
        if (Bits >= 8) {
            Bits -= 8;
            Out.push_back(std::uint8_t(Acc >> Bits));
        }
    }
    return Out;
}
