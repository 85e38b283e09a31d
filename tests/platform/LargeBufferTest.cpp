// The huge-page blocks behind large pixel buffers: alignment, reuse within a thread, the bound on
// what is kept, threads keeping their own, and pixel buffers that start clean on a reused block.
#include "platform/Bitmap.h"
#include "platform/LargeBuffer.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr std::size_t MiB = std::size_t(1) << 20;

// Each test starts with nothing kept by its thread.
struct TFreshThread {
    TFreshThread() { TrimLargeBuffers(); }
    ~TFreshThread() { TrimLargeBuffers(); }
};

// The flags line of the mapping that holds P, from /proc/self/smaps ("" when not found).
std::string VmFlagsOf(const void* P) {
    std::ifstream In("/proc/self/smaps");
    const auto At = reinterpret_cast<std::uintptr_t>(P);
    bool Inside = false;
    for (std::string Line; std::getline(In, Line);) {
        unsigned long long From = 0, To = 0;
        char Dash = 0;
        std::istringstream Head(Line);
        if (Line.find("VmFlags:") == 0) {
            if (Inside) return Line;
            continue;
        }
        if (Head >> std::hex >> From >> Dash >> To && Dash == '-') Inside = From <= At && At < To;
    }
    return "";
}
} // namespace

TEST(LargeBuffer, LargeBlocksAreAlignedAdvisedAndWhollyWritable) {
    TFreshThread Fresh;
    for (std::size_t Bytes : {LargeBufferThreshold, 3 * MiB + 5, 17 * MiB}) {
        auto* P = static_cast<std::uint8_t*>(AllocateLarge(Bytes));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(P) % (2 * MiB), 0u) << Bytes;
        std::memset(P, 0xA5, Bytes);
        EXPECT_EQ(P[Bytes - 1], 0xA5);
        EXPECT_NE(VmFlagsOf(P).find(" hg"), std::string::npos) << "no huge-page advice: " << VmFlagsOf(P);
        ReleaseLarge(P, Bytes);
    }
}

TEST(LargeBuffer, SmallRequestsStayWithMalloc) {
    TFreshThread Fresh;
    const TLargeBufferStats Before = LargeBufferStats();
    void* P = AllocateLarge(LargeBufferThreshold - 1);
    ReleaseLarge(P, LargeBufferThreshold - 1);
    EXPECT_EQ(LargeBufferStats().Mapped, Before.Mapped);
    EXPECT_EQ(LargeBufferStats().KeptBlocks, 0);
}

// A batch's next picture asks for about the same sizes: it gets the blocks back, already faulted in,
// and a larger block that served a smaller request goes back whole.
TEST(LargeBuffer, FreedBlocksServeTheNextRequestsOfTheThread) {
    TFreshThread Fresh;
    const TLargeBufferStats Start = LargeBufferStats();
    void* Big = AllocateLarge(6 * MiB);
    ReleaseLarge(Big, 6 * MiB);
    void* Small = AllocateLarge(3 * MiB / 2);
    EXPECT_EQ(Small, Big);
    ReleaseLarge(Small, 3 * MiB / 2);
    void* Again = AllocateLarge(6 * MiB);
    EXPECT_EQ(Again, Big);
    std::memset(Again, 1, 6 * MiB);
    ReleaseLarge(Again, 6 * MiB);
    const TLargeBufferStats End = LargeBufferStats();
    EXPECT_EQ(End.Mapped - Start.Mapped, 1u);
    EXPECT_EQ(End.Reused - Start.Reused, 2u);
    EXPECT_EQ(End.KeptBlocks, 1);
    EXPECT_EQ(End.KeptBytes, 6 * MiB);
}

// A request that no kept block can hold gives the smaller kept blocks back before mapping a new one.
TEST(LargeBuffer, OutgrownBlocksAreGivenBack) {
    TFreshThread Fresh;
    void* A = AllocateLarge(2 * MiB);
    void* B = AllocateLarge(8 * MiB);
    ReleaseLarge(A, 2 * MiB);
    ReleaseLarge(B, 8 * MiB);
    void* C = AllocateLarge(4 * MiB); // served by the 8 MiB block
    EXPECT_EQ(C, B);
    void* D = AllocateLarge(6 * MiB); // no fit: the 2 MiB block goes
    EXPECT_EQ(LargeBufferStats().KeptBlocks, 0);
    ReleaseLarge(C, 4 * MiB);
    ReleaseLarge(D, 6 * MiB);
    EXPECT_EQ(LargeBufferStats().KeptBytes, 14 * MiB);
}

TEST(LargeBuffer, WhatAThreadKeepsIsBounded) {
    TFreshThread Fresh;
    for (std::size_t Each : {2 * MiB, 20 * MiB}) {
        std::vector<void*> Blocks;
        for (int i = 0; i < 12; ++i) Blocks.push_back(AllocateLarge(Each)); // all live at once
        for (void* P : Blocks) ReleaseLarge(P, Each);
        const TLargeBufferStats S = LargeBufferStats();
        EXPECT_LE(S.KeptBlocks, 8) << Each;
        EXPECT_LE(S.KeptBytes, 64 * MiB) << Each;
        EXPECT_GT(S.KeptBlocks, 0) << Each;
        TrimLargeBuffers();
        EXPECT_EQ(LargeBufferStats().KeptBlocks, 0);
    }
}

// Several threads at once: each keeps its own blocks, a block freed on another thread than the one
// that took it is kept by the freeing thread, and no block is handed out twice.
TEST(LargeBuffer, ThreadsKeepTheirOwnBlocks) {
    TFreshThread Fresh;
    void* Handed = AllocateLarge(4 * MiB);
    TLargeBufferStats Other;
    std::thread([&] {
        ReleaseLarge(Handed, 4 * MiB);
        Other = LargeBufferStats();
        TrimLargeBuffers();
    }).join();
    EXPECT_EQ(Other.KeptBlocks, 1);
    EXPECT_EQ(LargeBufferStats().KeptBlocks, 0);

    std::atomic<int> Wrong{0};
    std::vector<std::thread> Workers;
    for (int t = 0; t < 4; ++t)
        Workers.emplace_back([&Wrong, t] {
            for (int Round = 0; Round < 40; ++Round) {
                const std::size_t Bytes = (1 + (Round + t) % 5) * MiB + 123;
                auto* P = static_cast<std::uint8_t*>(AllocateLarge(Bytes));
                std::memset(P, t + 1, Bytes);
                std::this_thread::yield();
                for (std::size_t i = 0; i < Bytes; i += 4096)
                    if (P[i] != t + 1) ++Wrong;
                ReleaseLarge(P, Bytes);
            }
            if (LargeBufferStats().Reused == 0) ++Wrong;
        });
    for (std::thread& W : Workers) W.join();
    EXPECT_EQ(Wrong.load(), 0);
}

// A reused block holds the last picture's bytes: a new bitmap, mask plane or picture must still start
// black or transparent.
TEST(LargeBuffer, PixelBuffersOnAReusedBlockStartClean) {
    TFreshThread Fresh;
    const int W = 1200, H = 900; // over the threshold for every kind
    {
        TBitmap24 Dirty(W, H, 0xFFFFFF);
        TBitmap8 Dirty8(W, H);
        Dirty8.Fill(0xFF);
    }
    ASSERT_GT(LargeBufferStats().KeptBlocks, 0);
    const TBitmap24 Black(W, H);
    TBitmap8 Clear(W, H);
    TImage32 Transparent(W, H);
    long Set = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Set += Black.ScanLine(y)[3 * x] | Black.ScanLine(y)[3 * x + 1] | Black.ScanLine(y)[3 * x + 2];
            Set += Clear.ScanLine(y)[x];
            Set += Transparent.ScanLine(y)[4 * x + 3];
        }
    EXPECT_EQ(Set, 0);
    EXPECT_GT(LargeBufferStats().Reused, 0u);
}
