// Failures in plain words: each row is an error text the program met in use and the sentence the
// user must read instead (or a part it must hold, and what it must not).
#include "platform/UserMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>

namespace {
// Feeds raw error texts to PlainMessage and checks the sentence that comes back. One parameterised
// body serves the whole table: a row's What goes in, its Holds must be found in the result and its
// Lacks must not be, and no result may contain a line feed. Two further tests cover what the table
// cannot: passing an exception object instead of a text, and cutting long input in OneLine.
struct TMessageCase {
    const char* Name;
    std::string What;
    std::string Holds;
    std::string Lacks;
};

// The C1 row splits its literal before "31m" because a hex escape would otherwise swallow the
// digits. That control is U+009B, two bytes in UTF-8, and is shown by its code point as \x9b,
// while a stray byte such as E9 is shown by its own value.
const TMessageCase MessageCases[] = {
    {"OutOfMemory", "std::bad_alloc", "not enough memory", "bad_alloc"},
    {"PythonOutOfMemory", "MemoryError", "not enough memory", "MemoryError"},
    {"DiskFull", "OperationalError: database or disk is full", "The disk is full", "OperationalError"},
    {"DroppedTable", "OperationalError: no such table: token", "damaged", "OperationalError"},
    {"PermissionDenied", "PermissionError: [Errno 13] Permission denied: '/x/a.sym'",
     "Permission denied: '/x/a.sym'", "Errno"},
    {"WrappedPermission", "Cannot open a.sym: PermissionError: [Errno 13] Permission denied: 'a.sym'",
     "Cannot open a.sym: Permission denied: 'a.sym'", "PermissionError"},
    {"TerminalCharset", "UnicodeEncodeError: 'ascii' codec can't encode character '\\u7231'", "UTF-8 locale",
     "UnicodeEncodeError"},
    {"FolderReadAsFile", "basic_filebuf::underflow error reading the file: Is a directory", "could not be read",
     "basic_filebuf"},
    {"MissingSources", "TSourceMissing: missing Unicode data file: /usr/share/unicode/Unihan.zip",
     "unicode-data package", "TSourceMissing"},
    {"OwnMessageUnchanged", "Cannot write file \"a.png\": it is a folder", "Cannot write file \"a.png\": it is a folder",
     ""},
    {"TwoLinesBecomeOne", "no translation found for \"love\nhate\"", "love\\nhate", "\n"},
    {"EscapeSequencesShown", "word \x1b[31mred\x1b[0m", "\\x1b[31mred", "\x1b"},
    {"C1ControlShown", "word \xC2\x9B" "31m", "\\x9b31m", "\xC2\x9B"},
    {"BrokenUtf8Shown", "caf\xE9", "caf\\xe9", ""},
};

class PlainMessages : public ::testing::TestWithParam<TMessageCase> {};

TEST_P(PlainMessages, AreOneLineInPlainWords) {
    const TMessageCase& Case = GetParam();
    const std::string Plain = PlainMessage(Case.What);
    EXPECT_NE(Plain.find(Case.Holds), std::string::npos) << Plain;
    // An empty Lacks has to be skipped: find("") returns 0, not npos, so the check would fail for
    // such rows.
    if (!Case.Lacks.empty()) {
        EXPECT_EQ(Plain.find(Case.Lacks), std::string::npos) << Plain;
    }
    EXPECT_EQ(Plain.find('\n'), std::string::npos) << Plain;
}

// Each row's Name becomes part of the test name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(, PlainMessages, ::testing::ValuesIn(MessageCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });
} // namespace

TEST(PlainMessage, ExceptionsAreToldByTheirType) {
    EXPECT_NE(PlainMessage(std::bad_alloc()).find("not enough memory"), std::string::npos);
    const std::filesystem::filesystem_error Fs("rename", "/a/b.png",
                                               std::make_error_code(std::errc::permission_denied));
    const std::string Plain = PlainMessage(Fs);
    EXPECT_NE(Plain.find("/a/b.png"), std::string::npos) << Plain;
    EXPECT_EQ(Plain.find("filesystem error"), std::string::npos) << Plain;
}

TEST(PlainMessage, LongTextIsShortenedOnACharacterBoundary) {
    std::string Word;
    for (int I = 0; I < 50000; ++I)
        Word += "\xE7\x88\xB1"; // 爱, three bytes each
    const std::string Short = OneLine(Word, 60);
    // 60 * 3 + 3 = 183 bytes; a limit counted in bytes would give far less.
    EXPECT_EQ(Short.size(), 60u * 3 + 3); // sixty characters and "…"
    EXPECT_EQ(Short.substr(Short.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(OneLine("short", 60), "short");
    // 1003 leaves room for 1000 one-byte characters and the three bytes of "…".
    EXPECT_LE(PlainMessage(std::string(100000, 'w')).size(), 1003u);
}
