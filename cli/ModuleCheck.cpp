/*
 * Computes the size and CRC-32C line of a file and compares it with the line stored beside it.
 * ModuleCheckLine streams the file through ModuleCrc32c, which picks the processor's instruction
 * or the table loop at run time; both must give the same value, as the line may be written on one
 * machine and compared on another. ModuleDamage first settles the cheap cases, a missing line or a
 * wrong size, and reads the whole file only when the size agrees.
 */
#include "cli/ModuleCheck.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace {

// CRC-32C (Castagnoli), reflected polynomial 0x82F63B78.
constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> T{};
    // Each entry is one byte taken through eight steps: 128 shifts right seven times to 1, and the
    // eighth step turns that into 0x82F63B78, so T[128] is the polynomial itself.
    for (std::uint32_t I = 0; I < 256; ++I) {
        std::uint32_t C = I;
        for (int K = 0; K < 8; ++K)
            C = (C & 1) ? (C >> 1) ^ 0x82F63B78u : C >> 1;
        T[I] = C;
    }
    return T;
}
constexpr std::array<std::uint32_t, 256> Table = MakeTable();

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) std::uint32_t Crc32cHardware(std::uint32_t Crc, const std::uint8_t* P,
                                                                 std::size_t N) {
    // Crc is inverted here and the result again on return, so a result passed back in as Crc
    // continues the same checksum: start with 0 and feed a file piece by piece.
    std::uint64_t C = ~Crc;
    for (; N >= 8; P += 8, N -= 8) {
        std::uint64_t V;
        // P may have any alignment, so the eight bytes are copied rather than read through a cast
        // pointer.
        std::memcpy(&V, P, 8);
        C = _mm_crc32_u64(C, V);
    }
    std::uint32_t C32 = std::uint32_t(C);
    for (; N; ++P, --N)
        C32 = _mm_crc32_u8(C32, *P);
    return ~C32;
}
#endif

} // namespace

std::uint32_t ModuleCrc32cPortable(std::uint32_t Crc, const void* Data, std::size_t Size) {
    const auto* P = static_cast<const std::uint8_t*>(Data);
    std::uint32_t C = ~Crc;
    for (std::size_t I = 0; I < Size; ++I)
        C = Table[(C ^ P[I]) & 0xFF] ^ (C >> 8);
    return ~C;
}

std::uint32_t ModuleCrc32c(std::uint32_t Crc, const void* Data, std::size_t Size) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("sse4.2"))
        return Crc32cHardware(Crc, static_cast<const std::uint8_t*>(Data), Size);
#endif
    return ModuleCrc32cPortable(Crc, Data, Size);
}

bool ModuleCheckLine(const std::string& Path, std::string& Line, std::string& Error) {
    // Without O_NONBLOCK, opening a pipe that has no writer would hang before its type can be
    // refused below.
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) {
        Error = std::strerror(errno);
        return false;
    }
    struct stat St {};
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
        ::close(Fd);
        Error = "it is not a regular file";
        return false;
    }
    std::uint32_t Crc = 0;
    static char Buffer[1 << 16];
    for (;;) {
        const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) {
            Error = std::strerror(errno);
            ::close(Fd);
            return false;
        }
        if (N == 0) break;
        Crc = ModuleCrc32c(Crc, Buffer, std::size_t(N));
    }
    ::close(Fd);
    char Hex[9];
    std::snprintf(Hex, sizeof Hex, "%08x", Crc);
    Line = std::to_string(St.st_size) + " " + Hex;
    return true;
}

// Empty when File matches the size and checksum the build recorded beside it, else why not.
std::string ModuleDamage(const std::string& File) {
    std::string Expected;
    {
        const int Fd = ::open((File + ".check").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (Fd < 0) return "its check line (" + File + ".check) is missing";
        char Line[128];
        const ssize_t N = ::read(Fd, Line, sizeof Line - 1);
        ::close(Fd);
        if (N <= 0) return "its check line is empty";
        Expected.assign(Line, std::size_t(N));
        while (!Expected.empty() && (Expected.back() == '\n' || Expected.back() == '\r'))
            Expected.pop_back();
    }
    struct stat St {};
    if (::stat(File.c_str(), &St) != 0) return std::strerror(errno);
    if (!S_ISREG(St.st_mode)) return "it is not a regular file";
    const std::string Size = std::to_string(St.st_size);
    // The space is part of the comparison, so a size of 12 does not pass for the start of "120
    // ...".
    if (Expected.compare(0, Size.size() + 1, Size + " ") != 0)
        return "it has " + Size + " bytes, not the " + Expected.substr(0, Expected.find(' ')) + " it was built with";
    std::string Actual, Error;
    if (!ModuleCheckLine(File, Actual, Error)) return Error;
    if (Actual != Expected) return "its contents differ from the build's";
    return {};
}
