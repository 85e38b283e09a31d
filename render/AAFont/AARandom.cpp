// The shared generator: PCG32 (O'Neill), small, fast and the same on every machine; the range
// reduction is the multiply-shift method, uniform enough for spray and noise and free of division.
#include "render/AAFont/AARandom.h"

namespace {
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
    void Seed(std::uint32_t S) {
        State = 0;
        Next();
        State += S;
        Next();
    }
};

TPcg32& Generator() {
    static TPcg32 G;
    return G;
}
} // namespace

int AARandom(int n) {
    if (n <= 0) return 0;
    return int((std::uint64_t(Generator().Next()) * std::uint64_t(n)) >> 32);
}

void AARandomize(std::uint32_t Seed) {
    Generator().Seed(Seed);
}
