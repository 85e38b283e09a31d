// glyphora eps-3d as a real process on a machine without a display: the file it writes, its
// argument errors, and the one-line failure when OpenGL is missing or the file cannot be written.
#include "ProgramRun.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the eps-3d command as a child process and judges it by its exit status, its error text and
// the file it writes. The fixture gives every test a fresh folder and deletes it afterwards; Run
// puts the command name in front of the test's arguments and hands them to RunProgram. Successful
// runs are read back with Slurp and compared as bytes. Refused and failed runs must leave the
// folder empty, so a test that expects this must not put files of its own there first.
class Eps3dCli : public ::testing::Test {
protected:
    fs::path Dir;
    void SetUp() override {
        Dir = FreshTestFolder("glyphora-eps3d-cli");
    }
    void TearDown() override { fs::remove_all(Dir); }

    // No DISPLAY, no WAYLAND_DISPLAY, no platform chosen; Env adds variables.
    TRun Run(const std::vector<std::string>& Args, const std::vector<std::pair<std::string, std::string>>& Env = {}) {
        std::vector<std::string> Full{"eps-3d"};
        Full.insert(Full.end(), Args.begin(), Args.end());
        return RunProgram(Full, Env, Dir.parent_path() / Dir.filename().string());
    }
};

TEST_F(Eps3dCli, WritesTheCharacterWithoutADisplay) {
    const fs::path Out = Dir / "f.eps";
    const TRun R = Run({"福", "-o", Out.string()});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    const std::string Doc = Slurp(Out);
    // rfind with start position 0 can match only at the beginning, so this is a "starts with" test
    // that does not search the whole document.
    EXPECT_EQ(Doc.rfind("%!PS-Adobe-2.0 EPSF-2.0\r\n%%BoundingBox: 0 0 600 385\r\n", 0), 0u);
    EXPECT_NE(Doc.find(" T\r\n"), std::string::npos);
    // 22 is the length of the expected ending: three line ends of 2 bytes and two words of 8.
    // Change the number together with the text.
    EXPECT_EQ(Doc.substr(Doc.size() - 22), "\r\ngrestore\r\nshowpage\r\n");
    // The nullpage device produces no picture, so this asks only whether Ghostscript can run the
    // whole document without a PostScript error.
    const std::string Gs = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + Out.string() + "' 2>&1";
    EXPECT_EQ(std::system(Gs.c_str()), 0);
}

// The context is made without LLVM's vertex pipeline unless the user asks for it; the file is the
// same byte for byte either way, and with Mesa's other software driver too.
TEST_F(Eps3dCli, SameFileWhicheverVertexPipelineMesaRuns) {
    const std::vector<std::pair<const char*, std::vector<std::pair<std::string, std::string>>>> Ways{
        {"the program's choice", {}},
        {"LLVM asked for", {{"DRAW_USE_LLVM", "1"}}},
        {"softpipe", {{"GALLIUM_DRIVER", "softpipe"}}},
    };
    // The first round's document, the reference for the later rounds. The size check below
    // guarantees it is not empty once set, so emptiness marks the first round.
    std::string First;
    for (const auto& [Name, Env] : Ways) {
        const fs::path Out = Dir / "w.eps";
        const TRun R = Run({"福禄寿喜", "-o", Out.string(), "--extrusion", "0.3"}, Env);
        ASSERT_EQ(R.Status, 0) << Name << ": " << R.Err;
        const std::string Doc = Slurp(Out);
        ASSERT_GT(Doc.size(), 1000u) << Name;
        // Comparing inside EXPECT_TRUE keeps two whole documents out of the failure message, which
        // EXPECT_EQ would print.
        if (First.empty()) First = Doc;
        else EXPECT_TRUE(Doc == First) << Name << " differs";
    }
}

TEST_F(Eps3dCli, ExtrusionAndFontOptions) {
    const fs::path Flat = Dir / "flat.eps", Deep = Dir / "deep.eps", Kai = Dir / "kai.eps";
    ASSERT_EQ(Run({"福", "-o", Flat.string()}).Status, 0);
    // Also covers the other spellings: the value joined with "=", an option ahead of the text, and
    // the long form of -o.
    ASSERT_EQ(Run({"--extrusion=0.25", "福", "--output", Deep.string()}).Status, 0);
    ASSERT_EQ(Run({"福", "-o", Kai.string(), "--font", "楷体"}).Status, 0);
    // Multiplying before dividing keeps the integer result close to one and a half times: 1001
    // bytes give 3003 / 2 = 1501.
    EXPECT_GT(fs::file_size(Deep), fs::file_size(Flat) * 3 / 2);
    EXPECT_NE(Slurp(Kai), Slurp(Flat));
}

TEST_F(Eps3dCli, BadArgumentsExitWithStatusTwo) {
    const std::string Out = (Dir / "x.eps").string();
    // In order: no output file, no text, a negative, a non-numeric and a not-a-number extrusion, a
    // malformed limit, an option this command refuses, and two texts. "nan" needs its own case
    // because the C number parsers accept it.
    const std::vector<std::vector<std::string>> Cases{
        {"福"},
        {"-o", Out},
        {"福", "-o", Out, "--extrusion", "-1"},
        {"福", "-o", Out, "--extrusion", "deep"},
        {"福", "-o", Out, "--extrusion", "nan"},
        {"福", "-o", Out, "--memory-limit", "lots"},
        {"福", "-o", Out, "--size", "12"},
        {"福", "字", "-o", Out},
    };
    for (const auto& Args : Cases) {
        const TRun R = Run(Args);
        EXPECT_EQ(R.Status, 2) << Args.size() << " arguments: " << R.Err;
        EXPECT_NE(R.Err.find("glyphora: "), std::string::npos);
    }
    // One check after the loop is enough, since no case may create anything.
    EXPECT_TRUE(fs::is_empty(Dir));
}

TEST_F(Eps3dCli, FailuresExitWithStatusOneAndLeaveNoFile) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        std::vector<std::pair<std::string, std::string>> Env;
        const char* Message;
    };
    const std::string Out = (Dir / "f.eps").string();
    // These command lines are well formed, so the job itself has to fail, which is status 1 and
    // not 2. The 300 letters exceed the 256 named in the message, and the folder "no" is never
    // created.
    const std::vector<TCase> Cases{
        {"no EGL vendor", {"福", "-o", Out}, {{"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/none.json"}}, "EGL"},
        {"folder missing", {"福", "-o", (Dir / "no" / "f.eps").string()}, {}, "Cannot write file"},
        {"text too long", {std::string(300, 'a'), "-o", Out}, {}, "at most 256"},
        {"capture over the memory limit", {"福禄寿喜", "-o", Out, "--memory-limit", "16M"}, {}, "more than the limit"},
    };
    for (const auto& C : Cases) {
        const TRun R = Run(C.Args, C.Env);
        EXPECT_EQ(R.Status, 1) << C.Name;
        EXPECT_NE(R.Err.find(C.Message), std::string::npos) << C.Name << ": " << R.Err;
        // Exactly one newline means a single finished line, with no library chatter around it.
        EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << C.Name << ": " << R.Err;
        // Checked in every round because the cases share the folder: a leftover is then blamed on
        // the case that made it.
        EXPECT_TRUE(fs::is_empty(Dir)) << C.Name;
    }
}

TEST_F(Eps3dCli, EmptyTextWritesTheEmptyDocument) {
    const fs::path Out = Dir / "empty.eps";
    ASSERT_EQ(Run({"", "-o", Out.string()}).Status, 0);
    const std::string Doc = Slurp(Out);
    // The two blank lines between the background fill and grestore show that nothing is drawn for
    // an empty text, which counts as success.
    EXPECT_NE(Doc.find("0 0 600 385 rectfill\r\n\r\n\r\ngrestore\r\nshowpage\r\n"), std::string::npos);
}

} // namespace
