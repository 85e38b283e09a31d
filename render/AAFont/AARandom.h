// The one pseudo-random generator behind spray and noise: seedable, so a seeded render repeats
// exactly, and shared, so spray and noise draw from a single sequence.
#pragma once

#include <cstdint>

// Uniform integer in 0..n-1; 0 when n <= 0.
int AARandom(int n);
// Restarts the sequence from Seed.
void AARandomize(std::uint32_t Seed);
