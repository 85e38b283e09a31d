// Whole-or-nothing writes: temporary names that fit beside any valid name, and no temporary file
// left behind when the process is ended by SIGINT or SIGTERM in the middle of a write.
#include "platform/AtomicFile.h"

#include "TestFiles.h"
#include "platform/Types.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// A file that cannot be opened reads as an empty string, so comparing with the expected content
// also catches a missing file. On a FIFO the open waits for a writer and the read lasts until the
// writing end is closed.
std::string ReadAll(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), {}};
}

// Puts the unnamed mode back even when an ASSERT leaves the test early, so the named mode does not
// leak into later tests. It sets true rather than a remembered value.
struct TAnonymousGuard {
    ~TAnonymousGuard() { SetAnonymousTempFiles(true); }
};

// Used only in failure messages, to show what was left over; the order of the names is
// unspecified.
std::string Names(const TScratchDir& Dir) {
    std::string S;
    for (const auto& E : std::filesystem::directory_iterator(Dir.Path))
        S += E.path().filename().string() + " ";
    return S;
}
} // namespace

// The parameter goes to SetAnonymousTempFiles: true keeps unnamed temporary files, false forces
// the named fallback.
class AtomicWriteMode : public ::testing::TestWithParam<bool> {};

TEST_P(AtomicWriteMode, NameAtTheFileSystemLimitIsWritten) {
    TAnonymousGuard Guard;
    SetAnonymousTempFiles(GetParam());
    TScratchDir Dir;
    const long Max = ::pathconf(Dir.Path.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 on error or when there is no limit; the bound also keeps Length - 4 below
    // positive.
    ASSERT_GT(Max, 16);
    // With a limit of 255 the names are 245 and 255 characters long. At the full limit there is no
    // room to append even one character for a temporary name.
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
    // The callback form must write to the path it is handed, not to Target; the new content
    // reaches Target only through the replacement.
    WriteFileAtomically(Target, [](const std::string& Temp) { std::ofstream(Temp) << "new"; });
    EXPECT_EQ(ReadAll(Target), "new");
    EXPECT_EQ(Dir.Count(), 1u) << Names(Dir);
}

// The child writes half a file and waits; the signal must end it with nothing left in the folder.
TEST_P(AtomicWriteMode, InterruptedWriteLeavesNoTemporaryFile) {
    // No guard is needed here: the mode is passed to the helper as an argument and this process
    // keeps its own setting.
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
            // The helper reacts only to "named"; any other word leaves its default mode in place.
            const char* Mode = GetParam() ? "anonymous" : "named";
            ::execl(GLYPHORA_ATOMIC_CHILD, GLYPHORA_ATOMIC_CHILD, Target.c_str(), Mode, nullptr);
            ::_exit(127);
        }
        ::close(Pipe[1]);
        char Ready[6] = {};
        // Blocks until the helper is inside its write callback, so the signal lands in mid-write.
        // Five of the six bytes of "ready\n" are read, leaving the last array element as the
        // terminator. If exec fails, the child's exit closes the last writing end and the read
        // returns 0 instead of hanging.
        ASSERT_EQ(::read(Pipe[0], Ready, 5), 5);
        ::close(Pipe[0]);
        EXPECT_STREQ(Ready, "ready");
        ::kill(Child, Signal);
        int Status = 0;
        ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
        // The helper must die from the signal itself; a cleanup that ended in a normal exit would
        // fail here.
        EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == Signal) << Status;
        // Zero entries means that neither a temporary file nor a half-written target exists.
        EXPECT_EQ(Dir.Count(), 0u) << "signal " << Signal << ": " << Names(Dir);
    }
}

// What a target name may stand for, and what must become of it. Each row builds its target in a
// fresh folder, writes "new" to the name it returns and checks the folder afterwards.
struct TTargetCase {
    const char* Name;
    std::function<std::string(const TScratchDir&)> Make;
    const char* Refusal; // part of the error line, or nullptr when the write succeeds
    // Runs after a refusal as well as after a success, so it can prove that a refused target was
    // left alone.
    std::function<void(const TScratchDir&)> Check;
};

// lstat reports a link itself instead of what it points to. If it fails, the zeroed mode matches
// none of the S_IS... tests.
mode_t ModeOf(const std::string& Path) {
    struct stat St {};
    EXPECT_EQ(::lstat(Path.c_str(), &St), 0) << Path;
    return St.st_mode;
}

void MakeNode(const std::string& Path, mode_t Kind, dev_t Device) {
    // A fatal assertion returns only from this helper. The Make function that called it still
    // returns a name, so the loop over the cases has to check for the failure itself.
    ASSERT_EQ(::mknod(Path.c_str(), Kind | 0600, Device), 0) << Path << ": " << std::strerror(errno);
}

const TTargetCase TargetCases[] = {
    {"PrivateFileKeepsModeAndOwner",
     [](const TScratchDir& D) {
         D.Write("p.png", "old");
         ::chmod(D.File("p.png").c_str(), 0600);
         // Only root may give a file to another owner; for other users the row checks the mode
         // alone.
         if (::geteuid() == 0) {
             EXPECT_EQ(::chown(D.File("p.png").c_str(), 4321, 4322), 0);
         }
         return D.File("p.png");
     },
     nullptr,
     [](const TScratchDir& D) {
         struct stat St {};
         ASSERT_EQ(::stat(D.File("p.png").c_str(), &St), 0);
         // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
         // sticky bits.
         EXPECT_EQ(St.st_mode & 07777, 0600u);
         if (::geteuid() == 0) {
             EXPECT_EQ(St.st_uid, 4321u);
             EXPECT_EQ(St.st_gid, 4322u);
         }
         EXPECT_EQ(ReadAll(D.File("p.png")), "new");
     }},
    {"LinkIsFollowedAndKept",
     [](const TScratchDir& D) {
         std::filesystem::create_directory(D.Path / "real");
         D.Write("real/p.png", "old");
         // The relative target is resolved from the link's folder, not from the working directory
         // of the test.
         std::filesystem::create_symlink("real/p.png", D.Path / "link.png");
         return D.File("link.png");
     },
     nullptr,
     [](const TScratchDir& D) {
         // Replacing the link instead of following it would leave a regular file here, and
         // real/p.png would still hold "old".
         EXPECT_TRUE(S_ISLNK(ModeOf(D.File("link.png"))));
         EXPECT_EQ(ReadAll(D.File("real/p.png")), "new");
         EXPECT_EQ(D.Count(), 2u) << Names(D);
     }},
    {"DanglingLinkCreatesItsTarget",
     [](const TScratchDir& D) {
         // missing.png does not exist yet; the write has to create it where the link points and
         // keep the link.
         std::filesystem::create_symlink("missing.png", D.Path / "link.png");
         return D.File("link.png");
     },
     nullptr,
     [](const TScratchDir& D) {
         EXPECT_TRUE(S_ISLNK(ModeOf(D.File("link.png"))));
         EXPECT_EQ(ReadAll(D.File("missing.png")), "new");
     }},
    {"FullCharacterDeviceFailsAndStays",
     [](const TScratchDir& D) {
         // Writes to this device fail with ENOSPC, whose message is the refusal text expected
         // below.
         MakeNode(D.File("full.eps"), S_IFCHR, makedev(1, 7)); // the node of /dev/full
         return D.File("full.eps");
     },
     "No space left on device",
     [](const TScratchDir& D) { EXPECT_TRUE(S_ISCHR(ModeOf(D.File("full.eps")))); }},
    {"NullDeviceTakesTheDataAndStays",
     [](const TScratchDir& D) {
         // On Linux this is the null device, which discards what it is given. A writer that
         // renamed a file over it would leave a regular file, which the check detects.
         MakeNode(D.File("null.png"), S_IFCHR, makedev(1, 3));
         return D.File("null.png");
     },
     nullptr,
     [](const TScratchDir& D) {
         EXPECT_TRUE(S_ISCHR(ModeOf(D.File("null.png"))));
         EXPECT_EQ(D.Count(), 1u) << Names(D);
     }},
    {"FolderIsRefused",
     [](const TScratchDir& D) {
         std::filesystem::create_directory(D.Path / "out.png");
         return D.File("out.png");
     },
     "it is a folder", [](const TScratchDir& D) { EXPECT_TRUE(S_ISDIR(ModeOf(D.File("out.png")))); }},
    {"SocketIsRefused",
     [](const TScratchDir& D) {
         // bind creates the socket's entry in the folder, and closing the descriptor does not
         // remove it, so the write meets a socket with no listener.
         const int Fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un Address{};
         Address.sun_family = AF_UNIX;
         const std::string Path = D.File("s.png");
         // Copying at most size - 1 bytes into the zeroed structure keeps the path terminated.
         std::strncpy(Address.sun_path, Path.c_str(), sizeof Address.sun_path - 1);
         EXPECT_EQ(::bind(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
         ::close(Fd);
         return Path;
     },
     "it is a socket", [](const TScratchDir& D) { EXPECT_TRUE(S_ISSOCK(ModeOf(D.File("s.png")))); }},
    {"BlockDeviceIsRefused",
     [](const TScratchDir& D) {
         MakeNode(D.File("disk.png"), S_IFBLK, makedev(7, 0));
         return D.File("disk.png");
     },
     "block device", [](const TScratchDir& D) { EXPECT_TRUE(S_ISBLK(ModeOf(D.File("disk.png")))); }},
};

TEST_P(AtomicWriteMode, EveryKindOfTargetIsReplacedWrittenThroughOrRefused) {
    TAnonymousGuard Guard;
    SetAnonymousTempFiles(GetParam());
    for (const TTargetCase& Case : TargetCases) {
        SCOPED_TRACE(Case.Name);
        // A new folder for each row keeps the entry counts in the checks independent of earlier
        // rows.
        TScratchDir Dir;
        const std::string Target = Case.Make(Dir);
        if (::testing::Test::HasFatalFailure()) continue; // mknod needs root
        if (Case.Refusal) {
            try {
                WriteFileAtomically(Target, std::string_view("new"));
                ADD_FAILURE() << "no error";
            } catch (const EFileError& E) {
                // Only a part of the message is compared, so the wording around the reason may
                // change.
                EXPECT_NE(std::string(E.what()).find(Case.Refusal), std::string::npos) << E.what();
            }
        } else {
            WriteFileAtomically(Target, std::string_view("new"));
        }
        Case.Check(Dir);
    }
}

// A pipeline's reader gets the whole output; the FIFO is still a FIFO afterwards.
TEST_P(AtomicWriteMode, FifoIsWrittenThroughToItsReader) {
    TAnonymousGuard Guard;
    SetAnonymousTempFiles(GetParam());
    TScratchDir Dir;
    const std::string Fifo = Dir.File("pipe.png");
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    // One MiB is more than a Linux pipe holds by default (64 KiB), so the write can finish only
    // while the reader is draining it; hence the thread.
    const std::string Payload(1 << 20, 'x');
    std::string Received;
    std::thread Reader([&] { Received = ReadAll(Fifo); });
    // An exception that skipped the join would destroy a joinable std::thread, which terminates
    // the whole test program.
    try {
        WriteFileAtomically(Fifo, std::string_view(Payload));
    } catch (const EGlyphora& E) {
        ADD_FAILURE() << E.what();
    }
    // Should the write have failed before opening the FIFO, the reader still waits in open().
    if (const int Fd = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK); Fd >= 0) ::close(Fd);
    // Received belongs to the reader thread until this join; reading it earlier would be a data
    // race.
    Reader.join();
    EXPECT_EQ(Received.size(), Payload.size());
    EXPECT_TRUE(S_ISFIFO(ModeOf(Fifo)));
    EXPECT_EQ(Dir.Count(), 1u) << Names(Dir);
}

// Runs each test above once per mode; the name function makes the suffix readable, as in
// FifoIsWrittenThroughToItsReader/Unnamed.
INSTANTIATE_TEST_SUITE_P(, AtomicWriteMode, ::testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "Unnamed" : "ShortName"; });
