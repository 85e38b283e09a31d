// With the typography at its defaults, a single line draws exactly the pixels it drew before the
// layout learnt lines, spacing, columns and warp: the digests below were taken from the renderer
// as it was then, one row per design.
#include "render/AAFont/AAFont.h"
#include "render/AAFont/AARandom.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {
struct TDesignRow {
    const char* Name;
    const char* Face;
    int Height;
    const char16_t* Text;
    int Style;   // 1 bold, 2 italic, 4 underline, 8 strike-out
    int Angle;
    int Effects; // 1 shadow, 2 outline, 4 horizontal mirror, 8 vertical mirror, 16 gradient, 32 blur
    TAAQuality Quality;
    std::uint64_t Digest;
};

// FNV-1a over the extent and every pixel of the picture.
std::uint64_t Digest(const TBitmap24& B, TSize Extent) {
    std::uint64_t H = 1469598103934665603ull;
    auto Add = [&](std::uint8_t V) {
        H ^= V;
        H *= 1099511628211ull;
    };
    for (const int V : {Extent.cx, Extent.cy})
        for (int K = 0; K < 4; ++K)
            Add(std::uint8_t(unsigned(V) >> (8 * K)));
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width() * 3; ++x)
            Add(B.ScanLine(y)[x]);
    return H;
}

std::uint64_t Draw(const TDesignRow& D) {
    TCanvas Measure;
    Measure.Font.Name = D.Face;
    Measure.Font.Height = D.Height;
    Measure.Font.Charset = 134;
    Measure.Font.Weight = (D.Style & 1) ? 700 : 400;
    Measure.Font.Italic = (D.Style & 2) != 0;
    Measure.Font.Underline = (D.Style & 4) != 0;
    Measure.Font.StrikeOut = (D.Style & 8) != 0;
    Measure.Font.Color = 0x2040C0;
    TAAFontEx Probe(&Measure);
    TAAEffect& E = Probe.Effect();
    E.SetAngle(TAngle(D.Angle));
    E.Shadow().SetEnabled((D.Effects & 1) != 0);
    E.SetOutline((D.Effects & 2) != 0);
    E.SetHorzMirror((D.Effects & 4) != 0);
    E.SetVertMirror((D.Effects & 8) != 0);
    E.Gradual().SetEnabled((D.Effects & 16) != 0);
    E.SetBlur((D.Effects & 32) ? 40 : 0);
    Probe.SetQuality(D.Quality);
    const TSize Extent = Probe.TextExtent(D.Text);
    TBitmap24 B(Extent.cx + 6, Extent.cy + 6);
    B.Fill(0xFFFFFF);
    TCanvas C(&B);
    C.Font = Measure.Font;
    C.Brush = {clWhite, TBrushStyle::bsClear};
    TAAFontEx R(&C);
    R.Effect().Assign(E);
    R.SetQuality(D.Quality);
    AARandomRestart();
    R.DrawText(3, 3, D.Text);
    return Digest(B, Extent);
}

const TDesignRow Designs[] = {
    {"ming two characters", "AR PL UMing CN", -48, u"福寿", 0, 0, 0, aqHigh, 0xbdfeb44f1e183b39ull},
    {"kai with shadow", "AR PL UKai CN", -40, u"春回大地", 0, 0, 1, aqNormal, 0x57ddb1bd0b713104ull},
    {"hei bold underlined", "WenQuanYi Zen Hei", -36, u"福A。", 5, 0, 0, aqLow, 0xb9cbede0fa83c86bull},
    {"sans italic struck", "DejaVu Sans", -30, u"AV fly", 10, 0, 0, aqHigh, 0xe135da9861b4d16dull},
    {"noto turned", "Noto Sans CJK SC", -44, u"福满人间", 0, 30, 1, aqHigh, 0x3ff380e7b5ae3418ull},
    {"ming mirrored outline", "AR PL UMing CN", -52, u"寿", 0, 0, 2 | 4 | 8, aqNone, 0xdaad5cb38dbbcb77ull},
    {"gradient blurred", "AR PL UKai CN", -60, u"龍鳳", 0, -90, 16 | 32, aqNormal, 0x0bf742b2b2080932ull},
};
} // namespace

TEST(TypographyDefaults, ASingleLineKeepsItsPixels) {
    for (const TDesignRow& D : Designs) {
        const std::uint64_t Got = Draw(D);
        EXPECT_EQ(Got, D.Digest) << D.Name << ": 0x" << std::hex << Got;
    }
}
