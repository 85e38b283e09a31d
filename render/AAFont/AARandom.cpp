// Seeding of the shared generator.
#include "render/AAFont/AARandom.h"

void AARandomize(std::uint32_t Seed) {
    AARandomDetail::TPcg32& G = AARandomDetail::Generator;
    G.State = 0;
    G.Next();
    G.State += Seed;
    G.Next();
}
