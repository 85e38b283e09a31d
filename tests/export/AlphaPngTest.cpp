// "Save As Png (transparent)": laid over any colour, the file shows what the program draws with that
// colour as the label's background (within 3 levels), for every kind of effect; the background
// picture plays no part; the unmixing of one pixel is exact where the arithmetic is.
#include "export/PngExport.h"

#include "PngReader.h"
#include "export/RasterExport.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Settings run in order, after the common look that Apply sets, so an entry here overrides it:
// "#ffffff" for Font.Color replaces the red. The value "@stripes" stands for the path that
// Stripes() returns.
struct TDesign {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Settings;
};

// The static is filled once per process, so the tests of one run share the folder. The process id
// keeps runs side by side apart, and remove_all clears what an earlier process with the same id
// may have left.
fs::path Folder() {
    static const fs::path D = [] {
        fs::path P = fs::temp_directory_path() / ("glyphora-alpha-" + std::to_string(::getpid()));
        fs::remove_all(P);
        fs::create_directories(P);
        return P;
    }();
    return D;
}

// A small striped picture for the texture and background settings.
std::string Stripes() {
    const fs::path File = Folder() / "stripes.bmp";
    // Written on first use, then reused. The diagonal bands have a period of 4 pixels, which
    // divides 8, so they join without a seam if the picture is repeated.
    if (!fs::exists(File)) {
        TBitmap24 B(8, 8, 0x2050E0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if ((x + y) % 4 < 2) B.SetPixel(x, y, 0xF0C020);
        B.SaveToBMP(File.string());
    }
    return File.string();
}

void Apply(TAALabel& L, const TDesign& D) {
    L.BeginUpdate();
    SetLabelPropertyFromText(L, "Font.Name", "AR PL UMing CN");
    SetLabelPropertyFromText(L, "Font.Height", "-56");
    SetLabelPropertyFromText(L, "Font.Color", "#c02020");
    // Shadow is switched off here so that only designs that ask for it have one; this must stay
    // ahead of the loop over D.Settings.
    SetLabelPropertyFromText(L, "Effect.FontEffect.Shadow.Enabled", "0");
    for (const auto& [Path, Value] : D.Settings) SetLabelPropertyFromText(L, Path, Value == "@stripes" ? Stripes() : Value);
    L.SetCaption(u"\u798F\u5B57");
    L.EndUpdate();
}

// The file laid over Back, as any viewer composes it.
std::uint8_t Over(std::uint8_t C, std::uint8_t A, std::uint8_t Back) {
    // Adding 127 before dividing rounds to the nearest level: C = 199 and A = 128 over black give
    // (25472 + 127) / 255 = 100, and over white (25472 + 32385 + 127) / 255 = 227.
    return std::uint8_t((C * A + Back * (255 - A) + 127) / 255);
}

} // namespace

TEST(AlphaPng, LaidOverAColourItIsThePictureWithThatBackground) {
    const TDesign Designs[] = {
        {"plain", {}},
        {"shadow", {{"Effect.FontEffect.Shadow.Enabled", "1"}, {"Effect.FontEffect.Shadow.Blur", "80"},
                    {"Effect.FontEffect.Shadow.Alpha", "70"}, {"Effect.FontEffect.Shadow.OffsetX", "4"},
                    {"Effect.FontEffect.Shadow.OffsetY", "3"}, {"Effect.FontEffect.Shadow.Color", "#303030"}}},
        {"gradient", {{"Effect.FontEffect.Gradual.Enabled", "1"}, {"Effect.FontEffect.Gradual.Style", "gsCenterToLR"},
                      {"Effect.FontEffect.Gradual.StartColor", "#ffffff"}, {"Effect.FontEffect.Gradual.EndColor", "#0000ff"}}},
        {"texture", {{"Effect.FontEffect.Texture.Enabled", "1"}, {"Effect.FontEffect.Texture.Picture", "@stripes"}}},
        {"outline", {{"Effect.FontEffect.Outline", "1"}}},
        {"blur and opacity", {{"Effect.FontEffect.Blur", "100"}, {"Effect.FontEffect.Alpha", "60"},
                              {"Effect.FontEffect.Shadow.Enabled", "1"}}},
        {"white text, noise, turned", {{"Font.Color", "#ffffff"}, {"Effect.FontEffect.Noise", "40"},
                                       {"Effect.FontEffect.Angle", "30"}, {"Effect.FontEffect.Shadow.Enabled", "1"}}},
    };
    const TColor Backs[] = {0xFFFFFF, 0x000000, 0x30A050}; // white, black, a green (TColor: red lowest)
    for (const TDesign& D : Designs) {
        // A new label for each design, so no setting carries over from the one before.
        TAALabel L;
        Apply(L, D);
        const std::string File = (Folder() / "a.png").string();
        // Saved once, before any of the backgrounds is set: the same file has to match all three.
        // The next design overwrites it, so it is read straight away.
        SaveAsAlphaPng(L, File);
        const TReadPng P = ReadPng(File);
        ASSERT_TRUE(P.Ok) << D.Name;
        // Colour type 6 is PNG's RGB with an alpha channel.
        EXPECT_EQ(P.ColorType, 6);
        int Partial = 0;
        for (const TColor Back : Backs) {
            L.SetColor(Back);
            L.Paint();
            const TBitmap24& Want = L.GetBitmap();
            ASSERT_EQ(P.Width, Want.Width()) << D.Name;
            ASSERT_EQ(P.Height, Want.Height()) << D.Name;
            int Worst = 0, WorstX = 0, WorstY = 0;
            for (int y = 0; y < P.Height; ++y)
                for (int x = 0; x < P.Width; ++x) {
                    const std::uint8_t* Px = P.At(x, y);
                    // The label's bitmap holds blue, green, red, while the decoded file holds red,
                    // green, blue, alpha; hence W[2] is compared with Px[0].
                    const std::uint8_t* W = Want.ScanLine(y) + 3 * x;
                    const std::uint32_t B = ColorToRGB(Back);
                    const int Diff = std::max({std::abs(Over(Px[0], Px[3], GetRValue(B)) - W[2]),
                                               std::abs(Over(Px[1], Px[3], GetGValue(B)) - W[1]),
                                               std::abs(Over(Px[2], Px[3], GetBValue(B)) - W[0])});
                    // Only the worst pixel is kept, so a bad design gives one message with a place
                    // to look at, not one for each pixel.
                    if (Diff > Worst) Worst = Diff, WorstX = x, WorstY = y;
                    // Counted for the white background only, or each pixel would count three
                    // times.
                    Partial += Back == 0xFFFFFF && Px[3] > 0 && Px[3] < 255;
                }
            EXPECT_LE(Worst, 3) << D.Name << " over " << std::hex << Back << std::dec << " at " << WorstX << ","
                                << WorstY;
        }
        // Edges and shadows are partly transparent, not blended with white.
        EXPECT_GT(Partial, 50) << D.Name;
    }
}

// Two designs that differ only in background picture and colour must give identical pixels, alpha
// included.
TEST(AlphaPng, TheBackgroundPictureAndColourAreLeftOut) {
    TAALabel Plain, Pictured;
    Apply(Plain, {"plain", {{"Effect.FontEffect.Shadow.Enabled", "1"}}});
    Apply(Pictured, {"pictured", {{"Effect.FontEffect.Shadow.Enabled", "1"}, {"Effect.BackGround", "@stripes"},
                                  {"Effect.BackColor", "#0000ff"}}});
    const std::string A = (Folder() / "plain.png").string(), B = (Folder() / "pictured.png").string();
    SaveAsAlphaPng(Plain, A);
    SaveAsAlphaPng(Pictured, B);
    const TReadPng PA = ReadPng(A), PB = ReadPng(B);
    ASSERT_TRUE(PA.Ok && PB.Ok);
    EXPECT_EQ(PA.Rgba, PB.Rgba);
    // The corner is nothing but background: fully transparent.
    EXPECT_EQ(PB.At(0, 0)[3], 0);
}

// The expected values follow from alpha = 255 - (white - black) and colour = black * 255 / alpha.
// For the half-covered red, 255 - (227 - 100) = 128 and 100 * 255 / 128 = 199. Where nothing was
// drawn alpha is 0, there is no colour to recover, and zeros are expected.
TEST(AlphaPng, UnmixRowRecoversCoverageAndColour) {
    struct {
        const char* Name;
        std::uint8_t Black[3], White[3]; // B, G, R as drawn over black and over white
        std::uint8_t Want[4];             // R, G, B, A
    } const Cases[] = {
        {"nothing drawn", {0, 0, 0}, {255, 255, 255}, {0, 0, 0, 0}},
        {"opaque red", {0, 0, 200}, {0, 0, 200}, {200, 0, 0, 255}},
        {"opaque white", {255, 255, 255}, {255, 255, 255}, {255, 255, 255, 255}},
        {"half-covered red", {0, 0, 100}, {127, 127, 227}, {199, 0, 0, 128}},
        {"grey shadow at 40 %", {40, 40, 40}, {193, 193, 193}, {100, 100, 100, 102}},
        {"black at a quarter", {0, 0, 0}, {191, 191, 191}, {0, 0, 0, 64}},
    };
    for (const auto& C : Cases) {
        std::uint8_t Rgba[4];
        // A row of one pixel, so each case stands alone.
        UnmixRow(C.Black, C.White, 1, Rgba);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Rgba[k], C.Want[k]) << C.Name << " channel " << k;
    }
}
