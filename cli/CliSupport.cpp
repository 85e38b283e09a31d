// Option reading shared by the headless commands.
#include "cli/CliSupport.h"

#include "platform/ImageLimits.h"

#include <algorithm>
#include <cctype>

// Steps through a command's words and turns each bad one into an EUsage. A command loops on Next,
// which classifies the current word and splits "--name=value"; Take and Unknown then work on the
// state Next left, so they may only be called after it returned true. The number and size parsers
// throw instead of falling back to a default. The two text helpers keep no state.
bool IsValidUtf8(std::string_view S) {
    std::size_t I = 0;
    while (I < S.size()) {
        const auto B = static_cast<unsigned char>(S[I]);
        if (B < 0x80) {
            ++I;
            continue;
        }
        int More;
        char32_t Cp, Least;
        if ((B & 0xE0) == 0xC0) {
            More = 1, Cp = B & 0x1F, Least = 0x80;
        } else if ((B & 0xF0) == 0xE0) {
            More = 2, Cp = B & 0x0F, Least = 0x800;
        } else if ((B & 0xF8) == 0xF0) {
            More = 3, Cp = B & 0x07, Least = 0x10000;
        } else {
            return false;
        }
        // The difference counts the lead byte too, so it must exceed More: a text ending in E4 BD
        // has 2 bytes left for More = 2 and is refused before S[I + K] could read past the end.
        if (S.size() - I <= std::size_t(More)) return false;
        for (int K = 1; K <= More; ++K) {
            const auto C = static_cast<unsigned char>(S[I + K]);
            if ((C & 0xC0) != 0x80) return false;
            Cp = (Cp << 6) | (C & 0x3F);
        }
        if (Cp < Least || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) return false;
        I += More + 1;
    }
    return true;
}

bool EndsWithNoCase(std::string_view S, std::string_view Suffix) {
    if (S.size() < Suffix.size()) return false;
    return std::equal(Suffix.begin(), Suffix.end(), S.end() - Suffix.size(), [](char A, char B) {
        return std::tolower((unsigned char)A) == std::tolower((unsigned char)B);
    });
}

bool TArgReader::Next() {
    if (FStarted) ++FIndex;
    FStarted = true;
    // Only the first "--" is swallowed: with FOptionsEnded set, a second one is handed out as a
    // positional word.
    while (FIndex < FArgs.size() && !FOptionsEnded && FArgs[FIndex] == "--") {
        FOptionsEnded = true;
        ++FIndex;
    }
    if (FIndex >= FArgs.size()) return false;
    const std::string& A = FArgs[FIndex];
    FHasValue = false;
    FValue.clear();
    FPositional = FOptionsEnded || A.empty() || A[0] != '-' || A == "-";
    FName = A;
    if (!FPositional) {
        if (const auto Eq = A.find('='); A.rfind("--", 0) == 0 && Eq != std::string::npos) {
            FName = A.substr(0, Eq);
            FValue = A.substr(Eq + 1);
            FHasValue = true;
        }
    }
    return true;
}

std::string TArgReader::Take() {
    if (FHasValue) return FValue;
    if (FIndex + 1 >= FArgs.size()) throw EUsage(FName + " needs a value");
    // Moves onto the value, so that the following Next steps past it. The word is taken even when
    // it begins with '-'.
    return FArgs[++FIndex];
}

std::uint64_t ParseMemoryLimit(const std::string& Text) {
    std::uint64_t Bytes = 0;
    if (!ParseByteSize(Text, Bytes)) throw EUsage("--memory-limit needs a size such as 512M or 2G, not '" + Text + "'");
    return Bytes;
}

void TArgReader::Unknown() const { throw EUsage("unknown option '" + FArgs[FIndex] + "' for " + FCommand); }

int ParseIntOption(const std::string& Text, const std::string& Name, long Low, long High) {
    std::size_t Used = 0;
    long V = 0;
    // Digits only (a minus sign first): std::stol alone would take " 5" or "+5" as 5, while the
    // other number options refuse them.
    const bool Plain = !Text.empty() && (std::isdigit((unsigned char)Text[0]) ||
                                         (Text[0] == '-' && Text.size() > 1 && std::isdigit((unsigned char)Text[1])));
    try {
        if (Plain) V = std::stol(Text, &Used);
    } catch (const std::exception&) {
        Used = 0;
    }
    // Used falls short of the length when something trails the digits ("12x" gives 2 of 3), and
    // stays 0 when std::stol throws on overflow.
    if (!Plain || Used != Text.size() || V < Low || V > High)
        throw EUsage(Name + " needs a whole number from " + std::to_string(Low) + " to " + std::to_string(High) +
                     ", not '" + Text + "'");
    return int(V);
}
