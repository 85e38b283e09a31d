// Memory for large pixel buffers: blocks aligned to 2 MiB that ask the kernel for transparent huge
// pages, kept by each thread for its next buffer when freed. Small buffers use malloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// Buffers of at least this many bytes come from the huge-page blocks.
constexpr std::size_t LargeBufferThreshold = std::size_t(1) << 20;

// Bytes of memory for a buffer; Release takes the same count back. Throws std::bad_alloc.
void* AllocateLarge(std::size_t Bytes);
void ReleaseLarge(void* P, std::size_t Bytes) noexcept;

// What this thread's large blocks have done: blocks mapped fresh from the kernel, requests served by
// a kept block, and the blocks and bytes kept now. For tests and benchmarks.
struct TLargeBufferStats {
    std::uint64_t Mapped = 0, Reused = 0;
    int KeptBlocks = 0;
    std::size_t KeptBytes = 0;
};
TLargeBufferStats LargeBufferStats();
// Gives this thread's kept blocks back to the kernel.
void TrimLargeBuffers() noexcept;

// A standard allocator over AllocateLarge, for the vectors that hold pixels.
template <class T>
struct TLargeAllocator {
    using value_type = T;
    TLargeAllocator() = default;
    template <class U>
    TLargeAllocator(const TLargeAllocator<U>&) noexcept {}
    T* allocate(std::size_t N) {
        if (N > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateLarge(N * sizeof(T)));
    }
    void deallocate(T* P, std::size_t N) noexcept { ReleaseLarge(P, N * sizeof(T)); }
    template <class U>
    bool operator==(const TLargeAllocator<U>&) const noexcept {
        return true;
    }
};

// An owned run of bytes from AllocateLarge, not initialised: move-only.
class TLargeBytes {
public:
    TLargeBytes() = default;
    explicit TLargeBytes(std::size_t Size) : FData(static_cast<std::uint8_t*>(AllocateLarge(Size))), FSize(Size) {}
    TLargeBytes(TLargeBytes&& Other) noexcept : FData(Other.FData), FSize(Other.FSize) {
        Other.FData = nullptr, Other.FSize = 0;
    }
    TLargeBytes& operator=(TLargeBytes&& Other) noexcept {
        if (this != &Other) {
            reset();
            FData = Other.FData, FSize = Other.FSize;
            Other.FData = nullptr, Other.FSize = 0;
        }
        return *this;
    }
    TLargeBytes(const TLargeBytes&) = delete;
    TLargeBytes& operator=(const TLargeBytes&) = delete;
    ~TLargeBytes() { reset(); }

    std::uint8_t* get() const { return FData; }
    std::size_t size() const { return FSize; }
    void reset() noexcept {
        if (FData) ReleaseLarge(FData, FSize);
        FData = nullptr, FSize = 0;
    }

private:
    std::uint8_t* FData = nullptr;
    std::size_t FSize = 0;
};
