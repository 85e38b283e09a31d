// The table maps error kinds to sentences; the detail after the kind is kept where it names a file
// or a reason the user can act on, and dropped where it is the library's own wording.
#include "platform/UserMessage.h"

#include <filesystem>
#include <ios>
#include <new>

namespace {
struct TPlainRow {
    std::string_view Kind;   // the error kind as it appears before ": " (or the whole text)
    std::string_view Detail; // a part of the detail that must appear, or empty for any
    std::string_view Sentence;
    bool KeepDetail;         // append ": detail"
};

// First match wins: the rows with a Detail come before the general row of their kind.
constexpr TPlainRow PlainTable[] = {
    {"std::bad_alloc", "", "There is not enough memory for this job (a smaller size or text needs less)", false},
    {"MemoryError", "", "There is not enough memory for this job (a smaller size or text needs less)", false},
    {"OperationalError", "disk is full", "The disk is full: the character data could not be written", false},
    {"OperationalError", "no such", "The character data is damaged; it is built anew on the next start", false},
    {"OperationalError", "", "The character data cannot be read", true},
    {"DatabaseError", "", "The character data is damaged", true},
    {"TDataDamaged", "", "The character data cannot be used", true},
    {"TSourceMissing", "", "The Unicode data files the character data is built from are missing (install the "
                           "unicode-data package)", true},
    {"EUnsuitableFile", "", "Cannot use the file", true},
    {"PermissionError", "", "Permission denied", true},
    {"FileNotFoundError", "", "A file is missing", true},
    {"IsADirectoryError", "", "A folder stands where a file was expected", true},
    {"UnicodeEncodeError", "", "The text cannot be shown in this terminal's character set (use a UTF-8 locale, "
                               "e.g. LANG=C.UTF-8)", false},
    {"UnicodeDecodeError", "", "A file or text is not valid UTF-8", false},
    {"OSError", "No space left", "The disk is full", true},
    {"OSError", "", "The system refused a file operation", true},
    {"basic_filebuf::underflow", "", "A file could not be read (it may be a folder or a device)", false},
    {"basic_ios::clear", "", "A file could not be read or written", false},
};

// Python adds "[Errno 13] " before the reason; the reason and the file name are what matter.
std::string CleanDetail(std::string Detail) {
    if (Detail.rfind("[Errno ", 0) != 0) return Detail;
    const std::size_t Close = Detail.find("] ");
    return Close == std::string::npos ? Detail : Detail.substr(Close + 2);
}

std::string FromTable(std::string_view What) {
    for (const TPlainRow& Row : PlainTable) {
        if (What.substr(0, Row.Kind.size()) != Row.Kind) continue;
        const std::string_view Rest = What.substr(Row.Kind.size());
        // Whole kind: followed by ": ", the end, or (for the C++ library's texts) anything.
        const bool Named = Rest.empty() || Rest.substr(0, 2) == ": " || Row.Kind.find("::") != std::string_view::npos;
        if (!Named) continue;
        const std::string_view Detail = Rest.substr(0, 2) == ": " ? Rest.substr(2) : std::string_view();
        if (!Row.Detail.empty() && Detail.find(Row.Detail) == std::string_view::npos) continue;
        std::string Sentence(Row.Sentence);
        if (Row.KeepDetail && !Detail.empty()) {
            const std::string Clean = CleanDetail(std::string(Detail));
            // "Permission denied" with "Permission denied: 'x'": the detail alone says it.
            return Clean.rfind(Sentence, 0) == 0 ? Clean : Sentence + ": " + Clean;
        }
        return Sentence;
    }
    return std::string(What);
}
} // namespace

std::string PlainMessage(std::string_view What) {
    // An error the scripts raise may arrive wrapped ("Cannot open x: PermissionError: ..."): the
    // table is asked for the text and for every part after a ": ".
    std::string Plain = FromTable(What);
    if (Plain != What) return OneLine(Plain);
    for (std::size_t At = What.find(": "); At != std::string_view::npos; At = What.find(": ", At + 2)) {
        const std::string Inner = FromTable(What.substr(At + 2));
        if (Inner != What.substr(At + 2)) return OneLine(std::string(What.substr(0, At + 2)) + Inner);
    }
    return OneLine(What);
}

std::string PlainMessage(const std::exception& E) {
    if (dynamic_cast<const std::bad_alloc*>(&E)) return PlainMessage("std::bad_alloc");
    if (const auto* F = dynamic_cast<const std::filesystem::filesystem_error*>(&E)) {
        std::string Text = "A file operation failed: " + F->code().message();
        if (!F->path1().empty()) Text += ": " + F->path1().string();
        return OneLine(Text);
    }
    if (dynamic_cast<const std::ios_base::failure*>(&E)) return PlainMessage("basic_ios::clear");
    return PlainMessage(std::string_view(E.what()));
}

std::string OneLine(std::string_view Text, std::size_t MaxChars) {
    static const char Hex[] = "0123456789abcdef";
    std::string Out;
    std::size_t Chars = 0;
    for (std::size_t I = 0; I < Text.size();) {
        if (Chars == MaxChars) {
            Out += "\xE2\x80\xA6"; // …
            break;
        }
        const unsigned char C = static_cast<unsigned char>(Text[I]);
        std::size_t Length = C < 0x80 ? 1 : (C >> 5) == 6 ? 2 : (C >> 4) == 14 ? 3 : (C >> 3) == 30 ? 4 : 0;
        bool Valid = Length > 0 && I + Length <= Text.size();
        for (std::size_t K = 1; Valid && K < Length; ++K)
            Valid = (static_cast<unsigned char>(Text[I + K]) & 0xC0) == 0x80;
        // C1 controls (U+0080..U+009F) also steer terminals.
        const bool C1 = Valid && Length == 2 && C == 0xC2 && static_cast<unsigned char>(Text[I + 1]) < 0xA0;
        if (!Valid || C1 || C < 0x20 || C == 0x7F) {
            const unsigned char Byte = C1 ? static_cast<unsigned char>(Text[I + 1]) : C;
            if (C == '\n')
                Out += "\\n";
            else if (C == '\r')
                Out += "\\r";
            else if (C == '\t')
                Out += "\\t";
            else {
                Out += "\\x";
                Out += Hex[Byte >> 4];
                Out += Hex[Byte & 0xF];
            }
            I += C1 ? 2 : 1;
        } else {
            Out.append(Text.substr(I, Length));
            I += Length;
        }
        ++Chars;
    }
    return Out;
}
