// What a hostile user can hand the commands: output names that stand for devices, pipes, links and
// folders; inputs that would block or never end; a damaged program folder; texts past the caps; and
// the messages that come back.
#include "ProgramRun.h"
#include "cli/ModuleCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Hardening : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = FreshTestFolder("glyphora-hard");
    }
    void TearDown() override { fs::remove_all(Dir); }
    TRun Run(const std::vector<std::string>& Args) { return RunProgram(Args, {}, Dir / "run"); }
    static int Lines(const std::string& S) { return int(std::count(S.begin(), S.end(), '\n')); }
    fs::path Dir;
};

// A writer that failed before opening the FIFO leaves its reader waiting in open(): a writing end
// opened and closed here lets it see the end (and the test fail) instead of hanging.
void ReleaseReader(const fs::path& Fifo) {
    const int Fd = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (Fd >= 0) ::close(Fd);
}

mode_t KindOf(const fs::path& P) {
    struct stat St {};
    return ::lstat(P.c_str(), &St) == 0 ? St.st_mode & S_IFMT : 0;
}

// Every writer of the program: each command with the output kind it writes, and how that output begins.
struct TWriter {
    const char* Name;
    std::vector<std::string> Args; // before -o FILE
    const char* Extension;
    std::string Magic;
};

const TWriter Writers[] = {
    {"render PNG", {"render", "福", "--size", "40"}, ".png", "\x89PNG"},
    {"render BMP", {"render", "福", "--size", "40"}, ".bmp", "BM"},
    {"eps-outline", {"eps-outline", "福"}, ".eps", "%!PS"},
    {"eps-3d", {"eps-3d", "福"}, ".eps", "%!PS"},
    {"render design", {"render", "福"}, ".sym", "{"},
};

TEST_F(Hardening, EveryWriterFollowsTheRulesOfItsTarget) {
    for (const TWriter& W : Writers) {
        SCOPED_TRACE(W.Name);
        auto Args = [&](const fs::path& Out) {
            std::vector<std::string> A = W.Args;
            A.insert(A.end(), {"-o", Out.string()});
            return A;
        };
        fs::remove_all(Dir);
        fs::create_directories(Dir / "real");

        // A private file keeps its mode; a link is followed and kept; a dangling link gets its target.
        const fs::path Private = Dir / (std::string("private") + W.Extension);
        std::ofstream(Private) << "old";
        ::chmod(Private.c_str(), 0600);
        EXPECT_EQ(Run(Args(Private)).Status, 0);
        EXPECT_EQ(KindOf(Private), S_IFREG);
        EXPECT_EQ(fs::status(Private).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(Slurp(Private).substr(0, W.Magic.size()), W.Magic);

        const fs::path Real = Dir / "real" / (std::string("p") + W.Extension), Link = Dir / (std::string("link") + W.Extension);
        std::ofstream(Real) << "old";
        fs::create_symlink(Real, Link);
        EXPECT_EQ(Run(Args(Link)).Status, 0);
        EXPECT_EQ(KindOf(Link), S_IFLNK);
        EXPECT_EQ(Slurp(Real).substr(0, W.Magic.size()), W.Magic);

        const fs::path Dangling = Dir / (std::string("dangling") + W.Extension), Missing = Dir / "real" / "missing";
        fs::create_symlink(Missing, Dangling);
        EXPECT_EQ(Run(Args(Dangling)).Status, 0);
        EXPECT_EQ(KindOf(Dangling), S_IFLNK);
        EXPECT_EQ(Slurp(Missing).substr(0, W.Magic.size()), W.Magic);

        // A FIFO: the reader gets the whole output, and the FIFO stays.
        const fs::path Fifo = Dir / (std::string("pipe") + W.Extension);
        ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
        std::string Piped;
        std::thread Reader([&] { Piped = Slurp(Fifo); });
        const TRun P = Run(Args(Fifo));
        ReleaseReader(Fifo);
        Reader.join();
        EXPECT_EQ(P.Status, 0) << P.Err;
        EXPECT_EQ(KindOf(Fifo), S_IFIFO);
        EXPECT_EQ(Piped.substr(0, W.Magic.size()), W.Magic);
        EXPECT_EQ(Piped, Slurp(Private)) << "the pipe got less than the file";

        // A full device: exit 1 with the system's reason, and the node stays a device.
        const fs::path Full = Dir / (std::string("full") + W.Extension);
        ASSERT_EQ(::mknod(Full.c_str(), S_IFCHR | 0600, makedev(1, 7)), 0) << std::strerror(errno);
        const TRun F = Run(Args(Full));
        EXPECT_EQ(F.Status, 1);
        EXPECT_EQ(Lines(F.Err), 1) << F.Err;
        EXPECT_NE(F.Err.find("No space left on device"), std::string::npos) << F.Err;
        EXPECT_EQ(KindOf(Full), S_IFCHR);

        // A folder is refused, and stays.
        const fs::path Folder = Dir / (std::string("folder") + W.Extension);
        fs::create_directories(Folder / "inside");
        const TRun D = Run(Args(Folder));
        EXPECT_EQ(D.Status, 1);
        EXPECT_EQ(Lines(D.Err), 1) << D.Err;
        EXPECT_NE(D.Err.find("folder"), std::string::npos) << D.Err;
        EXPECT_TRUE(fs::is_directory(Folder / "inside"));
    }
}

// Pictures named as texture or background that would block in open() or never end.
TEST_F(Hardening, PictureInputsThatBlockOrFloodAreRefused) {
    const fs::path Fifo = Dir / "pipe.png", Zero = Dir / "zero.png";
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", Zero);
    for (const fs::path& Input : {Fifo, Zero})
        for (const std::string Property : {"Effect.FontEffect.Texture.Picture=", "Effect.BackGround="}) {
            SCOPED_TRACE(Property + Input.filename().string());
            const TRun R = Run({"render", "福", "-o", (Dir / "out.png").string(), "--set",
                                "Effect.FontEffect.Texture.Enabled=1", "--set", Property + Input.string()});
            EXPECT_EQ(R.Status, 1);
            EXPECT_EQ(Lines(R.Err), 1) << R.Err;
            EXPECT_NE(R.Err.find("not a regular file"), std::string::npos) << R.Err;
        }
    EXPECT_FALSE(fs::exists(Dir / "out.png"));
}

// A module cut short (or changed) is named as damaged in one line; the loader never maps it.
TEST_F(Hardening, DamagedModuleGivesOneLineNotSigbus) {
    const fs::path Built = fs::path(GLYPHORA_EXE).parent_path();
    fs::create_directories(Dir / "modules");
    fs::copy_file(Built / "glyphora", Dir / "glyphora");
    const fs::path Module = Built / "modules" / "glyphora-outline.so";
    fs::copy_file(Module.string() + ".check", Dir / "modules" / "glyphora-outline.so.check");
    std::string Bytes = Slurp(Module);
    struct TDamage {
        const char* Name;
        std::function<std::string(std::string)> Apply;
        const char* Says;
    } Damages[] = {
        {"truncated", [](std::string B) { return B.substr(0, B.size() / 2); }, "bytes, not the"},
        {"changed", [](std::string B) { B[B.size() / 2] ^= 0x5A; return B; }, "contents differ"},
    };
    for (const TDamage& D : Damages) {
        SCOPED_TRACE(D.Name);
        std::ofstream(Dir / "modules" / "glyphora-outline.so", std::ios::binary | std::ios::trunc) << D.Apply(Bytes);
        const TRun R = RunProgramAt((Dir / "glyphora").string(), {"eps-outline", "福", "-o", (Dir / "o.eps").string()}, {},
                                    Dir / "run");
        EXPECT_EQ(R.Status, 1) << R.Err;
        EXPECT_EQ(Lines(R.Err), 1) << R.Err;
        EXPECT_NE(R.Err.find("damaged"), std::string::npos) << R.Err;
        EXPECT_NE(R.Err.find(D.Says), std::string::npos) << R.Err;
    }
}

// The launcher's checksum is CRC-32C: the standard check value, the processor's instruction equal to
// the table at every length and alignment, and the line the build wrote equal to what the launcher
// computes for the module.
TEST(ModuleCheck, ChecksumAndBuildLineAgree) {
    EXPECT_EQ(ModuleCrc32c(0, "123456789", 9), 0xE3069283u);
    EXPECT_EQ(ModuleCrc32cPortable(0, "123456789", 9), 0xE3069283u);
    std::vector<unsigned char> Bytes(300);
    std::uint32_t Seed = 12345;
    for (unsigned char& B : Bytes)
        B = (Seed = Seed * 1103515245u + 12345u) >> 24;
    for (std::size_t Offset = 0; Offset < 8; ++Offset)
        for (std::size_t Length = 0; Length + Offset <= Bytes.size(); Length += 13)
            ASSERT_EQ(ModuleCrc32c(7, Bytes.data() + Offset, Length), ModuleCrc32cPortable(7, Bytes.data() + Offset, Length))
                << Offset << " " << Length;
    // Split anywhere, the running checksum is the whole one.
    EXPECT_EQ(ModuleCrc32c(ModuleCrc32c(0, Bytes.data(), 101), Bytes.data() + 101, 199),
              ModuleCrc32c(0, Bytes.data(), 300));

    const fs::path Module = fs::path(GLYPHORA_EXE).parent_path() / "modules" / "glyphora-render.so";
    std::string Line, Error;
    ASSERT_TRUE(ModuleCheckLine(Module.string(), Line, Error)) << Error;
    EXPECT_EQ(Slurp(Module.string() + ".check"), Line + "\n");
    EXPECT_FALSE(ModuleCheckLine(Module.string() + ".missing", Line, Error));
    EXPECT_FALSE(Error.empty());
}

// Texts and numbers past what a command takes: refused at once as bad arguments, in one line.
TEST_F(Hardening, OutlineTextAndNumbersPastTheCapsAreRefused) {
    const std::string Out = (Dir / "o.eps").string();
    std::string Long;
    for (int I = 0; I < 10001; ++I)
        Long += "\xE7\xA6\x8F"; // 福
    const TRun A = Run({"eps-outline", Long, "-o", Out, "--precision", "100"});
    EXPECT_EQ(A.Status, 2);
    EXPECT_NE(A.Err.find("at most 4096"), std::string::npos) << A.Err.substr(0, 400);
    EXPECT_LT(A.Err.size(), 2000u) << "the text was echoed";
    for (const std::string Precision : {" 5", "+5", "5 "}) {
        const TRun P = Run({"eps-outline", "福", "-o", Out, "--precision", Precision});
        EXPECT_EQ(P.Status, 2) << "'" << Precision << "'";
    }
    // Within the cap but past the memory limit: refused while converting, before the output grows.
    const TRun M = Run({"eps-outline", Long.substr(0, 4000 * 3), "-o", Out, "--precision", "100", "--memory-limit", "8M"});
    EXPECT_EQ(M.Status, 1);
    EXPECT_EQ(Lines(M.Err), 1) << M.Err;
    EXPECT_NE(M.Err.find("memory"), std::string::npos) << M.Err;
    EXPECT_FALSE(fs::exists(Out));
}

// Words the user types come back as one printable, short line.
TEST_F(Hardening, TranslateMessagesAreOneShortPrintableLine) {
    Run({"translate", "love"}); // a first run may add a line while it prepares the character data
    const std::vector<std::string> Words = {"zzqv\nqxzz", "\x1b]0;owned\x07zzqx\x1b[2J", std::string(100000, 'q')};
    for (const std::string& Word : Words) {
        const TRun R = Run({"translate", Word});
        EXPECT_EQ(R.Status, 1);
        EXPECT_EQ(Lines(R.Err), 1) << R.Err.substr(0, 300);
        EXPECT_EQ(R.Err.find('\x1b'), std::string::npos) << R.Err.substr(0, 300);
        EXPECT_LT(R.Err.size(), 400u);
    }
}

} // namespace
