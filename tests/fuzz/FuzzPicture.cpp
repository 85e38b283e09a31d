// Picture decoders (PNG, JPEG, BMP, ICO) on arbitrary bytes: a picture or EGlyphora, nothing else,
// and never more memory than a small budget allows.
#include "FuzzTarget.h"

#include "platform/ImageLimits.h"
#include "platform/Picture.h"
#include "platform/Types.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const int Fd = ::memfd_create("fuzz-picture", 0);
    if (Fd < 0) return 0;
    if (::ftruncate(Fd, 0) != 0 || ::pwrite(Fd, Data, Size, 0) != ssize_t(Size)) return 0;
    TPicture P;
    try {
        P.LoadFromFile("/proc/self/fd/" + std::to_string(Fd), std::uint64_t(16) << 20);
    } catch (const EGlyphora&) {
    }
    return 0;
}
