// Reading through one open descriptor: the checks and the read see the same file, so a name swapped
// for a FIFO between a check and the open cannot block the program.
#include "platform/InputFile.h"

#include "platform/ImageLimits.h"
#include "platform/Types.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Reads a whole regular file into memory, or only checks it, under a size cap given by the caller.
// TReadFd opens the file and tests its type and size on the open descriptor, then ReadAll fills a
// vector or a string from that same descriptor. Each failure becomes an EFileError worded by
// Refused, with KindOf supplying the reason for a wrong file type.
std::string KindOf(mode_t Mode) {
    if (S_ISDIR(Mode)) return "it is a folder";
    if (S_ISFIFO(Mode)) return "it is a FIFO (a pipe)";
    if (S_ISCHR(Mode)) return "it is a character device";
    if (S_ISBLK(Mode)) return "it is a block device";
    if (S_ISSOCK(Mode)) return "it is a socket";
    return "it is not a file";
}

// Only builds the exception; the caller throws it.
EFileError Refused(const std::string& What, const std::string& FileName, const std::string& Why) {
    return EFileError("Cannot read " + What + " \"" + FileName + "\": " + Why);
}

class TReadFd {
public:
    TReadFd(const std::string& FileName, std::uint64_t MaxBytes, const std::string& What) {
        // O_NONBLOCK lets the open of a FIFO without a writer return at once, so the type test
        // below can refuse it. O_NOCTTY keeps a terminal device from becoming the controlling
        // terminal.
        FFd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (FFd < 0) throw Refused(What, FileName, std::strerror(errno));
        struct stat St {};
        if (::fstat(FFd, &St) != 0) throw Refused(What, FileName, std::strerror(errno));
        // The type comes before the size because st_size is a dependable byte count only for a
        // regular file.
        if (!S_ISREG(St.st_mode)) throw Refused(What, FileName, KindOf(St.st_mode) + ", not a regular file");
        if (std::uint64_t(St.st_size) > MaxBytes)
            throw Refused(What, FileName,
                          "it is " + DescribeBytes(std::uint64_t(St.st_size)) + ", more than the " +
                              DescribeBytes(MaxBytes) + " a " + What + " may have");
        FSize = std::uint64_t(St.st_size);
    }
    ~TReadFd() {
        if (FFd >= 0) ::close(FFd);
    }
    TReadFd(const TReadFd&) = delete;
    TReadFd& operator=(const TReadFd&) = delete;

    // Reads up to MaxBytes + 1 so that a file that grew after the check is noticed, not cut short.
    template <class TBuffer>
    TBuffer ReadAll(const std::string& FileName, std::uint64_t MaxBytes, const std::string& What) {
        // The parentheses matter: they select the count-and-value constructor, where braces would
        // make a two-element list.
        TBuffer Data(std::size_t(FSize), 0);
        std::size_t Done = 0;
        for (;;) {
            // A full buffer must grow before the next read, as a read of zero bytes returns 0 and
            // would look like the end of the file. With a 10-byte file and a cap of 100, the
            // buffer grows to 101 and the next read returns 0.
            if (Done == Data.size()) {
                if (Data.size() > MaxBytes) break;
                Data.resize(std::min<std::uint64_t>(MaxBytes + 1, Data.size() + 65536));
            }
            const ssize_t N = ::read(FFd, Data.data() + Done, Data.size() - Done);
            // A signal interrupted the call before any byte arrived, so the same read is repeated.
            if (N < 0 && errno == EINTR) continue;
            if (N < 0) throw Refused(What, FileName, std::strerror(errno));
            if (N == 0) break;
            Done += std::size_t(N);
        }
        if (Done > MaxBytes) throw Refused(What, FileName, "it grows while it is read");
        // Cuts off the unused zero bytes. A file that shrank after the check yields its shorter
        // content without an error.
        Data.resize(Done);
        return Data;
    }

private:
    int FFd = -1;
    std::uint64_t FSize = 0;
};
} // namespace

std::vector<std::uint8_t> ReadRegularFile(const std::string& FileName, std::uint64_t MaxBytes,
                                          const std::string& What) {
    TReadFd Fd(FileName, MaxBytes, What);
    return Fd.ReadAll<std::vector<std::uint8_t>>(FileName, MaxBytes, What);
}

std::string ReadRegularFileText(const std::string& FileName, std::uint64_t MaxBytes, const std::string& What) {
    TReadFd Fd(FileName, MaxBytes, What);
    return Fd.ReadAll<std::string>(FileName, MaxBytes, What);
}

void CheckRegularFile(const std::string& FileName, std::uint64_t MaxBytes, const std::string& What) {
    // The constructor makes all the checks, so building the object is enough.
    TReadFd Fd(FileName, MaxBytes, What);
}
