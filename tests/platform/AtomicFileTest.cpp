// Whole-or-nothing writes: temporary names that fit beside any valid name, and no temporary file
// left behind when the process is ended by SIGINT or SIGTERM in the middle of a write.
#include "platform/AtomicFile.h"

#include "TestFiles.h"
#include "platform/Types.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
std::string ReadAll(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), {}};
}

struct TAnonymousGuard {
    ~TAnonymousGuard() { SetAnonymousTempFiles(true); }
};

std::string Names(const TScratchDir& Dir) {
    std::string S;
    for (const auto& E : std::filesystem::directory_iterator(Dir.Path))
        S += E.path().filename().string() + " ";
    return S;
}
} // namespace

class AtomicWriteMode : public ::testing::TestWithParam<bool> {};

TEST_P(AtomicWriteMode, NameAtTheFileSystemLimitIsWritten) {
    TAnonymousGuard Guard;
    SetAnonymousTempFiles(GetParam());
    TScratchDir Dir;
    const long Max = ::pathconf(Dir.Path.c_str(), _PC_NAME_MAX);
    ASSERT_GT(Max, 16);
    for (const long Length : {Max - 10, Max}) {
        const std::string Name = std::string(std::size_t(Length - 4), 'n') + ".png";
        WriteFileAtomically(Dir.File(Name), std::string_view("picture"));
        EXPECT_EQ(ReadAll(Dir.File(Name)), "picture") << Length;
    }
    EXPECT_EQ(Dir.Count(), 2u) << Names(Dir);
}

TEST_P(AtomicWriteMode, ReplacesAnExistingFileAndLeavesNothingElse) {
    TAnonymousGuard Guard;
    SetAnonymousTempFiles(GetParam());
    TScratchDir Dir;
    const std::string Target = Dir.File("doc.png");
    WriteFileAtomically(Target, std::string_view("old"));
    WriteFileAtomically(Target, [](const std::string& Temp) { std::ofstream(Temp) << "new"; });
    EXPECT_EQ(ReadAll(Target), "new");
    EXPECT_EQ(Dir.Count(), 1u) << Names(Dir);
}

// The child writes half a file and waits; the signal must end it with nothing left in the folder.
TEST_P(AtomicWriteMode, InterruptedWriteLeavesNoTemporaryFile) {
    for (const int Signal : {SIGINT, SIGTERM}) {
        TScratchDir Dir;
        int Pipe[2];
        ASSERT_EQ(::pipe(Pipe), 0);
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            ::dup2(Pipe[1], 1);
            ::close(Pipe[0]);
            // A test runner started in the background may ignore SIGINT; the child must not.
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            const std::string Target = Dir.File("name.png");
            const char* Mode = GetParam() ? "anonymous" : "named";
            ::execl(GLYPHORA_ATOMIC_CHILD, GLYPHORA_ATOMIC_CHILD, Target.c_str(), Mode, nullptr);
            ::_exit(127);
        }
        ::close(Pipe[1]);
        char Ready[6] = {};
        ASSERT_EQ(::read(Pipe[0], Ready, 5), 5);
        ::close(Pipe[0]);
        EXPECT_STREQ(Ready, "ready");
        ::kill(Child, Signal);
        int Status = 0;
        ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
        EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Signal) << Status;
        EXPECT_EQ(Dir.Count(), 0u) << "signal " << Signal << ": " << Names(Dir);
    }
}

INSTANTIATE_TEST_SUITE_P(, AtomicWriteMode, ::testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "Unnamed" : "ShortName"; });
