// The scrambler is a running sum of the text bytes modulo 255, xor-ed with the key repeated from its
// first character; each output byte is the next state, so decoding needs the previous output byte
// only. It hides the scripts from a casual look and nothing more.
#include "scripting/ScriptLoader.h"

#include "platform/AtomicFile.h"
#include "platform/InputFile.h"
#include "platform/ProgramFolders.h"

#include <random>
#include <system_error>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& Out, unsigned Value) {
    Out += HexDigits[(Value >> 4) & 0xF];
    Out += HexDigits[Value & 0xF];
}

int HexValue(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

// The byte of the hex pair starting at Index (0-based).
unsigned HexPair(std::string_view Hex, std::size_t Index) {
    const int High = HexValue(Hex[Index]);
    const int Low = HexValue(Hex[Index + 1]);
    if (High < 0 || Low < 0)
        throw EScriptFileError("'" + std::string(Hex.substr(Index, 2)) +
                               "' is not a valid hexadecimal byte (position " + std::to_string(Index + 1) +
                               ")");
    return static_cast<unsigned>(High * 16 + Low);
}

std::string_view EffectiveKey(std::string_view Key, const TScriptSettings& Settings) {
    return Key.empty() ? std::string_view(Settings.FallbackKey) : Key;
}

unsigned RandomSeedByte() {
    static std::mt19937 Generator{std::random_device{}()};
    return std::uniform_int_distribution<unsigned>(0, 255)(Generator);
}

// A script (plain or scrambled, twice the size) has no reason to come anywhere near this; the cap
// keeps a script name linked to /dev/zero or a huge file from filling memory.
constexpr std::uint64_t MaxScriptFileBytes = std::uint64_t(32) << 20;

std::string ReadWholeFile(const std::filesystem::path& FileName) {
    try {
        return ReadRegularFileText(FileName.string(), MaxScriptFileBytes, "script");
    } catch (const EScriptFileError&) {
        throw;
    } catch (const EFileError& E) {
        throw EScriptFileError(E.what());
    }
}

// The scrambled copy is written as every other file is: whole or not at all, keeping the old one's
// mode and following a link to it.
void WriteFileReplacing(const std::filesystem::path& Target, const std::string& Data) {
    try {
        WriteFileAtomically(Target.string(), std::string_view(Data));
    } catch (const EFileError& E) {
        throw EScriptFileError(E.what());
    }
}

} // namespace

std::string ScrambleText(std::string_view Text, std::string_view Key, const TScriptSettings& Settings) {
    return ScrambleTextSeeded(Text, Key, RandomSeedByte(), Settings);
}

unsigned ContentSeed(std::string_view Text) {
    // FNV-1a, folded to one byte.
    std::uint32_t Hash = 2166136261u;
    for (const char C : Text)
        Hash = (Hash ^ static_cast<unsigned char>(C)) * 16777619u;
    return (Hash ^ (Hash >> 8) ^ (Hash >> 16) ^ (Hash >> 24)) & 0xFF;
}

std::string ScrambleTextSeeded(std::string_view Text, std::string_view Key, unsigned Seed,
                               const TScriptSettings& Settings) {
    const std::size_t N = Key.size();
    const std::string_view UsedKey = EffectiveKey(Key, Settings);
    Seed &= 0xFF;
    std::string Out;
    Out.reserve(2 + 2 * Text.size());
    AppendHex(Out, Seed);
    unsigned A = Seed;
    std::size_t K = 0;
    for (const char C : Text) {
        const unsigned B = static_cast<unsigned char>(C);
        A = (A + B) % 255;
        K = K < N ? K + 1 : 1;
        A ^= static_cast<unsigned char>(UsedKey[K - 1]);
        AppendHex(Out, A);
    }
    return Out;
}

std::string UnscrambleText(std::string_view Hex, std::string_view Key, const TScriptSettings& Settings) {
    if (Hex.size() < 2) throw EScriptFileError("The scrambled text is too short to hold its seed");
    const std::size_t N = Key.size();
    const std::string_view UsedKey = EffectiveKey(Key, Settings);
    unsigned P = HexPair(Hex, 0);
    std::size_t K = 0;
    std::string Out;
    Out.reserve(Hex.size() / 2);
    // Positions counted from 1 as the format is defined: pairs start at 3, 5, ... while i < length.
    for (std::size_t I = 3; I < Hex.size(); I += 2) {
        const unsigned C = HexPair(Hex, I - 1);
        K = K < N ? K + 1 : 1;
        const unsigned B = static_cast<unsigned char>(UsedKey[K - 1]) ^ C;
        const unsigned X = P < B ? B - P : B + 255 - P;
        // Only P = 255 with B = 0 gives 0: the running sum cannot tell 0 from 255 there, and script
        // text holds no byte 0, so it was 255 (as a 0 comes back everywhere else).
        Out += static_cast<char>(X == 0 ? 255 : X);
        P = C;
    }
    return Out;
}

std::string ReadScriptLines(const std::filesystem::path& FileName) {
    const std::string Data = ReadWholeFile(FileName);
    std::string Out;
    Out.reserve(Data.size() + Data.size() / 16 + 2);
    std::size_t I = 0;
    while (I < Data.size()) {
        const std::size_t End = Data.find_first_of("\r\n", I);
        if (End == std::string::npos) {
            Out.append(Data, I, std::string::npos);
            Out += "\r\n";
            break;
        }
        Out.append(Data, I, End - I);
        Out += "\r\n";
        I = End + 1;
        if (Data[End] == '\r' && I < Data.size() && Data[I] == '\n') ++I;
    }
    return Out;
}

void ScrambleFile(const std::filesystem::path& Source, const std::filesystem::path& Target,
                  const TScriptSettings& Settings, std::optional<unsigned> Seed) {
    const std::string Text = ReadScriptLines(Source);
    const std::string Hex = Seed ? ScrambleTextSeeded(Text, Settings.ScriptKey, *Seed, Settings)
                                 : ScrambleText(Text, Settings.ScriptKey, Settings);
    WriteFileReplacing(Target, Hex + "\r\n");
}

std::string LoadScript(const std::string& Name, const std::filesystem::path& Folder,
                       const TScriptSettings& Settings) {
    const std::filesystem::path Plain = Folder / (Name + ".py");
    const std::filesystem::path Scrambled = Folder / (Name + ".co");
    std::error_code Error;
    if (std::filesystem::is_regular_file(Plain, Error)) {
        // No plain copy goes to the .co first: a failed scramble would leave the script readable.
        const std::string Hex = ScrambleText(ReadScriptLines(Plain), Settings.ScriptKey, Settings);
        try {
            WriteFileReplacing(Scrambled, Hex + "\r\n");
        } catch (const EScriptFileError&) {
            // An installed copy may sit in a read-only folder: run the fresh text without storing it.
            return UnscrambleText(Hex, Settings.ScriptKey, Settings);
        }
    } else if (!std::filesystem::exists(Scrambled, Error)) {
        throw EScriptFileError("Script \"" + Name + "\" not found: neither \"" + Plain.string() +
                               "\" nor \"" + Scrambled.string() + "\" exists");
    }
    std::string Text = ReadScriptLines(Scrambled);
    if (Text.size() >= 2) Text.resize(Text.size() - 2);
    try {
        return UnscrambleText(Text, Settings.ScriptKey, Settings);
    } catch (const EScriptFileError& E) {
        throw EScriptFileError("Damaged script file \"" + Scrambled.string() + "\": " + E.what());
    }
}

std::filesystem::path ProgramFolder() {
    // The folder with the scripts: the program's own (build folder) or share/glyphora (installed).
    return std::filesystem::path(ProgramDataFolder());
}
