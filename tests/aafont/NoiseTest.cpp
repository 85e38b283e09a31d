// Noise drawn only where the mask has ink: the generator's jump-ahead, and the covered pixels' values
// against the whole-rectangle noise for random masks.
#include "render/AAFont/AAFont.h"
#include "render/AAFont/AARandom.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {
std::uint64_t Stepped(std::uint64_t State, std::uint64_t Steps) {
    for (std::uint64_t i = 0; i < Steps; ++i)
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return State;
}
} // namespace

TEST(RandomJump, EqualsSteppingOneNumberAtATime) {
    for (std::uint64_t Steps : {0ull, 1ull, 2ull, 3ull, 63ull, 64ull, 65ull, 68ull, 1000ull, 65537ull, 1000003ull})
        for (std::uint64_t Start : {0ull, 1ull, 0x853C49E6748FEA9Bull, ~0ull})
            EXPECT_EQ(AARandomDetail::Jump(Start, Steps), Stepped(Start, Steps)) << Steps << " steps from " << Start;
}

// A batch that discards some numbers among its draws reads the same sequence as AARandom, and leaves
// the shared generator where AARandom would: within the computed block, just past it, far past it.
TEST(RandomJump, BatchDiscardKeepsTheSequence) {
    const std::vector<std::vector<int>> Plans{
        {3, 0, 5},         // no gap at all
        {0, 7, 10},        // a gap before the first draw
        {10, 50, 2},       // a gap inside the computed block
        {60, 8, 2},        // a gap that runs past the block's end
        {1, 100000, 3},    // far past it
        {64, 64, 64, 200}, // gaps that start exactly at a block boundary
        {5, 3, 0, 0, 7},   // a draw of no numbers between gaps
    };
    for (const std::vector<int>& Plan : Plans) {
        // Plan: draws, gap, draws, gap, ... (AARandom(97) each).
        AARandomize(42);
        std::vector<int> Expected;
        for (std::size_t i = 0; i < Plan.size(); ++i)
            for (int k = 0; k < Plan[i]; ++k) {
                const int V = AARandom(97);
                if (i % 2 == 0) Expected.push_back(V);
            }
        const int After = AARandom(1 << 30);

        AARandomize(42);
        std::vector<int> Got;
        {
            TAARandomBatch Random;
            for (std::size_t i = 0; i < Plan.size(); ++i) {
                if (i % 2 == 1) {
                    Random.Discard(std::uint64_t(Plan[i]));
                    continue;
                }
                std::vector<std::uint32_t> Draws(std::size_t(Plan[i]) + 1);
                Random.Draw(97, Plan[i], Draws.data());
                Got.insert(Got.end(), Draws.begin(), Draws.begin() + Plan[i]);
            }
        }
        EXPECT_EQ(Got, Expected) << "plan of " << Plan.size();
        EXPECT_EQ(AARandom(1 << 30), After) << "plan of " << Plan.size();
    }
}

namespace {
struct TNoiseScene {
    TBitmap24 Bmp{8, 8};
    TCanvas Canvas{&Bmp};
    TAAFontEx Font{&Canvas};
    TAAMask Where{&Font};
};

// A mask of W x H whose bytes are ink with the given chance, in runs of random length so that both
// short and long gaps occur; seeded.
void RandomMask(TAAMask& M, int W, int H, double Ink, unsigned Seed) {
    M.SetSize(W, H);
    std::mt19937 Gen(Seed);
    std::uniform_real_distribution<double> U(0, 1);
    std::uniform_int_distribution<int> Run(1, 40), Value(1, 255);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W;) {
            const bool Covered = U(Gen) < Ink;
            for (int n = Run(Gen); n > 0 && x < W; --n, ++x)
                M.ScanLine(y)[x] = Covered ? std::uint8_t(Value(Gen)) : 0;
        }
}

std::vector<std::uint8_t> Pixels(const TBitmap24& B) {
    std::vector<std::uint8_t> Out;
    for (int y = 0; y < B.Height(); ++y)
        Out.insert(Out.end(), B.ScanLine(y), B.ScanLine(y) + 3 * B.Width());
    return Out;
}
} // namespace

// The property the renderer relies on: on every pixel the mask covers, the noise drawn only there is
// the noise of the whole rectangle, and the generator ends at the same place; uncovered pixels of the
// noise colour are the plain text colour.
TEST(NoiseWhereCovered, MatchesTheWholeRectangleOnCoveredPixels) {
    struct TCase {
        int W, H;
        double Ink;
        int Noise;
    };
    const TCase Cases[] = {{1, 1, 1.0, 40}, {1, 1, 0.0, 40}, {7, 3, 0.5, 2},   {37, 11, 0.1, 40},
                           {64, 9, 0.9, 255}, {203, 17, 0.11, 40}, {300, 5, 0.0, 80}, {129, 40, 1.0, 3}};
    unsigned Seed = 1;
    for (const TCase& C : Cases)
        for (bool Gradient : {false, true}) {
            ++Seed;
            TNoiseScene Whole, Covered;
            for (TNoiseScene* S : {&Whole, &Covered}) {
                S->Canvas.Font.Color = 0x3080C0;
                S->Font.Effect().SetNoise(std::uint8_t(C.Noise));
                S->Font.Effect().Gradual().SetEnabled(Gradient);
                S->Font.Mask().SetSize(C.W, C.H);
                RandomMask(S->Where, C.W, C.H, C.Ink, Seed);
            }
            AARandomize(Seed);
            if (Gradient) Whole.Font.PrepareGradual();
            else Whole.Font.PrepareNoiseColor();
            Whole.Font.AddNoise(C.Noise);
            const int After = AARandom(1 << 30);

            AARandomize(Seed);
            if (Gradient) Covered.Font.PrepareGradual();
            else Covered.Font.PrepareNoiseColor(Covered.Where);
            Covered.Font.AddNoise(C.Noise, Covered.Where);
            EXPECT_EQ(AARandom(1 << 30), After) << C.W << "x" << C.H << " ink " << C.Ink;

            const TBitmap24& A = Whole.Font.Blend().ForeBitmap();
            const TBitmap24& B = Covered.Font.Blend().ForeBitmap();
            ASSERT_EQ(B.Width(), C.W);
            ASSERT_EQ(B.Height(), C.H);
            int Wrong = 0;
            for (int y = 0; y < C.H; ++y)
                for (int x = 0; x < C.W; ++x) {
                    const bool Ink = Covered.Where.ScanLine(y)[x] != 0;
                    if (Ink && A.Pixel(x, y) != B.Pixel(x, y)) ++Wrong;
                    if (!Ink && !Gradient && B.Pixel(x, y) != 0x3080C0u) ++Wrong;
                }
            EXPECT_EQ(Wrong, 0) << C.W << "x" << C.H << " ink " << C.Ink << " noise " << C.Noise
                                << (Gradient ? " over a gradient" : " colour");
        }
}

// A mask of another size than the layer cannot say what shows: the whole rectangle is drawn.
TEST(NoiseWhereCovered, MaskOfAnotherSizeDrawsTheWholeRectangle) {
    TNoiseScene Whole, Covered;
    for (TNoiseScene* S : {&Whole, &Covered}) {
        S->Font.Effect().SetNoise(30);
        S->Font.Mask().SetSize(9, 4);
    }
    Covered.Where.SetSize(3, 3);
    AARandomize(3);
    Whole.Font.PrepareNoiseColor();
    Whole.Font.AddNoise(30);
    AARandomize(3);
    Covered.Font.PrepareNoiseColor(Covered.Where);
    Covered.Font.AddNoise(30, Covered.Where);
    EXPECT_EQ(Pixels(Whole.Font.Blend().ForeBitmap()), Pixels(Covered.Font.Blend().ForeBitmap()));
}
