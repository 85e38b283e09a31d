// The one pseudo-random generator behind spray and noise: seedable, so a seeded render repeats
// exactly, and shared, so spray and noise draw from a single sequence. Inline, because spray and
// noise draw up to three numbers per pixel.
//
// The generator is PCG32 (O'Neill), small, fast and the same on every machine; the range reduction
// is the multiply-shift method, uniform enough for spray and noise and free of division.
#pragma once

#include <cstdint>

namespace AARandomDetail {
struct TPcg32 {
    std::uint64_t State = 0x853C49E6748FEA9BULL;
    static constexpr std::uint64_t Inc = 0xDA3E39CB94B95BDBULL;

    std::uint32_t Next() {
        const std::uint64_t Old = State;
        State = Old * 6364136223846793005ULL + Inc;
        const auto Xorshifted = std::uint32_t(((Old >> 18u) ^ Old) >> 27u);
        const auto Rot = std::uint32_t(Old >> 59u);
        return (Xorshifted >> Rot) | (Xorshifted << ((32 - Rot) & 31));
    }
};
inline TPcg32 Generator;
} // namespace AARandomDetail

// Uniform integer in 0..n-1; 0 when n <= 0.
inline int AARandom(int n) {
    if (n <= 0) return 0;
    return int((std::uint64_t(AARandomDetail::Generator.Next()) * std::uint64_t(n)) >> 32);
}

// Restarts the sequence from Seed.
void AARandomize(std::uint32_t Seed);
