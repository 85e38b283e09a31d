// The program's command line, run as a real process without a display: exit statuses, the one-line
// error contract, and the pictures it writes.
#include "../export/PngReader.h"
#include "ProgramRun.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Starts the glyphora program as a child process through RunProgram and judges it from outside: by
// exit status, standard output, standard error and the files it leaves. Each test works in a fresh
// folder that is removed afterwards, so a test can also check that nothing unexpected was left
// there. Status 0 stands for success, 1 for a job that failed and 2 for a wrong command line, and
// error text starts with "glyphora: ". Pictures are read back and compared by size or pixel, PNG
// through ReadPng and BMP through the small readers defined here. Several tests also have the
// dynamic loader log its work, to see which libraries a job pulled in.
class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = FreshTestFolder("glyphora-cli");
    }
    void TearDown() override { fs::remove_all(Dir); }

    // Runs the program with no display and no platform chosen, as on a build server.
    TRun Run(const std::vector<std::string>& Args, const std::vector<std::pair<std::string, std::string>>& Env = {}) {
        // Some tests end by requiring Dir to be empty, so nothing that RunProgram puts at this
        // path may outlive the call.
        return RunProgram(Args, Env, Dir / "run");
    }

    // Counts line breaks, not pieces of text, so a check for exactly one line also requires the
    // message to end with a line break.
    static int Lines(const std::string& S) { return int(std::count(S.begin(), S.end(), '\n')); }

    fs::path Dir;
};

// All zeros mean that the data was no BMP. The tests compare sizes with positive numbers or with
// each other, so an unreadable file shows up as a failed check.
struct TBmpSize {
    int Width = 0, Height = 0, Bits = 0;
};

TBmpSize ReadBmpSize(const std::string& F) {
    TBmpSize S;
    // 54 bytes are the 14-byte file header plus the 40-byte info header. Anything shorter, or
    // without the BM signature, returns before the fixed offsets below are read.
    if (F.size() < 54 || F[0] != 'B' || F[1] != 'M') return S;
    // BMP numbers are little-endian. Each char is made unsigned first, because a byte above 127
    // could otherwise extend its sign over the higher bits; the top byte is shifted as an unsigned
    // 32-bit value so that it does not overflow int.
    auto I32 = [&](int At) {
        return int(std::uint8_t(F[At]) | std::uint8_t(F[At + 1]) << 8 | std::uint8_t(F[At + 2]) << 16 |
                   std::uint32_t(std::uint8_t(F[At + 3])) << 24);
    };
    // Width is at offset 18, height at 22 and bits per pixel, a 16-bit field, at 28.
    S.Width = I32(18);
    S.Height = I32(22);
    S.Bits = std::uint8_t(F[28]) | std::uint8_t(F[29]) << 8;
    return S;
}

TBmpSize ReadBmpSize(const fs::path& P) {
    return ReadBmpSize(Slurp(P));
}

} // namespace

TEST_F(Cli, VersionAndHelp) {
    const TRun V = Run({"--version"});
    EXPECT_EQ(V.Status, 0);
    EXPECT_EQ(V.Out, "glyphora 3.7.6\n");
    const TRun H = Run({"--help"});
    EXPECT_EQ(H.Status, 0);
    for (const char* Word :
         {"render TEXT -o FILE", "render --doc FILE.sym", "translate WORD", "pinyin TEXT [--numbers]",
          "eps-outline", "eps-3d", "start the designer", "--set PATH=VALUE",
          "Effect.FontEffect.Shadow.Enabled", "--list-properties", "--memory-limit"})
        EXPECT_NE(H.Out.find(Word), std::string::npos) << Word;
    // Both colour vocabularies with examples, and what the defaults are.
    for (const char* Word : {"red", "#f00", "clRed", "start-up look", "Shadow.Enabled=1", "aqHigh"})
        EXPECT_NE(H.Out.find(Word), std::string::npos) << Word;
    // Short: the property list has its own command.
    EXPECT_LT(Lines(H.Out), 50) << H.Out;
    // Drag.DragCursor acts as the marker of the full property list: the help must not contain it,
    // while --list-properties below must.
    EXPECT_EQ(H.Out.find("Drag.DragCursor"), std::string::npos);
    const TRun L = Run({"render", "--list-properties"});
    EXPECT_EQ(L.Status, 0);
    for (const char* Word : {"Drag.DragCursor", "Effect.FontEffect.Texture.Picture", "Font.Color", "ICO"})
        EXPECT_NE(L.Out.find(Word), std::string::npos) << Word;
}

// These rows are refused for the command line itself, before any picture is written. They cover
// missing and surplus operands, unknown commands and options, values out of range or of the wrong
// kind, and --doc combined with TEXT.
TEST_F(Cli, BadArgumentsExitWithTwoAndTheUsage) {
    const std::string Png = (Dir / "f.png").string();
    const std::vector<std::vector<std::string>> Cases = {
        {"render"},
        {"render", "福"},
        {"render", "福", "-o"},
        {"render", "福", "-o", (Dir / "f.gif").string()},
        {"render", "", "-o", Png},
        {"render", "福", "extra", "-o", Png},
        {"render", "福", "-o", Png, "--size", "0"},
        {"render", "福", "-o", Png, "--size", "big"},
        {"render", "福", "-o", Png, "--colour-wheel", "1"},
        {"render", "福", "-o", Png, "--color", "#12"},
        {"render", "福", "-o", Png, "--color", "reddish"},
        {"render", "福", "-o", Png, "--color", "transparent"},
        {"render", "福", "-o", Png, "--memory-limit", "lots"},
        {"render", "福", "-o", Png, "--memory-limit", "0"},
        {"render", "福", "-o", Png, "--set", "Effect.Quality"},
        {"render", "福", "-o", Png, "--set", "Effect.Quality=aqUltra"},
        {"render", "福", "-o", Png, "--set", "Effect.FontEffect.Shadow.Blurr=3"},
        {"render", "福", "-o", Png, "--png-compression", "smallest"},
        {"rendr", "福"},
        {"--frobnicate"},
        {"render", "--doc", (Dir / "d.sym").string(), "福", "-o", Png},
        {"render", "--doc", (Dir / "d.sym").string()},
        {"translate"},
        {"translate", " "},
        {"translate", "--quick", "love"},
    };
    for (const auto& Args : Cases) {
        const TRun R = Run(Args);
        // The arguments joined by spaces, put into each failure message so that the failing row
        // can be told from the others.
        std::string Shown;
        for (const auto& A : Args)
            Shown += A + " ";
        EXPECT_EQ(R.Status, 2) << Shown << R.Err;
        // rfind with start position 0 can match only at the very beginning, so this tests for a
        // prefix. The same idiom is used throughout these tests.
        EXPECT_EQ(R.Err.rfind("glyphora: ", 0), 0u) << Shown << R.Err;
        EXPECT_NE(R.Err.find("usage: glyphora"), std::string::npos) << Shown << R.Err;
        // The rows share this output path and nothing deletes it between runs, so a file written
        // by one row would also fail the rows after it.
        EXPECT_FALSE(fs::exists(Png)) << Shown;
    }
    // Usage text alone would not help with a mistyped property, so the message has to repeat the
    // path the user gave.
    EXPECT_NE(Run({"render", "福", "-o", Png, "--set", "Effect.FontEffect.Shadow.Blurr=3"})
                  .Err.find("Effect.FontEffect.Shadow.Blurr"),
              std::string::npos);
}

TEST_F(Cli, FailuresExitWithOneAndOneLine) {
    const std::string Unwritable = (Dir / "no-such-dir" / "f.png").string();
    // The command line is well formed here and the trouble lies in the file system. That gives
    // status 1 and a single line without the usage text, in contrast to status 2 above.
    const TRun A = Run({"render", "福", "-o", Unwritable});
    EXPECT_EQ(A.Status, 1);
    EXPECT_EQ(Lines(A.Err), 1) << A.Err;
    EXPECT_NE(A.Err.find(Unwritable), std::string::npos) << A.Err;
    EXPECT_FALSE(fs::exists(Unwritable));

    const std::string Texture = (Dir / "missing-texture.png").string();
    // The output path is writable, so the missing texture alone must stop the job, and it must do
    // so without leaving a t.bmp behind.
    const TRun B = Run({"render", "福", "-o", (Dir / "t.bmp").string(), "--set",
                        "Effect.FontEffect.Texture.Picture=" + Texture});
    EXPECT_EQ(B.Status, 1);
    EXPECT_EQ(Lines(B.Err), 1) << B.Err;
    EXPECT_NE(B.Err.find(Texture), std::string::npos) << B.Err;
    EXPECT_FALSE(fs::exists(Dir / "t.bmp"));

    const std::string UnwritableEps = (Dir / "no-such-dir" / "f.eps").string();
    // The eps-outline command follows the same contract as render: status 1 and one line naming
    // the path.
    const TRun C = Run({"eps-outline", "福", "-o", UnwritableEps});
    EXPECT_EQ(C.Status, 1);
    EXPECT_EQ(Lines(C.Err), 1) << C.Err;
    EXPECT_NE(C.Err.find(UnwritableEps), std::string::npos) << C.Err;

    // A transparent label keeps no buffer to write as BMP; its PNG is painted all the same.
    const TRun D = Run({"render", "A", "-o", (Dir / "t.bmp").string(), "--set", "Effect.Transparent=1"});
    EXPECT_EQ(D.Status, 1);
    EXPECT_EQ(Lines(D.Err), 1) << D.Err;
    EXPECT_NE(D.Err.find("Transparent"), std::string::npos) << D.Err;

    // Only the named directory entries exist: no temporary file is left behind.
    EXPECT_TRUE(fs::is_empty(Dir));
}

TEST_F(Cli, RenderPngHasTransparentWhiteAndInk) {
    const fs::path File = Dir / "f.png";
    const TRun R = Run({"render", "福", "-o", File.string(), "--color", "black"});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    const TReadPng P = ReadPng(File.string());
    ASSERT_TRUE(P.Ok);
    // Colour type 6 in a PNG is RGB with an alpha channel.
    EXPECT_EQ(P.ColorType, 6);
    int Clear = 0, Ink = 0;
    for (int Y = 0; Y < P.Height; ++Y)
        for (int X = 0; X < P.Width; ++X) {
            const std::uint8_t* Px = P.At(X, Y);
            const bool White = Px[0] == 255 && Px[1] == 255 && Px[2] == 255;
            // Alpha depends on colour alone: pure white is fully transparent and everything else
            // fully opaque, so even a pixel of 254, 255, 255 must have alpha 255. ASSERT stops at
            // the first wrong pixel instead of reporting thousands.
            ASSERT_EQ(Px[3], White ? 0 : 255);
            Clear += Px[3] == 0;
            // All three channels below 64 count as ink, which leaves out the lighter pixels at the
            // edges of the strokes.
            Ink += Px[0] < 64 && Px[1] < 64 && Px[2] < 64;
        }
    EXPECT_GT(Clear, 0);
    EXPECT_GT(Ink, 100); // a 133-pixel character in the colour asked for
    // The character is drawn at the form's 133-pixel size, not as a fallback box of a few pixels.
    EXPECT_GT(P.Width, 100);
    EXPECT_GT(P.Height, 100);
}

TEST_F(Cli, OptionsAndSetsReachTheLabel) {
    const fs::path Plain = Dir / "plain.bmp", Shadowed = Dir / "shadow.bmp", Small = Dir / "small.bmp";
    // The shadow is switched off explicitly because the start-up look has one. This gives the bare
    // size against which the shadowed picture is measured.
    ASSERT_EQ(Run({"render", "A", "-o", Plain.string(), "--font", "DejaVu Sans", "--size", "60", "--set",
                   "Effect.FontEffect.Shadow.Enabled=0"})
                  .Status,
              0);
    const TRun R = Run({"render", "A", "-o", Shadowed.string(), "--font", "DejaVu Sans", "--size", "60",
                        "--set", "Effect.FontEffect.Shadow.Enabled=1", "--set", "Border=2", "--color",
                        "#FF0000", "--background", "clYellow"});
    ASSERT_EQ(R.Status, 0) << R.Err;
    // Here the options use the joined form --font=VALUE, which must work like the two-word form
    // above.
    ASSERT_EQ(Run({"render", "A", "-o", Small.string(), "--font=DejaVu Sans", "--size=30"}).Status, 0);
    const TBmpSize P = ReadBmpSize(Plain), S = ReadBmpSize(Shadowed), M = ReadBmpSize(Small);
    EXPECT_EQ(P.Bits, 24);
    // The form's shadow offsets 8 and 1 plus a border of 2 on each side.
    EXPECT_EQ(S.Width, P.Width + 8 + 4);
    // The vertical shadow offset 1 and the border of 2 above and below add 5 rows.
    EXPECT_EQ(S.Height, P.Height + 1 + 4);
    EXPECT_LT(M.Height, P.Height);
    // Yellow background in the corner (BMP stores B, G, R).
    const std::string F = Slurp(Shadowed);
    // Bytes 10 and 11 hold the low half of the offset at which the pixel data begins, which is
    // enough for offsets below 65536. The first pixel stored there is the bottom left one, since
    // BMP rows run from the bottom up.
    const std::uint32_t Bits = std::uint8_t(F[10]) | std::uint8_t(F[11]) << 8;
    EXPECT_EQ(std::uint8_t(F[Bits + 0]), 0x00);
    EXPECT_EQ(std::uint8_t(F[Bits + 1]), 0xFF);
    EXPECT_EQ(std::uint8_t(F[Bits + 2]), 0xFF);
}

// TEXT is taken as typed: a real line break starts a line (a column when vertical), while a
// backslash and an n stay two characters of one line.
TEST_F(Cli, RealLineBreaksInTextMakeLinesAndColumns) {
    // The C++ literal "\n" is a real line break, while "\\n" reaches the program as a backslash
    // followed by the letter n. Arguments go in as separate strings, so the line break needs no
    // quoting.
    const struct {
        const char* Name;
        std::string Text;
        const char* Vertical;
    } Cases[] = {{"one", "福寿", "0"},    {"lines", "福\n寿", "0"},    {"literal", "福\\n寿", "0"},
                 {"columns", "福\n寿", "1"}};
    // Sizes are kept by case name, so the comparisons after the loop do not depend on the order of
    // the table.
    std::map<std::string, TBmpSize> Size;
    for (const auto& C : Cases) {
        const fs::path Out = Dir / (std::string(C.Name) + ".bmp");
        const TRun R = Run({"render", C.Text, "-o", Out.string(), "--size", "60", "--set",
                            "Effect.FontEffect.Shadow.Enabled=0", "--set", std::string("Effect.Vertical=") + C.Vertical});
        ASSERT_EQ(R.Status, 0) << C.Name << ": " << R.Err;
        Size[C.Name] = ReadBmpSize(Out);
    }
    // Two lines of one character each are narrower and taller than one line of two characters.
    EXPECT_LT(Size["lines"].Width, Size["one"].Width);
    EXPECT_GT(Size["lines"].Height, Size["one"].Height);
    EXPECT_GT(Size["literal"].Width, Size["one"].Width); // "\n" drawn as text, on the one line
    EXPECT_EQ(Size["literal"].Height, Size["one"].Height);
    EXPECT_GT(Size["columns"].Width, Size["lines"].Width); // two columns side by side
}

// Effect.Transparent must make no difference to a PNG. The same job runs with and without it, and
// the two results must agree in size and in every byte of pixel data.
TEST_F(Cli, TransparentLabelStillExportsPng) {
    const fs::path A = Dir / "a.png", B = Dir / "b.png";
    ASSERT_EQ(Run({"render", "福", "-o", A.string()}).Status, 0);
    const TRun R = Run({"render", "福", "-o", B.string(), "--set", "Effect.Transparent=true"});
    ASSERT_EQ(R.Status, 0) << R.Err;
    const TReadPng PA = ReadPng(A.string()), PB = ReadPng(B.string());
    ASSERT_TRUE(PA.Ok && PB.Ok);
    EXPECT_EQ(PA.Width, PB.Width);
    EXPECT_EQ(PA.Height, PB.Height);
    EXPECT_EQ(PA.Rgba, PB.Rgba);
}

TEST_F(Cli, BestPngCompressionKeepsThePixels) {
    const fs::path Fast = Dir / "fast.png", Best = Dir / "best.png";
    // The options common to both runs. Gradient and shadow give the encoder varied pixels to work
    // on, and only the output name and the compression option are added below.
    const std::vector<std::string> Job{"render", "福禄", "--size", "80", "--set",
                                       "Effect.FontEffect.Gradual.Enabled=1", "--set",
                                       "Effect.FontEffect.Shadow.Enabled=1"};
    std::vector<std::string> A = Job, B = Job;
    A.insert(A.end(), {"-o", Fast.string()});
    B.insert(B.end(), {"-o", Best.string(), "--png-compression", "best"});
    ASSERT_EQ(Run(A).Status, 0);
    ASSERT_EQ(Run(B).Status, 0);
    const TReadPng PA = ReadPng(Fast.string()), PB = ReadPng(Best.string());
    ASSERT_TRUE(PA.Ok && PB.Ok);
    EXPECT_EQ(PA.Rgba, PB.Rgba);
    // Equal pixels show that nothing was lost; the smaller file shows that "best" really had an
    // effect.
    EXPECT_LT(fs::file_size(Best), fs::file_size(Fast));
}

// A headless job loads only what it uses: the dynamic loader's own record of the libraries it opened
// (LD_DEBUG=libs) shows no interpreter, no network module and, for the render job, no GL scene.
TEST_F(Cli, JobsLoadOnlyWhatTheyUse) {
    // Absent holds fragments of library names, so "libQt6" in the --version row rules out all
    // libraries whose names start that way, and "glyphora-" rules out the program's own modules.
    struct {
        std::vector<std::string> Args;
        std::vector<std::string> Absent;
    } const Cases[] = {
        {{"render", "福", "--size", "30", "-o", (Dir / "r.png").string()},
         {"libpython", "libQt6Network", "libGLU", "glyphora-designer"}},
        {{"render", "福", "--size", "30", "-o", (Dir / "r.bmp").string(), "--png-compression", "best"},
         {"libpython", "libQt6Network", "libGLU", "glyphora-designer"}},
        {{"--help"}, {"libpython", "libQt6Network", "glyphora-designer"}},
        {{"--version"}, {"libQt6", "libpython", "glyphora-"}},
    };
    for (const auto& C : Cases) {
        // The loader adds a dot and the process id to this name, so the records appear as ld.1234
        // and the like. That is why the loop below looks for the prefix "ld." and not for one
        // fixed file.
        const fs::path Log = Dir / "ld";
        const TRun R = Run(C.Args, {{"LD_DEBUG", "libs"}, {"LD_DEBUG_OUTPUT", Log.string()}});
        EXPECT_EQ(R.Status, 0) << C.Args[0] << R.Err;
        std::string Loaded;
        for (const auto& E : fs::directory_iterator(Dir))
            if (E.path().filename().string().rfind("ld.", 0) == 0) {
                Loaded += Slurp(E.path());
                // The record is deleted once read; otherwise the next case would also see the
                // libraries of this one.
                fs::remove(E.path());
            }
        // The checks below look for the absence of names and would all pass on an empty record.
        // The loader writes "calling init" as it starts up libraries, so finding it proves that
        // there is something to search.
        EXPECT_NE(Loaded.find("calling init"), std::string::npos) << "the loader's record is empty";
        for (const std::string& Lib : C.Absent)
            EXPECT_EQ(Loaded.find(Lib), std::string::npos) << C.Args[0] << " loads " << Lib;
    }
}

TEST_F(Cli, TextMayStartWithADashAfterDoubleDash) {
    const fs::path File = Dir / "dash.bmp";
    // After "--" nothing is read as an option, so "-1" is the text to draw. The options therefore
    // have to stand before it.
    const TRun R = Run({"render", "-o", File.string(), "--", "-1"});
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_GT(ReadBmpSize(File).Width, 0);
}

TEST_F(Cli, TranslatePrintsSymbolPinyinAndMeaningOneALine) {
    const TRun R = Run({"translate", "love"});
    ASSERT_EQ(R.Status, 0) << R.Err;
    // The first answer must be 爱, and each line has the form symbol, tab, pinyin, tab, meaning.
    EXPECT_EQ(R.Out.rfind("爱\tài\t", 0), 0u) << R.Out.substr(0, 200);
    EXPECT_GT(Lines(R.Out), 3);
    // Every line has three fields, and a phrase of several words is one query.
    std::size_t At = 0;
    // Walks the output line by line: End is the next line break, the line is the range from At up
    // to End, and At then moves just past the break. Two tabs in that range mean three fields.
    for (std::size_t End; (End = R.Out.find('\n', At)) != std::string::npos; At = End + 1)
        EXPECT_EQ(std::count(R.Out.begin() + long(At), R.Out.begin() + long(End), '\t'), 2)
            << R.Out.substr(At, End - At);
    // The two arguments make up one query, so the user need not quote a phrase.
    const TRun Phrase = Run({"translate", "good", "luck"});
    EXPECT_EQ(Phrase.Status, 0) << Phrase.Err;
    EXPECT_NE(Phrase.Out.find("\t"), std::string::npos);

    // Finding nothing counts as a failed job, status 1, and not as a usage error. Standard output
    // stays empty, so a script reading it receives no stray text.
    const TRun None = Run({"translate", "xyzzyplugh"});
    EXPECT_EQ(None.Status, 1);
    EXPECT_EQ(None.Out, "");
    EXPECT_EQ(None.Err, "glyphora: no translation found for \"xyzzyplugh\"\n");
}

// The commands that read the character data the full build makes (the sanitizer build has none).
class CliDictionary : public Cli {};

TEST_F(CliDictionary, PinyinReadsTextByWordsOnOneLine) {
    // The expected strings show the spelling rules. Syllables of one word are joined, and words
    // are separated by a space. An apostrophe keeps xī'ān from reading as a single syllable. The
    // neutral tone has no mark and becomes 5 with --numbers, as in le5. Several arguments are
    // joined by single spaces.
    const struct {
        std::vector<std::string> Args;
        std::string Out;
    } Cases[] = {
        {{"pinyin", "银行行长"}, "yínháng hángzhǎng\n"},
        {{"pinyin", "福到了"}, "fú dào le\n"},
        {{"pinyin", "--numbers", "福到了"}, "fu2 dao4 le5\n"},
        {{"pinyin", "西安"}, "xī'ān\n"},
        {{"pinyin", "I", "爱", "you"}, "I ài you\n"},
        {{"pinyin", "中国!"}, "zhōngguó!\n"},
        // Text without Chinese characters comes back as it was, spaces, controls and all.
        {{"pinyin", "  hello,\tworld  "}, "  hello,\tworld  \n"},
        {{"pinyin", "' OR 1=1; -- NEAR AND *"}, "' OR 1=1; -- NEAR AND *\n"},
        {{"pinyin", ""}, "\n"},
    };
    for (const auto& C : Cases) {
        const TRun R = Run(C.Args);
        EXPECT_EQ(R.Status, 0) << C.Args.back() << R.Err;
        EXPECT_EQ(R.Out, C.Out) << C.Args.back();
        EXPECT_EQ(R.Err, "") << C.Args.back();
    }
    // 20000 characters of three UTF-8 bytes each make 60000 bytes, which is more than the command
    // accepts.
    std::string Long;
    for (int I = 0; I < 20000; ++I)
        Long += "长";
    // Four ways to be refused with status 2: no text at all, an unknown option, bytes that are not
    // UTF-8, and text that is too long. An empty argument is not among them: the table above
    // expects a bare line break for it.
    for (const std::vector<std::string>& Bad : std::vector<std::vector<std::string>>{
             {"pinyin"}, {"pinyin", "--tones", "福"}, {"pinyin", "\xff\xfe"}, {"pinyin", Long}}) {
        const TRun R = Run(Bad);
        EXPECT_EQ(R.Status, 2) << R.Err;
        EXPECT_EQ(R.Err.rfind("glyphora: ", 0), 0u) << R.Err;
    }
}

TEST_F(CliDictionary, PinyinLoadsTheScriptsModuleOnly) {
    const fs::path Log = Dir / "ld";
    const TRun R = Run({"pinyin", "福"}, {{"LD_DEBUG", "libs"}, {"LD_DEBUG_OUTPUT", Log.string()}});
    EXPECT_EQ(R.Status, 0) << R.Err;
    std::string Loaded;
    for (const auto& E : fs::directory_iterator(Dir))
        if (E.path().filename().string().rfind("ld.", 0) == 0) Loaded += Slurp(E.path());
    // This check does two jobs. It shows that the docs module was loaded, and it shows that the
    // record has content, without which the absence checks below would prove nothing.
    EXPECT_NE(Loaded.find("glyphora-docs"), std::string::npos) << "the loader's record lacks the docs module";
    for (const char* Lib : {"libQt6Network", "libGLU", "glyphora-designer"})
        EXPECT_EQ(Loaded.find(Lib), std::string::npos) << "pinyin loads " << Lib;
}

TEST_F(CliDictionary, HostileWordsGetOneLineNeverATraceback) {
    // The words carry quotes, SQL wildcards, operators of a full-text query, control bytes and
    // broken UTF-8. The two bytes E7 88, for instance, are the beginning of 爱, whose full encoding
    // is E7 88 B1.
    std::vector<std::string> Words = {"'",
                                      "\"",
                                      "%",
                                      "_",
                                      "*",
                                      ";",
                                      "NEAR",
                                      "AND",
                                      "love' OR '1'='1",
                                      "lo%ve",
                                      "l_ve",
                                      "love*",
                                      "a\x01b\x7f",
                                      "\xff\xfeove",
                                      "\xe7\x88",
                                      "爱",
                                      "   love   ",
                                      "LOVES",
                                      "\"love\" NEAR dog"};
    // 102400 bytes stay below the 131072 that Linux allows for a single argument, so the word does
    // reach the program.
    Words.push_back(std::string(100 * 1024, 'a'));
    for (const std::string& Word : Words) {
        // "--" makes sure that the word is taken as text and not as an option, whatever it begins
        // with.
        const TRun R = Run({"translate", "--", Word});
        const std::string Shown = Word.substr(0, 30);
        // Whether a word is found, not found or refused is left open here. What matters is that
        // the program ends in one of its three regular ways.
        EXPECT_TRUE(R.Status == 0 || R.Status == 1 || R.Status == 2) << Shown;
        // A usage error may take two lines, the message and the usage; the other outcomes may take
        // one at most.
        EXPECT_LE(Lines(R.Err), R.Status == 2 ? 2 : 1) << Shown << R.Err.substr(0, 300);
        // The bound also covers the 100 KiB word, so a message must not repeat a long word in
        // full.
        EXPECT_LT(R.Err.size(), 400u) << Shown;
        EXPECT_EQ(R.Err.find("Traceback"), std::string::npos) << Shown << R.Err.substr(0, 300);
        if (R.Status != 0) {
            EXPECT_EQ(R.Err.rfind("glyphora: ", 0), 0u) << Shown << R.Err;
        }
    }
    // Capitals and the plural must not matter: LOVES still has 爱 as its first answer.
    EXPECT_EQ(Run({"translate", "LOVES"}).Out.rfind("爱\t", 0), 0u);
}

TEST_F(CliDictionary, MisspeltWordNamesTheNearestWordsWithAnswers) {
    const TRun R = Run({"translate", "hapiness"});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Out, "");
    // Only the beginning is compared, so further suggestions may follow the first one.
    EXPECT_EQ(R.Err.rfind("glyphora: no translation found for \"hapiness\"; did you mean \"happiness\"", 0),
              0u)
        << R.Err;
    EXPECT_EQ(Lines(R.Err), 1);
}

TEST_F(CliDictionary, NewAccountBuildsNothingAndCompilesOnlyTheProgramsScripts) {
    // The program's own data serves at once; the user's cache receives the program's compiled
    // scripts and nothing of the standard library, which the system has compiled already.
    const fs::path Cache = Dir / "cache";
    // XDG_CACHE_HOME points to a folder that does not exist yet, so the run starts like that of a
    // new account and leaves the tester's own cache alone.
    const TRun R = Run({"translate", "love"}, {{"XDG_CACHE_HOME", Cache.string()}});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    // A chardata.sqlite3 here would mean that the run had built a database of its own in the
    // user's cache.
    EXPECT_FALSE(fs::exists(Cache / "glyphora" / "chardata.sqlite3"));
    int Compiled = 0;
    // The iterator throws if the pycache folder is missing, so the test also fails when no script
    // was compiled into the cache.
    for (const auto& E : fs::recursive_directory_iterator(Cache / "glyphora" / "pycache")) {
        if (E.path().extension() != ".pyc") continue;
        ++Compiled;
        EXPECT_NE(E.path().string().find("/Libs/"), std::string::npos) << E.path();
    }
    // Without a lower bound the loop could pass by finding no .pyc file to check.
    EXPECT_GT(Compiled, 3);
}

namespace {
// Colour (0xRRGGBB) of a BMP pixel, rows counted from the top.
std::uint32_t BmpPixel(const std::string& F, int X, int Y) {
    const TBmpSize S = ReadBmpSize(F);
    // 0xFFFFFFFF lies outside the 24-bit colours, so a position beyond the picture can never match
    // an expected colour. Data that is no BMP has size 0 x 0 and ends here as well.
    if (X >= S.Width || Y >= S.Height) return 0xFFFFFFFFu;
    const std::uint32_t Bits = std::uint8_t(F[10]) | std::uint8_t(F[11]) << 8;
    // Each row is padded to a multiple of four bytes. A width of 5 needs 15 bytes, and (15 + 3) &
    // ~3 gives 16.
    const int Stride = (S.Width * 3 + 3) & ~3;
    // Rows are stored from the bottom up, so Y is turned round: in a picture 10 rows high, the top
    // row 0 is row 9 of the file. The product is computed in size_t to avoid overflowing int.
    const std::size_t At = Bits + std::size_t(S.Height - 1 - Y) * Stride + std::size_t(X) * 3;
    return std::uint8_t(F[At + 2]) << 16 | std::uint8_t(F[At + 1]) << 8 | std::uint8_t(F[At]);
}
// Reads the whole file again on each call, which is fine for single pixels. A loop over a picture
// should read the file once and use the overload above, as the start-up look test does.
std::uint32_t BmpPixel(const fs::path& P, int X, int Y) {
    return BmpPixel(Slurp(P), X, Y);
}

// A W x H PNG of one-bit pixels, all black: large in memory, a few KB on disk.
void WriteOneBitPng(const fs::path& P, int W, int H) {
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    Image.width = png_uint_32(W);
    Image.height = png_uint_32(H);
    Image.format = PNG_FORMAT_GRAY;
    // libpng receives one byte per pixel in this format, so 4000 x 4000 needs a buffer of 16
    // million bytes. The cast comes before the multiplication so that large sizes do not overflow
    // int.
    const std::vector<png_byte> Pixels(std::size_t(W) * H, 0);
    // ASSERT leaves only this helper when it fails; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(png_image_write_to_file(&Image, P.c_str(), 0, Pixels.data(), 0, nullptr));
}

// A 2 x 2 icon, 32-bit with alpha: top row opaque red, bottom row transparent.
void WriteIcon(const fs::path& P) {
    std::string S;
    // Appends the lowest Bytes bytes of V, low byte first, as the icon format needs them: Put(22,
    // 4) adds 16 00 00 00.
    auto Put = [&](std::uint32_t V, int Bytes) {
        for (int i = 0; i < Bytes; ++i)
            S += char((V >> (8 * i)) & 0xFF);
    };
    // The size of the image part: 40 bytes of info header, 2 x 2 pixels of 4 bytes, and two mask
    // rows of 4 bytes, together 64. It has to agree with what is appended below, because the
    // directory entry states it.
    const int DibSize = 40 + 2 * 2 * 4 + 2 * 4;
    Put(0, 2), Put(1, 2), Put(1, 2);                                 // header: one icon
    S += char(2), S += char(2), S += '\0', S += '\0';                 // 2 x 2
    // The image begins at offset 22, after the 6-byte header and the single 16-byte directory
    // entry.
    Put(1, 2), Put(32, 2), Put(DibSize, 4), Put(22, 4);               // planes, depth, size, offset
    // The height field counts the colour rows and the mask rows together, hence 4 for a picture of
    // 2 rows.
    Put(40, 4), Put(2, 4), Put(4, 4), Put(1, 2), Put(32, 2);          // info header, height doubled
    // Six zero fields of 4 bytes fill the info header up: 16 bytes are written above, and 16 + 24
    // = 40.
    for (int i = 0; i < 6; ++i)
        Put(0, 4);
    for (std::uint32_t Px : {0x00000000u, 0x00000000u, 0xFFFF0000u, 0xFFFF0000u}) // bottom-up BGRA
        Put(Px, 4);
    // Two mask bits per row are padded to 4 bytes. Being zero, the mask hides nothing and leaves
    // transparency to the alpha values.
    Put(0, 4), Put(0, 4); // AND mask rows
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a test starts the program on it.
    std::ofstream(P, std::ios::binary) << S;
}
} // namespace

TEST_F(Cli, JobsPastTheMemoryLimitAreRefusedNamingTheSize) {
    const fs::path Out = Dir / "m.png", Big = Dir / "big.png";
    // 4000 x 4000 pixels at 4 bytes are 64,000,000 bytes, or 61 MiB. One such picture fits under a
    // limit of 64 MiB, two do not, which is what the texture and background case depends on.
    WriteOneBitPng(Big, 4000, 4000); // 61 MiB once decoded
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        // The first job names no limit and so meets the default of 1.0 GiB. The message picks a
        // unit to suit the size, so 100K is reported as 100 KiB.
        const char* Says;
    } Cases[] = {
        {"huge text with shadow, gradient and blur",
         {"render", "永", "-o", Out.string(), "--size", "13800", "--set", "Effect.FontEffect.Shadow.Enabled=1",
          "--set", "Effect.FontEffect.Gradual.Enabled=1", "--set", "Effect.FontEffect.Blur=50", "--set",
          "Effect.FontEffect.Shadow.Blur=100"},
         "GiB of memory, more than the limit of 1.0 GiB"},
        {"texture and background together",
         {"render", "永", "-o", Out.string(), "--memory-limit", "64M", "--set",
          "Effect.FontEffect.Texture.Picture=" + Big.string(), "--set", "Effect.BackGround=" + Big.string()},
         "left under the memory limit"},
        {"a small limit",
         {"render", "永", "-o", Out.string(), "--memory-limit", "100K"},
         "more than the limit of 100 KiB"},
    };
    for (const auto& C : Cases) {
        const TRun R = Run(C.Args);
        EXPECT_EQ(R.Status, 1) << C.Name;
        EXPECT_EQ(Lines(R.Err), 1) << C.Name << ": " << R.Err;
        EXPECT_NE(R.Err.find(C.Says), std::string::npos) << C.Name << ": " << R.Err;
        // A refusal has to come before the output is created, and none of these jobs may leave a
        // file at this shared path.
        EXPECT_FALSE(fs::exists(Out)) << C.Name;
    }
    // Under the limit the same texture renders.
    const TRun Ok = Run({"render", "永", "-o", Out.string(), "--memory-limit", "200M", "--set",
                         "Effect.FontEffect.Texture.Picture=" + Big.string()});
    EXPECT_EQ(Ok.Status, 0) << Ok.Err;
}

// Every value the property table takes gives a picture or a clear error, never a wrapped-round size.
TEST_F(Cli, ExtremePropertyValuesGiveAPictureOrAClearError) {
    const fs::path Out = Dir / "x.bmp";
    // Most values sit at or next to the ends of a 32-bit int, where adding to them or changing
    // their sign could overflow. Renders says whether the value must still give a picture: an
    // extreme position, width or angle does, an extreme font size or border does not.
    const struct {
        const char* Set;
        bool Renders;
    } Cases[] = {
        {"Font.Height=-2147483648", false}, {"Font.Height=2147483647", false}, {"Font.Size=2147483647", false},
        {"Font.Size=-2147483647", false},   {"Border=2147483647", false},      {"Border=-2147483647", false},
        {"Left=2147483647", true},          {"Top=-2147483648", true},         {"Width=2147483647", true},
        {"Font.Height=-40000", false},      {"Effect.FontEffect.Angle=2147483647", true},
        {"Effect.FontEffect.Shadow.OffsetX=-2147483648", true},
    };
    for (const auto& C : Cases) {
        // The picture of an earlier row must be gone, or it could pass for the result of this one
        // or break the check that a refused job writes nothing.
        fs::remove(Out);
        const TRun R = Run({"render", "福", "-o", Out.string(), "--size", "40", "--set", C.Set});
        if (C.Renders) {
            EXPECT_EQ(R.Status, 0) << C.Set << ": " << R.Err;
            // More than 20 pixels is a modest demand on a character of size 40. It catches a size
            // that has collapsed or wrapped round.
            EXPECT_GT(ReadBmpSize(Out).Width, 20) << C.Set;
        } else {
            EXPECT_EQ(R.Status, 1) << C.Set << ": " << R.Err;
            EXPECT_EQ(Lines(R.Err), 1) << C.Set << ": " << R.Err;
            // Either reason is accepted: the picture would be too large for a limit, or it would
            // come out empty.
            EXPECT_TRUE(R.Err.find("limit") != std::string::npos || R.Err.find("empty") != std::string::npos)
                << C.Set << ": " << R.Err;
            EXPECT_FALSE(fs::exists(Out)) << C.Set;
        }
    }
}

// The layer styles are listed with their kinds, take --set like every property, and a value beyond
// a style's range draws as the nearest value in it (as the table's other ranged values are kept and
// clamped where they are drawn, --set does not refuse them).
TEST_F(Cli, LayerStylesAreListedAndOutOfRangeValuesDrawClamped) {
    const TRun L = Run({"render", "--list-properties"});
    ASSERT_EQ(L.Status, 0);
    for (const char* Path : {"Effect.FontEffect.Stroke.Width", "Effect.FontEffect.Stroke2.Color",
                             "Effect.FontEffect.Glow.Size", "Effect.FontEffect.InnerShadow.OffsetY",
                             "Effect.FontEffect.Bevel.ShadowColor"})
        EXPECT_NE(L.Out.find(Path), std::string::npos) << Path;
    // Renders the letter with the given settings and returns the bytes of the file, so whole
    // pictures can be compared with ==. Each call needs its own Name, which becomes the file name.
    const auto Render = [&](const std::string& Name, std::vector<std::string> Sets) {
        const fs::path Out = Dir / (Name + ".bmp");
        std::vector<std::string> A{"render", "A", "-o", Out.string(), "--size", "20"};
        for (const std::string& S : Sets)
            A.insert(A.end(), {"--set", "Effect.FontEffect." + S});
        const TRun R = Run(A);
        EXPECT_EQ(R.Status, 0) << Name << ": " << R.Err;
        return Slurp(Out);
    };
    const std::vector<std::string> On{"Stroke.Enabled=1", "Glow.Enabled=1", "Bevel.Enabled=1"};
    // The switches that turn the styles on go in front of the case's own settings. Without them a
    // value would belong to a disabled style, and the comparison could not tell anything.
    auto With = [&](std::vector<std::string> More) {
        More.insert(More.begin(), On.begin(), On.end());
        return More;
    };
    // Width 1000 must draw like 100, size -5 like 1 and depth 400 like 100, down to the last byte
    // of the file.
    EXPECT_EQ(Render("beyond", With({"Stroke.Width=1000", "Glow.Size=-5", "Bevel.Depth=400"})),
              Render("limits", With({"Stroke.Width=100", "Glow.Size=1", "Bevel.Depth=100"})));
    const std::string Wide = Render("wide", With({"Stroke.Width=100"}));
    // A stroke of 100 on both sides already adds 200 pixels. This proves that the style was drawn
    // at all, since two pictures without any stroke would be equal too.
    EXPECT_GT(ReadBmpSize(Wide).Width, 200);
    // A value of the wrong kind is refused with the path, as for every property.
    const TRun Bad = Run({"render", "A", "-o", (Dir / "bad.bmp").string(), "--set", "Effect.FontEffect.Glow.Size=big"});
    // Text where a number belongs is a usage error with status 2, unlike a number out of range,
    // which is accepted.
    EXPECT_EQ(Bad.Status, 2);
    EXPECT_NE(Bad.Err.find("Effect.FontEffect.Glow.Size"), std::string::npos) << Bad.Err;
}

TEST_F(Cli, ColoursByCssNameShortHexAndPropertyName) {
    // The plain number 255 gives red because a numeric colour keeps red in its lowest byte, the
    // opposite of the #RRGGBB order.
    const struct {
        const char* Color;
        std::uint32_t Rgb;
    } Cases[] = {{"red", 0xFF0000},  {"#f00", 0xFF0000},      {"#FF0000", 0xFF0000}, {"clRed", 0xFF0000},
                 {"255", 0xFF0000},  {"SteelBlue", 0x4682B4}, {"#4682b4", 0x4682B4}, {"rebeccapurple", 0x663399},
                 {"clYellow", 0xFFFF00}, {"#ff0", 0xFFFF00}};
    for (const auto& C : Cases) {
        const fs::path Out = Dir / "c.bmp";
        const TRun R = Run({"render", "A", "-o", Out.string(), "--background", C.Color});
        ASSERT_EQ(R.Status, 0) << C.Color << ": " << R.Err;
        // The corner pixel lies outside the letter and shows the background colour unmixed.
        EXPECT_EQ(BmpPixel(Out, 0, 0), C.Rgb) << C.Color;
    }
}

TEST_F(Cli, DefaultsAreTheDesignersStartUpLook) {
    const fs::path Out = Dir / "d.bmp";
    const TRun R = Run({"render", "福", "-o", Out.string()});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    // The file is read once and its bytes are handed to BmpPixel, which spares reading it again
    // for each pixel.
    const std::string Bmp = Slurp(Out);
    const TBmpSize S = ReadBmpSize(Bmp);
    int Red = 0, Grey = 0;
    for (int Y = 0; Y < S.Height; ++Y)
        for (int X = 0; X < S.Width; ++X) {
            const std::uint32_t C = BmpPixel(Bmp, X, Y);
            const int Rv = C >> 16, Gv = (C >> 8) & 0xFF, Bv = C & 0xFF;
            Red += Rv == 0xC0 && Gv == 0x20 && Bv == 0x20;               // the text colour, full ink
            // Equal channels strictly between 0x44 and 0xF0 count as shadow, so the white ground
            // and very dark pixels are left out.
            Grey += Rv == Gv && Gv == Bv && Rv > 0x44 && Rv < 0xF0;      // the soft grey shadow
        }
    EXPECT_GT(Red, 500);
    EXPECT_GT(Grey, 200);
    EXPECT_EQ(BmpPixel(Out, 0, 0), 0xFFFFFFu); // white ground
    // The form's shadow offset (8, 1) widens the 133-pixel character.
    EXPECT_GT(S.Width, 133);
}

TEST_F(Cli, UnknownFontWarnsNamingTheFaceUsed) {
    const fs::path Out = Dir / "f.bmp";
    const TRun Unknown = Run({"render", "A", "-o", Out.string(), "--font", "No Such Face 4711"});
    // An unknown font is no failure: the picture is still drawn with another face, and the warning
    // on standard error says which one.
    EXPECT_EQ(Unknown.Status, 0) << Unknown.Err;
    EXPECT_EQ(Lines(Unknown.Err), 1) << Unknown.Err;
    EXPECT_NE(Unknown.Err.find("warning"), std::string::npos) << Unknown.Err;
    EXPECT_NE(Unknown.Err.find("\"No Such Face 4711\""), std::string::npos) << Unknown.Err;
    EXPECT_NE(Unknown.Err.find("drawing with \""), std::string::npos) << Unknown.Err;
    // An empty pair of quotes would satisfy the check above without naming any face, so it is
    // ruled out here.
    EXPECT_EQ(Unknown.Err.find("drawing with \"\""), std::string::npos) << Unknown.Err;
    // Installed faces and the names the alias file maps say nothing.
    for (const char* Face : {"DejaVu Sans", "dejavu sans", "SimSun", "宋体", "MS Sans Serif", "serif"}) {
        // The list mixes exact and lower-case spelling, a Chinese name and a generic family. None
        // of them may cause a warning.
        const TRun Known = Run({"render", "A", "-o", Out.string(), "--font", Face});
        EXPECT_EQ(Known.Status, 0) << Face;
        EXPECT_EQ(Known.Err, "") << Face;
    }
}

TEST_F(Cli, LongestNameTheFileSystemTakesIsWritten) {
    // The limit is asked of the file system that holds Dir. Where it is 255, the name is 251
    // letters plus the 4 characters of the extension.
    const long Max = ::pathconf(Dir.c_str(), _PC_NAME_MAX);
    for (const char* Ext : {".png", ".bmp"}) {
        const fs::path Out = Dir / (std::string(std::size_t(Max - 4), 'n') + Ext);
        const TRun R = Run({"render", "A", "-o", Out.string(), "--size", "20"});
        EXPECT_EQ(R.Status, 0) << R.Err;
        EXPECT_TRUE(fs::exists(Out)) << Ext;
    }
    // Exactly the two pictures are there. A temporary name formed by lengthening the output's name
    // would exceed the limit, so the program cannot depend on one.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 2);
}

TEST_F(Cli, IconsServeAsTextureAndBackground) {
    const fs::path Icon = Dir / "i.ico", Out = Dir / "i.bmp";
    WriteIcon(Icon);
    const TRun R = Run({"render", "A", "-o", Out.string(), "--size", "40", "--color", "black", "--set",
                        "Effect.FontEffect.Shadow.Enabled=0", "--set", "Effect.BackGround=" + Icon.string(),
                        "--set", "Effect.BackGroundMode=bmTiled", "--background", "#0000ff"});
    ASSERT_EQ(R.Status, 0) << R.Err;
    // Tiled: opaque red rows over the background colour where the icon is transparent.
    EXPECT_EQ(BmpPixel(Out, 0, 0), 0xFF0000u);
    // The icon is two rows high, so rows alternate when it is tiled: 0 and 2 show its red row, and
    // row 1 is transparent and lets the blue background through.
    EXPECT_EQ(BmpPixel(Out, 0, 1), 0x0000FFu);
    EXPECT_EQ(BmpPixel(Out, 1, 2), 0xFF0000u);
    // As a texture the icon only has to load and render; its pixels are not examined here.
    const TRun T = Run({"render", "A", "-o", Out.string(), "--set", "Effect.FontEffect.Texture.Enabled=1", "--set",
                        "Effect.FontEffect.Texture.Picture=" + Icon.string()});
    EXPECT_EQ(T.Status, 0) << T.Err;
}

// render TEXT ... -o FILE.sym writes the design as a document; render --doc of it draws the pixels
// of the same job rendered directly, also once the picture files it used are gone.
TEST_F(Cli, DocumentsWrittenFromTheCommandLineRenderAsTheJobDoes) {
    const fs::path Icon = Dir / "t.ico";
    WriteIcon(Icon);
    struct {
        const char* Name;
        std::vector<std::string> Options;
    } const Jobs[] = {
        {"plain", {"--size", "60"}},
        {"options", {"--size", "48", "--font", "AR PL UKai CN", "--color", "steelblue", "--background", "#ffe"}},
        {"grain and turns",
         {"--size", "50", "--set", "Effect.FontEffect.Noise=60", "--set", "Effect.FontEffect.Spray=3", "--set",
          "Effect.FontEffect.Angle=25", "--set", "Effect.FontEffect.Gradual.Enabled=1"}},
        {"pictures",
         {"--size", "50", "--set", "Effect.FontEffect.Texture.Enabled=1", "--set",
          "Effect.FontEffect.Texture.Picture=" + Icon.string(), "--set", "Effect.BackGround=" + Icon.string()}},
    };
    for (const auto& Job : Jobs) {
        const fs::path Direct = Dir / "direct.png", Doc = Dir / "job.sym", FromDoc = Dir / "doc.png";
        // A renders straight to PNG and B writes the document. Both get the same text and options,
        // so any difference in the pixels comes from the way through the document.
        std::vector<std::string> A{"render", "福禄"}, B{"render", "福禄"};
        A.insert(A.end(), Job.Options.begin(), Job.Options.end());
        B.insert(B.end(), Job.Options.begin(), Job.Options.end());
        A.insert(A.end(), {"-o", Direct.string()});
        B.insert(B.end(), {"-o", Doc.string()});
        ASSERT_EQ(Run(A).Status, 0) << Job.Name;
        const TRun W = Run(B);
        ASSERT_EQ(W.Status, 0) << Job.Name << W.Err;
        EXPECT_EQ(W.Err, "") << Job.Name;
        EXPECT_NE(Slurp(Doc).find("\"format\": \"glyphora-sym\""), std::string::npos) << Job.Name;
        // With the icon deleted before the document is rendered, the pictures must come from the
        // document itself. This job can remove the file because it is the last one in the table
        // that uses it.
        if (std::string(Job.Name) == "pictures") fs::remove(Icon);
        const TRun R = Run({"render", "--doc", Doc.string(), "-o", FromDoc.string()});
        ASSERT_EQ(R.Status, 0) << Job.Name << R.Err;
        const TReadPng PA = ReadPng(Direct.string()), PB = ReadPng(FromDoc.string());
        ASSERT_TRUE(PA.Ok && PB.Ok) << Job.Name;
        EXPECT_EQ(PA.Width, PB.Width) << Job.Name;
        EXPECT_EQ(PA.Height, PB.Height) << Job.Name;
        // Comparing inside EXPECT_TRUE keeps a failure short, where EXPECT_EQ would print both
        // pixel buffers. For the job with noise and spray, equality also requires the grain to
        // come out the same in separate runs.
        EXPECT_TRUE(PA.Rgba == PB.Rgba) << Job.Name << ": render --doc differs from the direct render";
    }
    // A setting of the label that no document holds is named, not silently dropped.
    const TRun L = Run({"render", "福", "--set", "Border=7", "-o", (Dir / "b.sym").string()});
    // The document is still written with status 0, and the setting that is left out is reported as
    // a warning.
    EXPECT_EQ(L.Status, 0);
    EXPECT_NE(L.Err.find("Border is no part of a design document"), std::string::npos) << L.Err;
}

// The vector outputs by extension: SVG text and a PDF file, also of an empty text; an unknown
// extension is a usage error naming the formats; a file that cannot be written is one line and
// leaves nothing behind. Only the PDF job loads librsvg.
TEST_F(Cli, VectorOutputsByExtension) {
    const std::string Svg = (Dir / "v.svg").string(), Pdf = (Dir / "v.pdf").string();
    // The empty text is accepted for SVG and PDF, whereas a PNG job with an empty text is refused
    // as a usage error. Starts holds the first bytes that identify each format.
    struct {
        std::vector<std::string> Args;
        std::string File, Starts;
        bool LoadsRsvg;
    } const Jobs[] = {
        {{"render", "福禄", "--size", "40", "-o", Svg}, Svg, "<?xml", false},
        {{"render", "福禄", "--size", "40", "-o", Pdf}, Pdf, "%PDF-", true},
        {{"render", "", "-o", Svg}, Svg, "<?xml", false},
        {{"render", "", "-o", Pdf}, Pdf, "%PDF-", true},
        {{"render", "福", "--size", "30", "-o", (Dir / "r.png").string()}, (Dir / "r.png").string(), "\x89PNG", false},
    };
    for (const auto& J : Jobs) {
        const fs::path Log = Dir / "ld";
        const TRun R = Run(J.Args, {{"LD_DEBUG", "libs"}, {"LD_DEBUG_OUTPUT", Log.string()}});
        EXPECT_EQ(R.Status, 0) << J.File << R.Err;
        const std::string Written = Slurp(J.File);
        EXPECT_EQ(Written.rfind(J.Starts, 0), 0u) << J.File;
        if (J.Starts == "<?xml") {
            // The closing tag shows that the SVG was written to its end.
            EXPECT_NE(Written.find("</svg>"), std::string::npos);
        }
        std::string Loaded;
        for (const auto& E : fs::directory_iterator(Dir))
            if (E.path().filename().string().rfind("ld.", 0) == 0) {
                Loaded += Slurp(E.path());
                fs::remove(E.path());
            }
        // Compares in both directions: the PDF jobs must load librsvg, and the SVG and PNG jobs
        // must not.
        EXPECT_EQ(Loaded.find("librsvg") != std::string::npos, J.LoadsRsvg) << J.File;
        EXPECT_EQ(Loaded.find("libpython"), std::string::npos) << J.File;
        // Outputs and loader records are removed in each round, because the test ends by requiring
        // an empty folder.
        fs::remove(J.File);
    }

    // A design past the memory limit is refused as the raster jobs refuse it.
    for (const std::string& File : {Svg, Pdf}) {
        // No --memory-limit is given, so the default of 1.0 GiB applies to the vector formats as
        // well.
        const TRun R = Run({"render", "永", "-o", File, "--size", "13800", "--set", "Effect.FontEffect.Blur=50",
                            "--set", "Effect.FontEffect.Gradual.Enabled=1"});
        EXPECT_EQ(R.Status, 1) << File;
        EXPECT_EQ(Lines(R.Err), 1) << R.Err;
        EXPECT_NE(R.Err.find("more than the limit of 1.0 GiB"), std::string::npos) << R.Err;
        EXPECT_FALSE(fs::exists(File));
    }

    const TRun Unknown = Run({"render", "福", "-o", (Dir / "f.xyz").string()});
    EXPECT_EQ(Unknown.Status, 2);
    // Cuts the error text at the first line break, since the usage follows the message when the
    // status is 2.
    EXPECT_EQ(Unknown.Err.substr(0, Unknown.Err.find('\n')),
              "glyphora: unknown picture format '.xyz' (bmp, png, svg, pdf, sym)");
    for (const char* Name : {"f.svg", "f.pdf"}) {
        const std::string Unwritable = (Dir / "no-such-dir" / Name).string();
        const TRun R = Run({"render", "福", "-o", Unwritable});
        EXPECT_EQ(R.Status, 1) << Name;
        EXPECT_EQ(Lines(R.Err), 1) << R.Err;
        EXPECT_NE(R.Err.find(Unwritable), std::string::npos) << R.Err;
    }
    EXPECT_TRUE(fs::is_empty(Dir));
}
