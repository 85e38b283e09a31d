// Whole-or-nothing file writes through a temporary file in the target's folder (same file system,
// so the final rename is atomic), flushed to disk before the rename.
#include "platform/AtomicFile.h"

#include "platform/Types.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::string Reason(int Err) {
    return std::strerror(Err);
}

EFileError WriteError(const std::string& FileName, const std::string& Why) {
    return EFileError("Cannot write file \"" + FileName + "\": " + Why);
}

void SyncFile(const std::string& Path, const std::string& FileName) {
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) throw WriteError(FileName, Reason(errno));
    const int Rc = ::fsync(Fd);
    const int Err = errno;
    ::close(Fd);
    if (Rc != 0) throw WriteError(FileName, Reason(Err));
}

void SyncFolderOf(const std::string& FileName) {
    const auto Slash = FileName.find_last_of('/');
    const std::string Dir = Slash == std::string::npos ? "." : (Slash == 0 ? "/" : FileName.substr(0, Slash));
    const int Fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd >= 0) {
        ::fsync(Fd); // best effort: the data itself is already safe
        ::close(Fd);
    }
}

std::string MakeTempFile(const std::string& FileName) {
    std::string Pattern = FileName + ".tmp-XXXXXX";
    std::vector<char> Buf(Pattern.begin(), Pattern.end());
    Buf.push_back('\0');
    const int Fd = ::mkstemp(Buf.data());
    if (Fd < 0) throw WriteError(FileName, Reason(errno));
    // mkstemp makes the file private; the result should get the permissions any new file gets.
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    ::fchmod(Fd, 0666 & ~Mask);
    ::close(Fd);
    return std::string(Buf.data());
}
} // namespace

void WriteFileAtomically(const std::string& FileName,
                         const std::function<void(const std::string& TempPath)>& Write) {
    if (FileName.empty()) throw EFileError("Cannot write a file without a name");
    const std::string Temp = MakeTempFile(FileName);
    try {
        Write(Temp);
        SyncFile(Temp, FileName);
        if (::rename(Temp.c_str(), FileName.c_str()) != 0) throw WriteError(FileName, Reason(errno));
    } catch (const EGlyphora&) {
        ::unlink(Temp.c_str());
        throw;
    } catch (const std::exception& E) {
        ::unlink(Temp.c_str());
        throw WriteError(FileName, E.what());
    }
    SyncFolderOf(FileName);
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
