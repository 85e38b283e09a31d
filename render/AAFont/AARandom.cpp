// Seeding of the shared generator.
#include "render/AAFont/AARandom.h"

void AARandomize(std::uint32_t Seed) {
    // Spread the seed over all 64 bits (SplitMix64's finaliser), so that nearby seeds start far apart.
    std::uint64_t Z = std::uint64_t(Seed) + 0x9E3779B97F4A7C15ULL;
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBULL;
    AARandomDetail::Generator.State = Z ^ (Z >> 31);
}
