// Huge-page blocks for large buffers.
//
// A first touch of a 4 KiB page costs a fault (microseconds each on a virtual machine), and a picture
// of a few megabytes has thousands of them, often more than the pixel work itself. A block aligned to
// 2 MiB and marked MADV_HUGEPAGE is faulted in 2 MiB at a time where the kernel's transparent huge
// pages are in "madvise" or "always" mode (elsewhere the advice is ignored and the pages are small).
// Freed blocks stay with the thread that freed them, a few of them and a bounded number of bytes, so
// the next picture of a batch finds its buffers already faulted in; each thread keeps its own, so no
// lock is taken, and a block freed on another thread than it came from is simply kept by that one.
#include "platform/LargeBuffer.h"

#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <unordered_map>

// Under AddressSanitizer the blocks are poisoned beyond the bytes asked for and while kept, so that
// an overrun or a use after release of a large buffer is still caught, as with malloc.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define GLYPHORA_POISON(P, N) ASAN_POISON_MEMORY_REGION((P), (N))
#define GLYPHORA_UNPOISON(P, N) ASAN_UNPOISON_MEMORY_REGION((P), (N))
#else
#define GLYPHORA_POISON(P, N) ((void)(P), (void)(N))
#define GLYPHORA_UNPOISON(P, N) ((void)(P), (void)(N))
#endif

namespace {
constexpr std::size_t Unit = std::size_t(2) << 20;
constexpr int MaxKeptBlocks = 8;
constexpr std::size_t MaxKeptBytes = std::size_t(64) << 20;

// Blocks are whole 2 MiB units, all of them backed by huge pages: a pixel buffer is written whole,
// and zeroing the rest of its last unit costs less than faulting that part in 4 KiB at a time.
// Buffers that are only partly written (a compressor's bound) do better with malloc.
std::size_t Units(std::size_t Bytes) {
    return (Bytes + Unit - 1) / Unit * Unit;
}

void* MapBlock(std::size_t Size) {
    // Over-map by a unit and cut the ends so that the block starts on a 2 MiB boundary.
    void* Raw = ::mmap(nullptr, Size + Unit, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Raw == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t Start = reinterpret_cast<std::uintptr_t>(Raw);
    const std::uintptr_t Aligned = (Start + Unit - 1) / Unit * Unit;
    if (Aligned > Start) ::munmap(Raw, Aligned - Start);
    if (const std::uintptr_t Tail = Start + Size + Unit - (Aligned + Size); Tail > 0)
        ::munmap(reinterpret_cast<void*>(Aligned + Size), Tail);
    void* Block = reinterpret_cast<void*>(Aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(Block, Size, MADV_HUGEPAGE); // advice only: without huge pages the block works as well
#endif
    return Block;
}

void Unmap(void* P, std::size_t Size) noexcept {
    GLYPHORA_UNPOISON(P, Size); // the addresses may be mapped again for someone else
    ::munmap(P, Size);
}

// Hands out Bytes of a block of Size: the rest is out of bounds.
void* HandOut(void* P, std::size_t Bytes, std::size_t Size) {
    GLYPHORA_UNPOISON(P, Bytes);
    GLYPHORA_POISON(static_cast<char*>(P) + Bytes, Size - Bytes);
    return P;
}

struct TKept {
    struct TBlock {
        void* P;
        std::size_t Size;
    };
    TBlock Blocks[MaxKeptBlocks];
    int Count = 0;
    std::size_t Bytes = 0;
    std::uint64_t Mapped = 0, Reused = 0;

    ~TKept() { Trim(); }
    void Trim() noexcept {
        for (int i = 0; i < Count; ++i)
            Unmap(Blocks[i].P, Blocks[i].Size);
        Count = 0;
        Bytes = 0;
    }
};

TKept& Kept() {
    thread_local TKept K;
    return K;
}

// The mapped size of every block in use: a request may be served by a larger kept block, and the
// block goes back whole, on whichever thread frees it. A few blocks a picture, so one lock is cheap.
std::mutex GSizesLock;
std::unordered_map<void*, std::size_t>& Sizes() {
    static auto* M = new std::unordered_map<void*, std::size_t>; // outlives every thread's cache
    return *M;
}

void* InUse(void* P, std::size_t Size) {
    try {
        std::lock_guard<std::mutex> Lock(GSizesLock);
        Sizes()[P] = Size;
    } catch (...) {
        Unmap(P, Size);
        throw std::bad_alloc();
    }
    return P;
}
} // namespace

void* AllocateLarge(std::size_t Bytes) {
    if (Bytes < LargeBufferThreshold) {
        if (void* P = std::malloc(Bytes ? Bytes : 1)) return P;
        throw std::bad_alloc();
    }
    const std::size_t Size = Units(Bytes);
    TKept& K = Kept();
    // The smallest kept block that holds the request.
    int Best = -1;
    for (int i = 0; i < K.Count; ++i)
        if (K.Blocks[i].Size >= Size && (Best < 0 || K.Blocks[i].Size < K.Blocks[Best].Size)) Best = i;
    if (Best >= 0) {
        const TKept::TBlock B = K.Blocks[Best];
        K.Bytes -= B.Size;
        K.Blocks[Best] = K.Blocks[--K.Count];
        ++K.Reused;
        return HandOut(InUse(B.P, B.Size), Bytes, B.Size);
    }
    // None is large enough: the smaller ones go back to the kernel first, so that a picture's peak
    // is not its buffers plus the ones it has outgrown. A batch of like pictures asks for the same
    // sizes again and still finds each of them kept.
    for (int i = 0; i < K.Count;) {
        if (K.Blocks[i].Size < Size) {
            Unmap(K.Blocks[i].P, K.Blocks[i].Size);
            K.Bytes -= K.Blocks[i].Size;
            K.Blocks[i] = K.Blocks[--K.Count];
        } else {
            ++i;
        }
    }
    void* P = InUse(MapBlock(Size), Size);
    ++K.Mapped;
    return HandOut(P, Bytes, Size);
}

void ReleaseLarge(void* P, std::size_t Bytes) noexcept {
    if (!P) return;
    if (Bytes < LargeBufferThreshold) {
        std::free(P);
        return;
    }
    std::size_t Size = Units(Bytes);
    {
        std::lock_guard<std::mutex> Lock(GSizesLock);
        if (auto It = Sizes().find(P); It != Sizes().end()) {
            Size = It->second;
            Sizes().erase(It);
        }
    }
    TKept& K = Kept();
    if (K.Count < MaxKeptBlocks && K.Bytes + Size <= MaxKeptBytes) {
        GLYPHORA_POISON(P, Size);
        K.Blocks[K.Count++] = {P, Size};
        K.Bytes += Size;
        return;
    }
    Unmap(P, Size);
}

TLargeBufferStats LargeBufferStats() {
    const TKept& K = Kept();
    return {K.Mapped, K.Reused, K.Count, K.Bytes};
}

void TrimLargeBuffers() noexcept {
    Kept().Trim();
}
