// The picture at a print size: the engine draws the design again, larger, so that reduced back to the
// design's size it looks like the design (every effect grows with it: shadow offset, blur, outline,
// spray, texture), while its edges stay as thin as at the design size (it is not an enlargement).
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"
#include "render/AACtrls/ScaledPicture.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct TDesign {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Settings;
};

std::string Checks() {
    static const std::string File = [] {
        const auto P = std::filesystem::temp_directory_path() / ("glyphora-print-size-" + std::to_string(::getpid()) + ".bmp");
        TBitmap24 B(6, 6, 0x1030C0);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                if ((x / 3 + y / 3) % 2) B.SetPixel(x, y, 0xE0E040);
        B.SaveToBMP(P.string());
        return P.string();
    }();
    return File;
}

void Apply(TAALabel& L, const TDesign& D) {
    L.BeginUpdate();
    SetLabelPropertyFromText(L, "Font.Name", "AR PL UMing CN");
    SetLabelPropertyFromText(L, "Font.Height", "-60");
    SetLabelPropertyFromText(L, "Font.Color", "#202080");
    SetLabelPropertyFromText(L, "Effect.BackColor", "#ffffff");
    SetLabelPropertyFromText(L, "Effect.FontEffect.Shadow.Enabled", "0");
    for (const auto& [Path, Value] : D.Settings) SetLabelPropertyFromText(L, Path, Value == "@checks" ? Checks() : Value);
    L.SetCaption(u"\u798F");
    L.EndUpdate();
}

// The mean of each Factor x Factor block, per channel.
TBitmap24 Reduce(const TBitmap24& Big, int Factor, int W, int H) {
    TBitmap24 Small(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int Sum[3] = {0, 0, 0}, N = 0;
            for (int dy = 0; dy < Factor; ++dy)
                for (int dx = 0; dx < Factor; ++dx) {
                    const int X = x * Factor + dx, Y = y * Factor + dy;
                    if (X >= Big.Width() || Y >= Big.Height()) continue;
                    const std::uint8_t* P = Big.ScanLine(Y) + 3 * X;
                    for (int c = 0; c < 3; ++c) Sum[c] += P[c];
                    ++N;
                }
            std::uint8_t* Q = Small.ScanLine(y) + 3 * x;
            for (int c = 0; c < 3; ++c) Q[c] = std::uint8_t(N ? Sum[c] / N : 255);
        }
    return Small;
}

} // namespace

TEST(PrintSize, ReducedBackItLooksLikeTheDesign) {
    const TDesign Designs[] = {
        {"plain", {}},
        {"shadow", {{"Effect.FontEffect.Shadow.Enabled", "1"}, {"Effect.FontEffect.Shadow.OffsetX", "5"},
                    {"Effect.FontEffect.Shadow.OffsetY", "-4"}, {"Effect.FontEffect.Shadow.Blur", "100"}}},
        {"blur", {{"Effect.FontEffect.Blur", "100"}}},
        {"outline", {{"Effect.FontEffect.Outline", "1"}}},
        {"texture", {{"Effect.FontEffect.Texture.Enabled", "1"}, {"Effect.FontEffect.Texture.Picture", "@checks"}}},
        {"gradient", {{"Effect.FontEffect.Gradual.Enabled", "1"}, {"Effect.FontEffect.Gradual.Style", "gsTopToBottom"}}},
    };
    for (const TDesign& D : Designs) {
        TAALabel L;
        Apply(L, D);
        L.Paint();
        const TBitmap24& Small = L.GetBitmap();
        for (const int Factor : {2, 4}) {
            const auto Big = ScaledLabel(L, Factor);
            Big->Paint();
            const TBitmap24& B = Big->GetBitmap();
            // The size follows the font's own metrics at the larger size: within a few pixels.
            EXPECT_NEAR(B.Width(), Small.Width() * Factor, 2 * Factor) << D.Name << " x" << Factor;
            EXPECT_NEAR(B.Height(), Small.Height() * Factor, 2 * Factor) << D.Name << " x" << Factor;
            const TBitmap24 R = Reduce(B, Factor, Small.Width(), Small.Height());
            double Diff = 0;
            for (int y = 0; y < Small.Height(); ++y)
                for (int x = 0; x < 3 * Small.Width(); ++x) Diff += std::abs(R.ScanLine(y)[x] - Small.ScanLine(y)[x]);
            Diff /= 3.0 * Small.Width() * Small.Height();
            EXPECT_LT(Diff, 8) << D.Name << " x" << Factor << ": mean difference per channel";
        }
    }
}

TEST(PrintSize, EdgesStayThin) {
    TAALabel L;
    Apply(L, {"plain", {}});
    L.Paint();
    auto Grey = [](const TBitmap24& B) {
        long N = 0;
        for (int y = 0; y < B.Height(); ++y)
            for (int x = 0; x < B.Width(); ++x) {
                const int V = B.ScanLine(y)[3 * x + 1]; // green: 0x20 in the ink, 0xFF on the paper
                N += V > 0x30 && V < 0xF0; // neither ink nor paper: an edge pixel
            }
        return N;
    };
    const long Small = Grey(L.GetBitmap());
    const auto Big = ScaledLabel(L, 4);
    Big->Paint();
    // Edges grow with the length of the outline (4 times), not with the area (16 times) as an
    // enlargement's would.
    EXPECT_LT(Grey(Big->GetBitmap()), Small * 6);
    EXPECT_GT(Grey(Big->GetBitmap()), Small * 2);
}

TEST(PrintSize, ScaleOneIsTheDesignItself) {
    TAALabel L;
    Apply(L, {"shadow", {{"Effect.FontEffect.Shadow.Enabled", "1"}}});
    L.Paint();
    const auto Same = ScaledLabel(L, 1);
    Same->Paint();
    ASSERT_EQ(Same->GetBitmap().Width(), L.GetBitmap().Width());
    ASSERT_EQ(Same->GetBitmap().Height(), L.GetBitmap().Height());
    for (int y = 0; y < L.GetBitmap().Height(); ++y)
        ASSERT_EQ(0, std::memcmp(Same->GetBitmap().ScanLine(y), L.GetBitmap().ScanLine(y), 3 * std::size_t(L.GetBitmap().Width())));
    EXPECT_THROW(ScaledLabel(L, 0), EGlyphora);
    EXPECT_THROW(ScaledLabel(L, 101), EGlyphora);
}
