// The scrambled script format and the loader's file handling, on real files in a scratch folder.
#include "scripting/ScriptLoader.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& P) {
    std::ifstream In(P, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// The stream flushes and closes when it goes out of scope, so a test may read or load the file as
// soon as this returns. Truncation lets one name serve for several cases in a row.
void WriteFile(const fs::path& P, const std::string& Data) {
    std::ofstream Out(P, std::ios::binary | std::ios::trunc);
    Out << Data;
}

unsigned HexByte(const std::string& Hex, std::size_t Index) {
    return static_cast<unsigned>(std::stoul(Hex.substr(Index, 2), nullptr, 16));
}

// A folder of its own per test, removed afterwards.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Folder = fs::temp_directory_path() /
                 ("glyphora-loader-" + std::to_string(::getpid()) + "-" + Info->name());
        // The name joins process id and test name, so tests running side by side keep apart. A
        // process id can come round again, hence the removal of anything an earlier run left under
        // the same name.
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override {
        // Some tests take the write permission off the folder, and then its entries could not be
        // deleted; it has to come back before remove_all. The error_code overloads keep a failed
        // clean-up from throwing out of the fixture.
        std::error_code Ignored;
        fs::permissions(Folder, fs::perms::owner_all, fs::perm_options::add, Ignored);
        fs::remove_all(Folder, Ignored);
    }
    fs::path Folder;
};

} // namespace

TEST(ScrambleText, EveryByteFrom1To255SurvivesARoundTrip) {
    std::string Text;
    // Starts at 1 because byte 0 does not survive: it is congruent to 255 modulo 255 and comes
    // back as that. The keys below cover nine characters, one character and none.
    for (int B = 1; B <= 255; ++B)
        Text += static_cast<char>(B);
    for (const char* Key : {"gly7ph0ra", "k", ""})
        EXPECT_EQ(UnscrambleText(ScrambleText(Text, Key), Key), Text) << "key '" << Key << "'";
}

TEST(ScrambleText, GivesTwoPlusTwoLUpperCaseHexDigits) {
    for (const std::string& Text :
         {std::string(), std::string("a"), std::string(1000, 'x'), std::string("\xE6\xB1\x89\r\n")}) {
        const std::string Hex = ScrambleText(Text, "abc");
        // Two digits for the seed and two for each byte: the empty text gives 2, "a" gives 4, and
        // the 1000 x's give 2002.
        EXPECT_EQ(Hex.size(), 2 + 2 * Text.size());
        for (const char C : Hex)
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(C)) || (C >= 'A' && C <= 'F')) << Hex;
    }
}

TEST(ScrambleText, SeedsDifferBetweenRunsAndEveryRunUnscrambles) {
    const std::string Text = "print('hello')\r\n";
    std::set<std::string> Outputs;
    for (int I = 0; I < 20; ++I) {
        const std::string Hex = ScrambleText(Text, "gly7ph0ra");
        EXPECT_EQ(UnscrambleText(Hex, "gly7ph0ra"), Text);
        Outputs.insert(Hex);
    }
    EXPECT_GT(Outputs.size(), 1u); // 20 seeds from 256 values: all equal has odds 256^-19
}

TEST(ScrambleText, FollowsTheRunningSumAndKeyXor) {
    // Recompute each output byte from the seed: a := ((a + b) mod 255) xor key[k].
    const std::string Text = "Hanzi\xFF\x01";
    // Two characters against seven bytes of text, so the key index has to wrap. With seed 0 the
    // first two steps would be 'H' 72 xor 'q' 113 = 57 (hex 39), then (57 + 'a' 97) mod 255 = 154
    // xor '7' 55 = 173 (hex AD).
    const std::string Key = "q7";
    const std::string Hex = ScrambleText(Text, Key);
    unsigned A = HexByte(Hex, 0);
    for (std::size_t I = 0; I < Text.size(); ++I) {
        // The cast matters for the \xFF in the text: as a signed char it would add -1 instead of
        // 255. A is the previous output byte, key already mixed in, so each step builds on what
        // was written and not on the plain text.
        A = (A + static_cast<unsigned char>(Text[I])) % 255;
        A ^= static_cast<unsigned char>(Key[I % Key.size()]);
        EXPECT_EQ(HexByte(Hex, 2 + 2 * I), A) << "byte " << I;
    }
}

TEST(ScrambleText, OneCharacterKeyMixesEveryByteWithIt) {
    const std::string Text(30, 'A');
    const std::string Hex = ScrambleText(Text, "z");
    unsigned A = HexByte(Hex, 0);
    for (std::size_t I = 0; I < Text.size(); ++I) {
        // The key index is 0 at every step, so it drops out of the formula. From seed 0 the first
        // byte would be 65 xor 122 = 59, hex 3B.
        A = ((A + 'A') % 255) ^ 'z';
        ASSERT_EQ(HexByte(Hex, 2 + 2 * I), A);
    }
}

TEST(ScrambleText, NineCharacterKeyRepeatsEveryNineBytes) {
    // With the same seed, changing key character k changes only the output bytes at positions k, k+9...
    const std::string Text(27, '\x01');
    const std::string Hex = ScrambleText(Text, "abcdefghi");
    const std::string Plain = UnscrambleText(Hex, "abcdefghi");
    EXPECT_EQ(Plain, Text);
    // Decoding with a key that differs only in its 3rd character spoils exactly bytes 3, 12, 21 (1-based).
    const std::string Spoilt = UnscrambleText(Hex, "abXdefghi");
    // Unscrambling takes the running value from the scrambled bytes, not from the decoded ones, so
    // a wrong key character cannot spread to later positions. 'c' xor 'X' is 59, which shifts the
    // value by at least 5 and at most 59, never by a multiple of 255, so the affected bytes differ
    // whatever the seed. Zero-based they are 2, 11 and 20.
    for (std::size_t I = 0; I < Text.size(); ++I)
        EXPECT_EQ(Spoilt[I] != Text[I], I % 9 == 2) << "byte " << I;
}

TEST(ScrambleText, EmptyKeyUsesTheFirstFallbackCharacterForEveryByte) {
    const TScriptSettings Settings;
    const std::string Text = "abcdefghijkl";
    const std::string Hex = ScrambleText(Text, "");
    unsigned A = HexByte(Hex, 0);
    for (std::size_t I = 0; I < Text.size(); ++I) {
        // The index stays at 0 for all twelve bytes. A fallback that cycled through its characters
        // would give another result wherever one of them differs from the first.
        A = ((A + static_cast<unsigned char>(Text[I])) % 255) ^
            static_cast<unsigned char>(Settings.FallbackKey[0]);
        ASSERT_EQ(HexByte(Hex, 2 + 2 * I), A);
    }
    EXPECT_EQ(UnscrambleText(Hex, ""), Text);
}

TEST(ScrambleText, SettingsHaveTheirFixedShapes) {
    const TScriptSettings Settings;
    ASSERT_EQ(Settings.ScriptKey.size(), 9u);
    // The character tests take an int that must be in unsigned char range or EOF, so a plain char
    // is cast first; a negative one would be undefined behaviour.
    for (const char C : Settings.ScriptKey)
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(C)) ||
                    std::isdigit(static_cast<unsigned char>(C)));
    ASSERT_EQ(Settings.FallbackKey.size(), 8u);
    for (const char C : Settings.FallbackKey)
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(C)));
}

TEST(UnscrambleText, ByteZeroComesBackAs255) {
    // Adding 0 or 255 gives the same sum modulo 255, so both scramble to the same byte, and the
    // decoder settles on 255. The explicit length 3 is needed because the literal holds a zero
    // that would otherwise end the string after 'a'.
    EXPECT_EQ(UnscrambleText(ScrambleText(std::string("a\0b", 3), "key"), "key"), std::string("a\xFF"
                                                                                              "b"));
}

TEST(UnscrambleText, Byte255AfterAnFFPairSurvives) {
    // (255 + 255) mod 255 is 0, so after a scrambled byte FF a text byte 255 leaves b = p and the
    // difference wraps to 0; the text never holds 0, so that can only have been 255.
    const struct {
        const char* Name;
        std::string Hex, Text;
    } Cases[] = {
        {"after the seed FF", "FF6B", "\xFF"},
        {"after a scrambled FF", "93FF6B", "\x01\xFF"},
        {"two in a row", "FF6B00", "\xFF\xFF"},
    };
    // The key 'k' is hex 6B. Case one: (255 + 255) mod 255 = 0, xor 6B gives 6B. Case two: seed 93
    // is 147, plus 1 is 148, xor 6B gives FF, and the next byte repeats case one. Case three:
    // after 6B, which is 107, (107 + 255) mod 255 = 107, xor 107 gives 00.
    for (const auto& Case : Cases)
        EXPECT_EQ(UnscrambleText(Case.Hex, "k"), Case.Text) << Case.Name;
}

TEST(UnscrambleText, LowerCaseDigitsReadTheSame) {
    const std::string Text = "lower case \xC3\xA9 digits";
    std::string Hex = ScrambleText(Text, "gly7ph0ra");
    for (char& C : Hex)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    EXPECT_EQ(UnscrambleText(Hex, "gly7ph0ra"), Text);
}

TEST(UnscrambleText, SeedAloneIsTheEmptyText) {
    EXPECT_EQ(UnscrambleText("7F", "k"), "");
    EXPECT_EQ(UnscrambleText(ScrambleText("", "k"), "k"), "");
}

TEST(UnscrambleText, NonHexPairIsAnErrorNamingThePair) {
    try {
        // A1 is the seed and B2 a readable pair, so the failure comes only at the third pair, and
        // the message has to quote that one.
        UnscrambleText("A1B2ZZ", "k");
        FAIL() << "no error";
    } catch (const EScriptFileError& E) {
        EXPECT_NE(std::string(E.what()).find("'ZZ'"), std::string::npos) << E.what();
    }
    // A bad digit in the seed itself is refused too, and so is input without even a seed; a lone
    // seed, by contrast, is a valid empty text.
    EXPECT_THROW(UnscrambleText("G0", "k"), EScriptFileError);
    EXPECT_THROW(UnscrambleText("", "k"), EScriptFileError);
}

TEST_F(ScratchFolder, ReadScriptLinesEndsEveryLineWithCrLf) {
    const struct {
        const char* Name;
        std::string Data, Expected;
    } Cases[] = {
        {"lf", "a\nb\n", "a\r\nb\r\n"},
        {"no final line end", "a\nb", "a\r\nb\r\n"},
        {"crlf", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"cr alone", "a\rb", "a\r\nb\r\n"},
        {"empty lines kept", "a\n\n\nb\n", "a\r\n\r\n\r\nb\r\n"},
        {"empty file", "", ""},
    };
    for (const auto& Case : Cases) {
        WriteFile(Folder / "s.py", Case.Data);
        EXPECT_EQ(ReadScriptLines(Folder / "s.py"), Case.Expected) << Case.Name;
    }
}

TEST_F(ScratchFolder, ScrambleFileWritesOneHexLineWithCrLf) {
    WriteFile(Folder / "gui.py", "x = 1\ny = 2");
    ScrambleFile(Folder / "gui.py", Folder / "gui.co");
    const std::string Co = ReadFile(Folder / "gui.co");
    // The least a file can hold is the seed pair and CR LF. Checking this first keeps the size - 2
    // below from wrapping round on a shorter one.
    ASSERT_GE(Co.size(), 4u);
    EXPECT_EQ(Co.substr(Co.size() - 2), "\r\n");
    // The first line-end character of any kind sits at the final CR LF, so the hex is one unbroken
    // line.
    EXPECT_EQ(Co.find_first_of("\r\n"), Co.size() - 2);
    // The source has bare LFs and no final line end, yet CR LF comes back: line ends are settled
    // before scrambling. The CR LF of the .co is cut off first, as it is no part of the hex.
    EXPECT_EQ(UnscrambleText(Co.substr(0, Co.size() - 2), TScriptSettings().ScriptKey), "x = 1\r\ny = 2\r\n");
}

TEST_F(ScratchFolder, LoadScriptRewritesTheCoAndLeavesThePy) {
    const std::string Plain = "print('gui')\nvalue = 42\n";
    WriteFile(Folder / "gui.py", Plain);
    // Not hex, so a loader that took the .co although the .py is there would throw instead of
    // returning text.
    WriteFile(Folder / "gui.co", "stale\r\n");
    EXPECT_EQ(LoadScript("gui", Folder), "print('gui')\r\nvalue = 42\r\n");
    EXPECT_EQ(ReadFile(Folder / "gui.py"), Plain);
    const std::string First = ReadFile(Folder / "gui.co");
    EXPECT_EQ(UnscrambleText(First.substr(0, First.size() - 2), TScriptSettings().ScriptKey),
              "print('gui')\r\nvalue = 42\r\n");
    // Every start scrambles anew, so the stored text changes (with overwhelming odds over a few loads).
    std::set<std::string> Seen{First};
    for (int I = 0; I < 8; ++I) {
        LoadScript("gui", Folder);
        // The set merges equal contents. Text and key stay the same over the nine files, so a
        // second entry can only come from a different seed.
        Seen.insert(ReadFile(Folder / "gui.co"));
    }
    EXPECT_GT(Seen.size(), 1u);
    // Nothing but the two script files is left behind.
    int Count = 0;
    for ([[maybe_unused]] const auto& Entry : fs::directory_iterator(Folder))
        ++Count;
    EXPECT_EQ(Count, 2);
}

TEST_F(ScratchFolder, LoadScriptReadsTheCoAloneInAReadOnlyFolder) {
    WriteFile(Folder / "crypto.py", "secret = 'x'\n");
    ScrambleFile(Folder / "crypto.py", Folder / "crypto.co");
    fs::remove(Folder / "crypto.py");
    // Done last, since both the scrambling and the removal above need a writable folder. Reading
    // and entering are still allowed, so the .co opens but nothing can be created beside it.
    fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    EXPECT_EQ(LoadScript("crypto", Folder), "secret = 'x'\r\n");
}

TEST_F(ScratchFolder, LoadScriptRunsThePyWhenTheCoCannotBeWritten) {
    // A directory in the .co's place cannot be replaced by a file, whoever runs the test (root ignores
    // folder permissions).
    WriteFile(Folder / "gui.py", "a = 1\n");
    // The inner directory makes gui.co non-empty, so a plain remove cannot clear it out of the way
    // either. The loader must still return the .py's text, and the check below shows it left the
    // directory standing.
    fs::create_directories(Folder / "gui.co" / "occupied");
    EXPECT_EQ(LoadScript("gui", Folder), "a = 1\r\n");
    EXPECT_TRUE(fs::is_directory(Folder / "gui.co"));
    if (::geteuid() != 0) {
        // The second way for the write to fail: no .co at all and a folder that takes no new
        // files. The directory has to go while the folder is still writable.
        fs::remove_all(Folder / "gui.co");
        fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        EXPECT_EQ(LoadScript("gui", Folder), "a = 1\r\n");
    }
}

TEST_F(ScratchFolder, LoadScriptWithNeitherFileNamesTheScript) {
    try {
        LoadScript("gui", Folder);
        FAIL() << "no error";
    } catch (const EScriptFileError& E) {
        EXPECT_NE(std::string(E.what()).find((Folder / "gui.co").string()), std::string::npos) << E.what();
    }
}

TEST_F(ScratchFolder, LoadScriptWithDamagedCoNamesTheFile) {
    // Seed 00, one readable pair, then XY. UnscrambleText gets only text and key and cannot know
    // the path, so the loader has to add it while keeping the quoted pair.
    WriteFile(Folder / "gui.co", "00A1XY\r\n");
    try {
        LoadScript("gui", Folder);
        FAIL() << "no error";
    } catch (const EScriptFileError& E) {
        EXPECT_NE(std::string(E.what()).find((Folder / "gui.co").string()), std::string::npos) << E.what();
        EXPECT_NE(std::string(E.what()).find("'XY'"), std::string::npos) << E.what();
    }
}

TEST_F(ScratchFolder, LoadScriptIgnoresAStrangersScriptInTheCurrentDirectory) {
    const fs::path Program = Folder / "program";
    const fs::path Elsewhere = Folder / "elsewhere";
    fs::create_directories(Program);
    fs::create_directories(Elsewhere);
    WriteFile(Program / "gui.py", "mine = 1\n");
    WriteFile(Elsewhere / "gui.py", "stranger = 1\n");
    // Scrambled with the real key, so a loader that looked here would return the stranger's text
    // and fail the comparison, not merely report a damaged file.
    WriteFile(Elsewhere / "gui.co", ScrambleText("stranger = 2\r\n", TScriptSettings().ScriptKey) + "\r\n");
    const fs::path Before = fs::current_path();
    // The current directory belongs to the whole process. EXPECT_NO_THROW catches whatever the
    // load throws, so the line that restores it is reached in any case, before the folder is
    // removed.
    fs::current_path(Elsewhere);
    std::string Text;
    EXPECT_NO_THROW(Text = LoadScript("gui", Program));
    fs::current_path(Before);
    EXPECT_EQ(Text, "mine = 1\r\n");
    EXPECT_EQ(ReadFile(Elsewhere / "gui.py"), "stranger = 1\n");
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
    const fs::path Folder = ProgramFolder();
    EXPECT_TRUE(fs::is_directory(Folder));
    // equivalent compares the files themselves, not the spelling of their paths, so a symlink on
    // the way to the program does no harm.
    EXPECT_TRUE(fs::equivalent(Folder / fs::read_symlink("/proc/self/exe").filename(), "/proc/self/exe"));
}

TEST_F(ScratchFolder, ScrambleToolWritesWhatTheLoaderReads) {
    const std::string Tool = GLYPHORA_SCRAMBLE_TOOL;
    WriteFile(Folder / "src.py", "print('built')\n");
    const auto Run = [&](const std::string& Args) {
        // system returns a wait status, not an exit code. A tool ended by a signal gives -1, which
        // matches none of the codes expected below: 0 for success, 1 for an unreadable source, 2
        // for a wrong argument count.
        const int Status = std::system((Tool + " " + Args + " 2>/dev/null").c_str());
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    };
    EXPECT_EQ(Run((Folder / "src.py").string() + " " + (Folder / "gui.co").string()), 0);
    EXPECT_EQ(LoadScript("gui", Folder), "print('built')\r\n");
    EXPECT_EQ(Run((Folder / "missing.py").string() + " " + (Folder / "x.co").string()), 1);
    EXPECT_FALSE(fs::exists(Folder / "x.co"));
    EXPECT_EQ(Run("only-one-argument"), 2);
}

TEST(ScrambleText, GivenSeedIsUsedAndTheTextComesBack) {
    const std::string Text = "import spam\r\nprint('\xE7\xA6\x8F')\r\n";
    // 0 and 255 are the ends of the range and equal modulo 255: the bytes after the seed come out
    // the same for both, and only the first pair tells them apart.
    for (const unsigned Seed : {0u, 1u, 0x7Fu, 254u, 255u}) {
        const std::string Hex = ScrambleTextSeeded(Text, "gly7ph0ra", Seed);
        EXPECT_EQ(HexByte(Hex, 0), Seed);
        EXPECT_EQ(ScrambleTextSeeded(Text, "gly7ph0ra", Seed), Hex) << Seed;
        EXPECT_EQ(UnscrambleText(Hex, "gly7ph0ra"), Text) << Seed;
    }
}

TEST_F(ScratchFolder, ScrambleToolGivesTheSameFileEveryBuild) {
    // The build's .co files are byte-identical from build to build: the seed follows the text.
    const std::string Tool = GLYPHORA_SCRAMBLE_TOOL;
    WriteFile(Folder / "src.py", "print('one')\n");
    for (const char* Target : {"a.co", "b.co"})
        ASSERT_EQ(std::system((Tool + " " + (Folder / "src.py").string() + " " + (Folder / Target).string()).c_str()), 0);
    EXPECT_EQ(ReadFile(Folder / "a.co"), ReadFile(Folder / "b.co"));
    // LoadScript looks for the script's own name. No gui.py exists here, so the text can only come
    // from the copied .co.
    fs::copy_file(Folder / "a.co", Folder / "gui.co");
    EXPECT_EQ(LoadScript("gui", Folder), "print('one')\r\n");
    // The seed is taken from the text with CR LF line ends, as it is scrambled, not from the LF
    // bytes in src.py.
    EXPECT_EQ(ContentSeed("print('one')\r\n"), HexByte(ReadFile(Folder / "a.co"), 0));
    EXPECT_NE(ContentSeed("print('one')\r\n"), ContentSeed("print('two')\r\n"));
}

// A scrambled script that would block the start (a FIFO) or never end (/dev/zero) is refused at
// once, naming the file; the scrambled copy written from a .py keeps the mode of the one it replaces.
TEST_F(ScratchFolder, ScriptsThatBlockOrFloodAreRefusedAndCopiesKeepTheirMode) {
    // Opening a FIFO for reading waits for a writer, and none ever comes here, so the loader has
    // to look at the file type before it opens. The symlink below must be judged by its target,
    // hence "character device".
    ASSERT_EQ(::mkfifo((Folder / "gui.co").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", Folder / "crypto.co");
    const struct {
        const char* Name;
        const char* Why;
    } Cases[] = {{"gui", "FIFO"}, {"crypto", "character device"}};
    for (const auto& Case : Cases) {
        try {
            LoadScript(Case.Name, Folder);
            // ADD_FAILURE notes the failure and goes on; FAIL would return from the test and skip
            // the second case.
            ADD_FAILURE() << Case.Name << " loaded";
        } catch (const EScriptFileError& E) {
            EXPECT_NE(std::string(E.what()).find(std::string(Case.Name) + ".co"), std::string::npos) << E.what();
            EXPECT_NE(std::string(E.what()).find(Case.Why), std::string::npos) << E.what();
        }
    }
    // Must come before WriteFile: opening the FIFO for writing would wait for a reader.
    fs::remove(Folder / "gui.co");
    WriteFile(Folder / "gui.co", "stale\r\n");
    // Under the common umask 022 a new file would get 0644, so finding 0600 after the load shows
    // that the mode was carried over.
    fs::permissions(Folder / "gui.co", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    WriteFile(Folder / "gui.py", "a = 1\n");
    EXPECT_EQ(LoadScript("gui", Folder), "a = 1\r\n");
    EXPECT_EQ(fs::status(Folder / "gui.co").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}
