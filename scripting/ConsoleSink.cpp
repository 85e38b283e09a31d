#include "scripting/ConsoleSink.h"

namespace {

// How many continuation bytes follow a UTF-8 lead byte (0 for ASCII and for stray bytes).
std::size_t ContinuationBytes(unsigned char Lead) {
    if ((Lead & 0xE0) == 0xC0) return 1;
    if ((Lead & 0xF0) == 0xE0) return 2;
    if ((Lead & 0xF8) == 0xF0) return 3;
    return 0;
}

} // namespace

void TConsoleSink::Write(std::string_view Text) {
    for (const char C : Text) {
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte == '\n') {
            EndLine();
            continue;
        }
        if (Byte < 32 && Byte != '\t') continue;
        FLine += C;
        if ((Byte & 0xC0) == 0x80) {
            if (FPendingBytes > 0) --FPendingBytes;
        } else {
            ++FChars;
            FPendingBytes = ContinuationBytes(Byte);
        }
        // The line ends as soon as it is full, but never inside a character.
        if (FChars == MaxLineChars && FPendingBytes == 0) EndLine();
    }
}

void TConsoleSink::EndLine() {
    std::string Line;
    Line.swap(FLine);
    FChars = 0;
    FPendingBytes = 0;
    if (FOnLine) FOnLine(Line);
}

bool TConsoleLines::Append(std::string Line) {
    bool Dropped = false;
    if (FLines.size() >= MaxLines) {
        FLines.pop_front();
        Dropped = true;
    }
    FLines.push_back(std::move(Line));
    return Dropped;
}
