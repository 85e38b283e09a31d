// Option reading shared by the headless commands.
#include "cli/CliSupport.h"

#include "platform/ImageLimits.h"

#include <algorithm>
#include <cctype>

bool EndsWithNoCase(std::string_view S, std::string_view Suffix) {
    if (S.size() < Suffix.size()) return false;
    return std::equal(Suffix.begin(), Suffix.end(), S.end() - Suffix.size(), [](char A, char B) {
        return std::tolower((unsigned char)A) == std::tolower((unsigned char)B);
    });
}

bool TArgReader::Next() {
    if (FStarted) ++FIndex;
    FStarted = true;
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
    if (!Plain || Used != Text.size() || V < Low || V > High)
        throw EUsage(Name + " needs a whole number from " + std::to_string(Low) + " to " + std::to_string(High) +
                     ", not '" + Text + "'");
    return int(V);
}
