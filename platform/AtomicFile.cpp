// Whole-or-nothing file writes through a temporary file in the target's folder (same file system,
// so the final rename is atomic), flushed to disk before the rename.
//
// What the name stands for decides the route. A symbolic link is followed (to its end, or to the
// missing file a dangling one names), so the link stays and the file it points to is replaced. A
// regular file is replaced by one with its permission bits and, where the process may set it, its
// owner: a private picture stays private. A FIFO or a character device is a pipeline's end or a
// device: the data is written through it directly (renaming over it would destroy the node), and a
// write error such as ENOSPC is the job's error. Anything else (a folder, a socket, a block device)
// is refused before anything is written.
//
// Preferred: an unnamed file (O_TMPFILE) that writers reach through /proc/self/fd/N; once flushed it
// is linked under a short hidden name and renamed over the target (link cannot replace a file). An
// interrupted write then leaves nothing behind at all. Elsewhere the file gets the short hidden name
// from the start. Named temporaries are listed in a fixed table that the SIGINT/SIGTERM handler
// walks with unlink only (async-signal-safe), before the signal ends the process as it would have.
#include "platform/AtomicFile.h"

#include "platform/Types.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::atomic<bool> AnonymousAllowed{true};

// ---- temporary names removed on SIGINT / SIGTERM ----

struct TTempSlot {
    std::atomic<int> State{0}; // 0 free, 1 being filled, 2 holds a path
    char Path[PATH_MAX];
};
TTempSlot TempSlots[32];

struct sigaction PreviousInt, PreviousTerm;

void RemoveTempsOnSignal(int Signal) {
    const struct sigaction& Previous = Signal == SIGINT ? PreviousInt : PreviousTerm;
    // Only when the signal ends the process: a program that handles it (or ignores it) goes on
    // writing, and its file must still be there.
    if (Previous.sa_handler == SIG_DFL && !(Previous.sa_flags & SA_SIGINFO)) {
        for (TTempSlot& Slot : TempSlots)
            if (Slot.State.load() == 2) ::unlink(Slot.Path);
        ::signal(Signal, SIG_DFL);
        ::raise(Signal);
        return;
    }
    if (Previous.sa_flags & SA_SIGINFO) {
        if (Previous.sa_sigaction) Previous.sa_sigaction(Signal, nullptr, nullptr);
    } else if (Previous.sa_handler != SIG_IGN && Previous.sa_handler != SIG_DFL) {
        Previous.sa_handler(Signal);
    }
}

void InstallSignalHandlers() {
    static const bool Installed = [] {
        struct sigaction Action {};
        Action.sa_handler = RemoveTempsOnSignal;
        sigemptyset(&Action.sa_mask);
        Action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, nullptr, &PreviousInt);
        ::sigaction(SIGTERM, nullptr, &PreviousTerm);
        // An ignored signal stays ignored (a background job started with nohup, say).
        if (PreviousInt.sa_handler != SIG_IGN) ::sigaction(SIGINT, &Action, nullptr);
        if (PreviousTerm.sa_handler != SIG_IGN) ::sigaction(SIGTERM, &Action, nullptr);
        return true;
    }();
    (void)Installed;
}

// Lists Path for removal on a signal for the scope's lifetime (silently not, when the table is full
// or the path too long: the write itself does not depend on it).
class TTempGuard {
public:
    explicit TTempGuard(const std::string& Path) {
        if (Path.size() >= PATH_MAX) return;
        for (TTempSlot& Slot : TempSlots) {
            int Free = 0;
            if (!Slot.State.compare_exchange_strong(Free, 1)) continue;
            std::memcpy(Slot.Path, Path.c_str(), Path.size() + 1);
            Slot.State.store(2);
            FSlot = &Slot;
            return;
        }
    }
    ~TTempGuard() {
        if (FSlot) FSlot->State.store(0);
    }
    TTempGuard(const TTempGuard&) = delete;
    TTempGuard& operator=(const TTempGuard&) = delete;

private:
    TTempSlot* FSlot = nullptr;
};

// ---- helpers ----

std::string Reason(int Err) {
    return std::strerror(Err);
}

EFileError WriteError(const std::string& FileName, const std::string& Why) {
    return EFileError("Cannot write file \"" + FileName + "\": " + Why);
}

void SyncFd(int Fd, const std::string& FileName) {
    if (::fsync(Fd) != 0) throw WriteError(FileName, Reason(errno));
}

void SyncFolderOf(const std::string& FileName) {
    const int Fd = ::open(FolderOf(FileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd >= 0) {
        ::fsync(Fd); // best effort: the data itself is already safe
        ::close(Fd);
    }
}

// ".gly-" and six random letters: 11 characters, whatever the target's name.
std::string ShortTempName(const std::string& Folder) {
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937 Random{std::random_device{}()};
    std::string Name = Folder + "/.gly-";
    for (int i = 0; i < 6; ++i)
        Name += Letters[Random() % (sizeof Letters - 1)];
    return Name;
}

class TFd {
public:
    explicit TFd(int Fd) : FFd(Fd) {}
    ~TFd() {
        if (FFd >= 0) ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    int Release() {
        const int Fd = FFd;
        FFd = -1;
        return Fd;
    }

private:
    int FFd;
};

// The file a name stands for once its symbolic links are followed; the name itself when it does not
// exist. Relative link text is read from the link's own folder.
std::string FollowLinks(const std::string& FileName) {
    std::string Path = FileName;
    for (int Hop = 0; Hop < 40; ++Hop) {
        struct stat St {};
        if (::lstat(Path.c_str(), &St) != 0 || !S_ISLNK(St.st_mode)) return Path;
        std::string Link(PATH_MAX, '\0');
        const ssize_t N = ::readlink(Path.c_str(), Link.data(), Link.size());
        if (N < 0) throw WriteError(FileName, Reason(errno));
        Link.resize(std::size_t(N));
        Path = Link[0] == '/' ? Link : FolderOf(Path) + "/" + Link;
    }
    throw WriteError(FileName, Reason(ELOOP));
}

void RunWriter(const std::string& FileName, const std::function<void(const std::string&)>& Write,
               const std::string& TempPath) {
    try {
        Write(TempPath);
    } catch (const EGlyphora&) {
        throw;
    } catch (const std::exception& E) {
        throw WriteError(FileName, E.what());
    }
}

// Gives the new file the old one's permission bits and owner. The owner is set first (changing it
// clears set-id bits); a process that may not give files away keeps its own, as QSaveFile does.
void KeepModeAndOwner(int Fd, const struct stat* Old, const std::string& FileName) {
    if (!Old) return;
    if (Old->st_uid != ::geteuid() || Old->st_gid != ::getegid()) (void)::fchown(Fd, Old->st_uid, Old->st_gid);
    if (::fchmod(Fd, Old->st_mode & 07777) != 0) throw WriteError(FileName, Reason(errno));
}

// Unnamed until complete. False (nothing written) when the folder's file system cannot do it.
bool WriteAnonymous(const std::string& FileName, const std::function<void(const std::string&)>& Write,
                    const struct stat* Old) {
#ifdef O_TMPFILE
    if (!AnonymousAllowed.load() || ::access("/proc/self/fd", X_OK) != 0) return false;
    const std::string Folder = FolderOf(FileName);
    TFd Fd(::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (Fd.Get() < 0) {
        const int Err = errno;
        if (Err == EOPNOTSUPP || Err == EISDIR || Err == EINVAL) return false; // no O_TMPFILE here
        throw WriteError(FileName, Reason(Err));
    }
    const std::string FdPath = "/proc/self/fd/" + std::to_string(Fd.Get());
    RunWriter(FileName, Write, FdPath);
    KeepModeAndOwner(Fd.Get(), Old, FileName);
    SyncFd(Fd.Get(), FileName);
    for (int Attempt = 0;; ++Attempt) {
        const std::string Short = ShortTempName(Folder);
        TTempGuard Guard(Short);
        if (::linkat(AT_FDCWD, FdPath.c_str(), AT_FDCWD, Short.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST && Attempt < 100) continue;
            throw WriteError(FileName, Reason(errno));
        }
        if (::rename(Short.c_str(), FileName.c_str()) != 0) {
            const int Err = errno;
            ::unlink(Short.c_str());
            throw WriteError(FileName, Reason(Err));
        }
        return true;
    }
#else
    (void)FileName;
    (void)Write;
    (void)Old;
    return false;
#endif
}

void WriteNamed(const std::string& FileName, const std::function<void(const std::string&)>& Write,
                const struct stat* Old) {
    const std::string Folder = FolderOf(FileName);
    std::string Temp;
    int RawFd = -1;
    for (int Attempt = 0; RawFd < 0; ++Attempt) {
        Temp = ShortTempName(Folder);
        RawFd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (RawFd < 0 && (errno != EEXIST || Attempt >= 100)) throw WriteError(FileName, Reason(errno));
    }
    TFd Fd(RawFd);
    TTempGuard Guard(Temp);
    try {
        RunWriter(FileName, Write, Temp);
        // The writer may have replaced the file under the same name; flush what the name holds now.
        TFd Written(::open(Temp.c_str(), O_RDONLY | O_CLOEXEC));
        if (Written.Get() < 0) throw WriteError(FileName, Reason(errno));
        KeepModeAndOwner(Written.Get(), Old, FileName);
        SyncFd(Written.Get(), FileName);
        if (::rename(Temp.c_str(), FileName.c_str()) != 0) throw WriteError(FileName, Reason(errno));
    } catch (...) {
        ::unlink(Temp.c_str());
        throw;
    }
}
// A FIFO or character device: the writer reaches the open node through /proc/self/fd/N, so a FIFO
// is opened once (waiting for its reader, as a shell redirection does) and never by name again.
void WriteThrough(const std::string& FileName, const std::function<void(const std::string&)>& Write) {
    TFd Fd(::open(FileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (Fd.Get() < 0) throw WriteError(FileName, Reason(errno));
    RunWriter(FileName, Write, "/proc/self/fd/" + std::to_string(Fd.Get()));
    if (::close(Fd.Release()) != 0 && errno != EINTR) throw WriteError(FileName, Reason(errno));
}

const char* RefusedKind(mode_t Mode) {
    if (S_ISDIR(Mode)) return "it is a folder";
    if (S_ISSOCK(Mode)) return "it is a socket";
    if (S_ISBLK(Mode)) return "it is a block device (only files, pipes and character devices are written)";
    return "it is not a file";
}
} // namespace

std::string FolderOf(const std::string& FileName) {
    const auto Slash = FileName.find_last_of('/');
    return Slash == std::string::npos ? "." : (Slash == 0 ? "/" : FileName.substr(0, Slash));
}

void SetAnonymousTempFiles(bool Allowed) {
    AnonymousAllowed.store(Allowed);
}

void WriteFileAtomically(const std::string& FileName,
                         const std::function<void(const std::string& TempPath)>& Write) {
    if (FileName.empty()) throw EFileError("Cannot write a file without a name");
    InstallSignalHandlers();
    const std::string Target = FollowLinks(FileName);
    struct stat St {};
    const bool Exists = ::stat(Target.c_str(), &St) == 0;
    if (!Exists && errno != ENOENT) throw WriteError(FileName, Reason(errno));
    if (Exists && (S_ISFIFO(St.st_mode) || S_ISCHR(St.st_mode))) return WriteThrough(FileName, Write);
    if (Exists && !S_ISREG(St.st_mode)) throw WriteError(FileName, RefusedKind(St.st_mode));
    const struct stat* Old = Exists ? &St : nullptr;
    if (!WriteAnonymous(Target, Write, Old)) WriteNamed(Target, Write, Old);
    SyncFolderOf(Target);
}

void WriteFileAtomically(const std::string& FileName, std::string_view Bytes) {
    WriteFileAtomically(FileName, [&](const std::string& Temp) {
        const int Fd = ::open(Temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (Fd < 0) throw WriteError(FileName, Reason(errno));
        std::size_t Done = 0;
        while (Done < Bytes.size()) {
            const ssize_t N = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
            if (N < 0 && errno == EINTR) continue;
            if (N <= 0) {
                const int Err = N < 0 ? errno : EIO;
                ::close(Fd);
                throw WriteError(FileName, Reason(Err));
            }
            Done += std::size_t(N);
        }
        if (::close(Fd) != 0) throw WriteError(FileName, Reason(errno));
    });
}
