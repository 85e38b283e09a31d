// The program's command line, run as a real process without a display: exit statuses, the one-line
// error contract, and the pictures it writes.
#include "../export/PngReader.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TRun {
    int Status = -1;
    std::string Out, Err;
};

std::string Slurp(const fs::path& P) {
    std::ifstream In(P, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = fs::temp_directory_path() /
              ("glyphora-cli-" + std::string(Info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    // Runs the program with no display and no platform chosen, as on a build server.
    TRun Run(const std::vector<std::string>& Args, const std::vector<std::pair<std::string, std::string>>& Env = {}) {
        const fs::path Out = Dir / "stdout", Err = Dir / "stderr";
        const pid_t Pid = fork();
        if (Pid == 0) {
            const int O = open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int E = open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(O, 1);
            dup2(E, 2);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
            for (const auto& [Name, Value] : Env)
                setenv(Name.c_str(), Value.c_str(), 1);
            std::vector<char*> Argv{const_cast<char*>(GLYPHORA_EXE)};
            for (const auto& A : Args)
                Argv.push_back(const_cast<char*>(A.c_str()));
            Argv.push_back(nullptr);
            execv(GLYPHORA_EXE, Argv.data());
            _exit(127);
        }
        int WStatus = 0;
        waitpid(Pid, &WStatus, 0);
        TRun R;
        R.Status = WIFEXITED(WStatus) ? WEXITSTATUS(WStatus) : 128 + WTERMSIG(WStatus);
        R.Out = Slurp(Out);
        R.Err = Slurp(Err);
        fs::remove(Out);
        fs::remove(Err);
        return R;
    }

    static int Lines(const std::string& S) { return int(std::count(S.begin(), S.end(), '\n')); }

    fs::path Dir;
};

struct TBmpSize {
    int Width = 0, Height = 0, Bits = 0;
};

TBmpSize ReadBmpSize(const fs::path& P) {
    const std::string F = Slurp(P);
    TBmpSize S;
    if (F.size() < 54 || F[0] != 'B' || F[1] != 'M') return S;
    auto I32 = [&](int At) {
        return int(std::uint8_t(F[At]) | std::uint8_t(F[At + 1]) << 8 | std::uint8_t(F[At + 2]) << 16 |
                   std::uint32_t(std::uint8_t(F[At + 3])) << 24);
    };
    S.Width = I32(18);
    S.Height = I32(22);
    S.Bits = std::uint8_t(F[28]) | std::uint8_t(F[29]) << 8;
    return S;
}

} // namespace

TEST_F(Cli, VersionAndHelp) {
    const TRun V = Run({"--version"});
    EXPECT_EQ(V.Status, 0);
    EXPECT_EQ(V.Out, "glyphora 3.7.6\n");
    const TRun H = Run({"--help"});
    EXPECT_EQ(H.Status, 0);
    for (const char* Word : {"render TEXT -o FILE", "render --doc FILE.sym", "translate WORD", "eps-outline", "eps-3d", "start the designer",
                             "--set PATH=VALUE", "Effect.FontEffect.Shadow.Enabled"})
        EXPECT_NE(H.Out.find(Word), std::string::npos) << Word;
}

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
        std::string Shown;
        for (const auto& A : Args)
            Shown += A + " ";
        EXPECT_EQ(R.Status, 2) << Shown << R.Err;
        EXPECT_EQ(R.Err.rfind("glyphora: ", 0), 0u) << Shown << R.Err;
        EXPECT_NE(R.Err.find("usage: glyphora"), std::string::npos) << Shown << R.Err;
        EXPECT_FALSE(fs::exists(Png)) << Shown;
    }
    EXPECT_NE(Run({"render", "福", "-o", Png, "--set", "Effect.FontEffect.Shadow.Blurr=3"})
                  .Err.find("Effect.FontEffect.Shadow.Blurr"),
              std::string::npos);
}

TEST_F(Cli, FailuresExitWithOneAndOneLine) {
    const std::string Unwritable = (Dir / "no-such-dir" / "f.png").string();
    const TRun A = Run({"render", "福", "-o", Unwritable});
    EXPECT_EQ(A.Status, 1);
    EXPECT_EQ(Lines(A.Err), 1) << A.Err;
    EXPECT_NE(A.Err.find(Unwritable), std::string::npos) << A.Err;
    EXPECT_FALSE(fs::exists(Unwritable));

    const std::string Texture = (Dir / "missing-texture.png").string();
    const TRun B = Run({"render", "福", "-o", (Dir / "t.bmp").string(), "--set",
                        "Effect.FontEffect.Texture.Picture=" + Texture});
    EXPECT_EQ(B.Status, 1);
    EXPECT_EQ(Lines(B.Err), 1) << B.Err;
    EXPECT_NE(B.Err.find(Texture), std::string::npos) << B.Err;
    EXPECT_FALSE(fs::exists(Dir / "t.bmp"));

    const std::string UnwritableEps = (Dir / "no-such-dir" / "f.eps").string();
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
    const TRun R = Run({"render", "福", "-o", File.string()});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    const TReadPng P = ReadPng(File.string());
    ASSERT_TRUE(P.Ok);
    EXPECT_EQ(P.ColorType, 6);
    int Clear = 0, Ink = 0;
    for (int Y = 0; Y < P.Height; ++Y)
        for (int X = 0; X < P.Width; ++X) {
            const std::uint8_t* Px = P.At(X, Y);
            const bool White = Px[0] == 255 && Px[1] == 255 && Px[2] == 255;
            ASSERT_EQ(Px[3], White ? 0 : 255);
            Clear += Px[3] == 0;
            Ink += Px[0] < 64 && Px[1] < 64 && Px[2] < 64;
        }
    EXPECT_GT(Clear, 0);
    EXPECT_GT(Ink, 100); // a 133-pixel character in the window-text colour
    // The character is drawn at the form's 133-pixel size, not as a fallback box of a few pixels.
    EXPECT_GT(P.Width, 100);
    EXPECT_GT(P.Height, 100);
}

TEST_F(Cli, OptionsAndSetsReachTheLabel) {
    const fs::path Plain = Dir / "plain.bmp", Shadowed = Dir / "shadow.bmp", Small = Dir / "small.bmp";
    ASSERT_EQ(Run({"render", "A", "-o", Plain.string(), "--font", "DejaVu Sans", "--size", "60"}).Status, 0);
    const TRun R = Run({"render", "A", "-o", Shadowed.string(), "--font", "DejaVu Sans", "--size", "60",
                        "--set", "Effect.FontEffect.Shadow.Enabled=1", "--set", "Border=2", "--color",
                        "#FF0000", "--background", "clYellow"});
    ASSERT_EQ(R.Status, 0) << R.Err;
    ASSERT_EQ(Run({"render", "A", "-o", Small.string(), "--font=DejaVu Sans", "--size=30"}).Status, 0);
    const TBmpSize P = ReadBmpSize(Plain), S = ReadBmpSize(Shadowed), M = ReadBmpSize(Small);
    EXPECT_EQ(P.Bits, 24);
    // The form's shadow offsets 8 and 1 plus a border of 2 on each side.
    EXPECT_EQ(S.Width, P.Width + 8 + 4);
    EXPECT_EQ(S.Height, P.Height + 1 + 4);
    EXPECT_LT(M.Height, P.Height);
    // Yellow background in the corner (BMP stores B, G, R).
    const std::string F = Slurp(Shadowed);
    const std::uint32_t Bits = std::uint8_t(F[10]) | std::uint8_t(F[11]) << 8;
    EXPECT_EQ(std::uint8_t(F[Bits + 0]), 0x00);
    EXPECT_EQ(std::uint8_t(F[Bits + 1]), 0xFF);
    EXPECT_EQ(std::uint8_t(F[Bits + 2]), 0xFF);
}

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
    EXPECT_LT(fs::file_size(Best), fs::file_size(Fast));
}

// A headless job loads only what it uses: the dynamic loader's own record of the libraries it opened
// (LD_DEBUG=libs) shows no interpreter, no network module and, for the render job, no GL scene.
TEST_F(Cli, JobsLoadOnlyWhatTheyUse) {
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
        const fs::path Log = Dir / "ld";
        const TRun R = Run(C.Args, {{"LD_DEBUG", "libs"}, {"LD_DEBUG_OUTPUT", Log.string()}});
        EXPECT_EQ(R.Status, 0) << C.Args[0] << R.Err;
        std::string Loaded;
        for (const auto& E : fs::directory_iterator(Dir))
            if (E.path().filename().string().rfind("ld.", 0) == 0) {
                Loaded += Slurp(E.path());
                fs::remove(E.path());
            }
        EXPECT_NE(Loaded.find("calling init"), std::string::npos) << "the loader's record is empty";
        for (const std::string& Lib : C.Absent)
            EXPECT_EQ(Loaded.find(Lib), std::string::npos) << C.Args[0] << " loads " << Lib;
    }
}

TEST_F(Cli, TextMayStartWithADashAfterDoubleDash) {
    const fs::path File = Dir / "dash.bmp";
    const TRun R = Run({"render", "-o", File.string(), "--", "-1"});
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_GT(ReadBmpSize(File).Width, 0);
}

TEST_F(Cli, TranslatePrintsSymbolPinyinAndMeaningOneALine) {
    const TRun R = Run({"translate", "love"});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Out.rfind("爱\tài\t", 0), 0u) << R.Out.substr(0, 200);
    EXPECT_GT(Lines(R.Out), 3);
    // Every line has three fields, and a phrase of several words is one query.
    std::size_t At = 0;
    for (std::size_t End; (End = R.Out.find('\n', At)) != std::string::npos; At = End + 1)
        EXPECT_EQ(std::count(R.Out.begin() + long(At), R.Out.begin() + long(End), '\t'), 2)
            << R.Out.substr(At, End - At);
    const TRun Phrase = Run({"translate", "good", "luck"});
    EXPECT_EQ(Phrase.Status, 0) << Phrase.Err;
    EXPECT_NE(Phrase.Out.find("\t"), std::string::npos);

    const TRun None = Run({"translate", "xyzzyplugh"});
    EXPECT_EQ(None.Status, 1);
    EXPECT_EQ(None.Out, "");
    EXPECT_EQ(None.Err, "glyphora: no translation found for \"xyzzyplugh\"\n");
}
