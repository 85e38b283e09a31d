// The one pseudo-random generator behind spray and noise: seedable, so a seeded render repeats
// exactly, and shared, so spray and noise draw from a single sequence. Inline, because spray and
// noise draw up to three numbers per pixel. One sequence per thread: pictures drawn at once on
// several threads each see the sequence a single render sees.
//
// The generator is a 64-bit linear congruential one (Knuth's MMIX constants) whose upper 32 bits
// are used: a multiply and an add per number, which matters at three numbers a pixel, and the upper
// bits of such a generator are well distributed. The range reduction is multiply-shift, uniform
// enough for spray and noise and free of division.
#pragma once

#include <cstdint>

namespace AARandomDetail {
constexpr std::uint64_t InitialState = 0x853C49E6748FEA9BULL;
struct TLcg64 {
    std::uint64_t State = InitialState;
    std::uint32_t Next() {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(State >> 32);
    }
};
inline thread_local TLcg64 Generator;

// The state Steps numbers after State, in O(log Steps): one step is the affine map s -> A s + C, so
// 2^i steps are s -> A_i s + C_i with A_{i+1} = A_i^2 and C_{i+1} = (A_i + 1) C_i (all modulo 2^64),
// and any count is the composition of the powers of two that make it up.
struct TJumpTable {
    std::uint64_t Mul[64], Add[64];
    constexpr TJumpTable() : Mul{}, Add{} {
        std::uint64_t M = 6364136223846793005ULL, C = 1442695040888963407ULL;
        for (int i = 0; i < 64; ++i) {
            Mul[i] = M, Add[i] = C;
            C = (M + 1) * C;
            M = M * M;
        }
    }
};
inline constexpr TJumpTable JumpTable;
constexpr std::uint64_t Jump(std::uint64_t State, std::uint64_t Steps) {
    for (int i = 0; Steps != 0; ++i, Steps >>= 1)
        if (Steps & 1) State = State * JumpTable.Mul[i] + JumpTable.Add[i];
    return State;
}
} // namespace AARandomDetail

// Uniform integer in 0..n-1; 0 when n <= 0.
inline int AARandom(int n) {
    if (n <= 0) return 0;
    return int((std::uint64_t(AARandomDetail::Generator.Next()) * std::uint64_t(n)) >> 32);
}

// Restarts the sequence from Seed.
void AARandomize(std::uint32_t Seed);
// Restarts the sequence where a new process starts it: every picture of the label draws the same
// grain for the same settings, so a design restored by undo or read from a document is the same
// picture, pixel for pixel, and the first picture of a process is what it always was.
inline void AARandomRestart() {
    AARandomDetail::Generator.State = AARandomDetail::InitialState;
}

// Draws from the shared sequence for the length of a pixel loop, where up to three numbers a pixel
// are drawn. A plain generator is one long chain of dependent multiplications; the batch computes
// the same numbers four at a time (four interleaved lanes, each jumping four steps: the state after
// k + 4 steps is A^4 * s + C * (A^3 + A^2 + A + 1)), so the sequence is exactly that of AARandom and
// continues where the batch leaves it. No other draw may happen while a batch lives.
class TAARandomBatch {
public:
    TAARandomBatch() {
        std::uint64_t S = AARandomDetail::Generator.State;
        FPrev = S;
        for (std::uint64_t& Lane : FLane)
            Lane = S = S * A + C;
    }
    ~TAARandomBatch() { AARandomDetail::Generator.State = FPos > 0 ? FBuf[FPos - 1] : FPrev; }
    TAARandomBatch(const TAARandomBatch&) = delete;
    TAARandomBatch& operator=(const TAARandomBatch&) = delete;

    // As AARandom(n).
    int operator()(int n) {
        if (n <= 0) return 0;
        if (FPos == FEnd) Refill();
        return Scale(FBuf[FPos++], n);
    }

    // Count draws of AARandom(n) into Out (n >= 1). A whole row at once leaves the range reduction a
    // plain loop over the computed numbers, which the compiler vectorises.
    void Draw(int n, int Count, std::uint32_t* Out) {
        while (Count > 0) {
            if (FPos == FEnd) Refill();
            const int Take = Count < FEnd - FPos ? Count : FEnd - FPos;
            const std::uint64_t* In = FBuf + FPos;
            for (int i = 0; i < Take; ++i)
                Out[i] = std::uint32_t((std::uint64_t(std::uint32_t(In[i] >> 32)) * std::uint32_t(n)) >> 32);
            FPos += Take;
            Out += Take;
            Count -= Take;
        }
    }

    // For a pixel whose number of draws depends on an earlier draw of the same pixel: Reserve the
    // most it may take (at most Spare), Peek them, then Skip what was actually drawn. Peek with n = 0
    // gives 0, as operator() does without drawing, so the caller can compute every value and choose
    // the count without a branch that the random values would make unpredictable.
    void Reserve(int Count) {
        if (FEnd - FPos < Count) Refill();
    }
    int Peek(int Ahead, int n) const { return Scale(FBuf[FPos + Ahead], n); } // n >= 0
    // Whether Peek(Ahead, n) is non-zero, given From = NonZeroFrom(n). The count to Skip often hangs
    // on that, and a compare of the raw number keeps the multiply out of the chain from one pixel's
    // position in the sequence to the next.
    static std::uint64_t NonZeroFrom(int n) { // n >= 1
        return ((std::uint64_t(1) << 32) + unsigned(n) - 1) / unsigned(n);
    }
    bool PeekNonZero(int Ahead, std::uint64_t From) const { return (FBuf[FPos + Ahead] >> 32) >= From; }
    void Skip(int Count) { FPos += Count; }

    // Passes over Count numbers without computing them, so a loop that needs only some pixels' draws
    // leaves the sequence exactly where drawing every pixel would. Within the computed block this is a
    // step of the read position; past it, a jump of the state (AARandomDetail::Jump), O(log Count).
    void Discard(std::uint64_t Count) {
        if (Count <= std::uint64_t(FEnd - FPos)) {
            FPos += int(Count);
            return;
        }
        Count -= std::uint64_t(FEnd - FPos);
        std::uint64_t S = AARandomDetail::Jump(FEnd > 0 ? FBuf[FEnd - 1] : FPrev, Count);
        FPrev = S;
        FPos = FEnd = 0;
        for (std::uint64_t& Lane : FLane)
            Lane = S = S * A + C;
    }

    static constexpr int Spare = 4;

private:
    static constexpr std::uint64_t A = 6364136223846793005ULL, C = 1442695040888963407ULL;
    static constexpr std::uint64_t A4 = A * A * A * A, C4 = C * (A * A * A + A * A + A + 1);
    static constexpr int Size = 64;

    static int Scale(std::uint64_t State, int n) {
        return int(((State >> 32) * std::uint64_t(unsigned(n))) >> 32);
    }

    // Undrawn numbers (fewer than Spare, left by Reserve) move to the front; the lanes always hold
    // the states that follow the last one computed, so the new block continues after them.
    void Refill() {
        const int Left = FEnd - FPos;
        if (FPos > 0) FPrev = FBuf[FPos - 1];
        for (int i = 0; i < Left; ++i)
            FBuf[i] = FBuf[FPos + i];
        for (int k = 0; k < Size; k += 4)
            for (int j = 0; j < 4; ++j) {
                FBuf[Left + k + j] = FLane[j];
                FLane[j] = FLane[j] * A4 + C4;
            }
        FPos = 0;
        FEnd = Left + Size;
    }

    std::uint64_t FBuf[Size + Spare];
    std::uint64_t FLane[4];
    std::uint64_t FPrev;    // the state before FBuf[0]
    int FPos = 0, FEnd = 0; // next number to draw, end of the computed ones
};
