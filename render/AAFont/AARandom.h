// The one pseudo-random generator behind spray and noise: seedable, so a seeded render repeats
// exactly, and shared, so spray and noise draw from a single sequence. Inline, because spray and
// noise draw up to three numbers per pixel.
//
// The generator is a 64-bit linear congruential one (Knuth's MMIX constants) whose upper 32 bits
// are used: a multiply and an add per number, which matters at three numbers a pixel, and the upper
// bits of such a generator are well distributed. The range reduction is multiply-shift, uniform
// enough for spray and noise and free of division.
#pragma once

#include <cstdint>

namespace AARandomDetail {
struct TLcg64 {
    std::uint64_t State = 0x853C49E6748FEA9BULL;
    std::uint32_t Next() {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(State >> 32);
    }
};
inline TLcg64 Generator;
} // namespace AARandomDetail

// Uniform integer in 0..n-1; 0 when n <= 0.
inline int AARandom(int n) {
    if (n <= 0) return 0;
    return int((std::uint64_t(AARandomDetail::Generator.Next()) * std::uint64_t(n)) >> 32);
}

// Restarts the sequence from Seed.
void AARandomize(std::uint32_t Seed);

// Draws from the shared sequence for the length of a pixel loop, where up to three numbers a pixel
// are drawn. A plain generator is one long chain of dependent multiplications; the batch computes
// the same numbers four at a time (four interleaved lanes, each jumping four steps: the state after
// k + 4 steps is A^4 * s + C * (A^3 + A^2 + A + 1)), so the sequence is exactly that of AARandom and
// continues where the batch leaves it. No other draw may happen while a batch lives.
class TAARandomBatch {
public:
    TAARandomBatch() {
        std::uint64_t S = AARandomDetail::Generator.State;
        FBuf[Size - 1] = S; // "the state before the next block" until the first refill
        for (std::uint64_t& Lane : FLane)
            Lane = S = S * A + C;
    }
    ~TAARandomBatch() { AARandomDetail::Generator.State = FPos > 0 ? FBuf[FPos - 1] : FPrev; }
    TAARandomBatch(const TAARandomBatch&) = delete;
    TAARandomBatch& operator=(const TAARandomBatch&) = delete;

    // As AARandom(n).
    int operator()(int n) {
        if (n <= 0) return 0;
        if (FPos == Size) Refill();
        return int(((FBuf[FPos++] >> 32) * std::uint64_t(n)) >> 32);
    }

private:
    static constexpr std::uint64_t A = 6364136223846793005ULL, C = 1442695040888963407ULL;
    static constexpr std::uint64_t A4 = A * A * A * A, C4 = C * (A * A * A + A * A + A + 1);
    static constexpr int Size = 64;

    void Refill() {
        FPrev = FBuf[Size - 1];
        for (int k = 0; k < Size; k += 4)
            for (int j = 0; j < 4; ++j) {
                FBuf[k + j] = FLane[j];
                FLane[j] = FLane[j] * A4 + C4;
            }
        FPos = 0;
    }

    std::uint64_t FBuf[Size];
    std::uint64_t FLane[4];
    std::uint64_t FPrev = 0;
    int FPos = Size;
};
