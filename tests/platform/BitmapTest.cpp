// Pixel buffers, size limits, colours and whole-or-nothing file writing.
#include "platform/Bitmap.h"

#include "TestFiles.h"
#include "platform/AtomicFile.h"
#include "platform/ImageLimits.h"
#include "platform/TextRasterizer.h"

#include <gtest/gtest.h>

namespace {
// Restores the process-wide limits when a test has changed them.
struct TLimitsGuard {
    TImageLimits Saved = ImageLimits();
    ~TLimitsGuard() { ImageLimits() = Saved; }
};

std::string ReadAll(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), {}};
}

std::uint32_t U32(const std::string& S, std::size_t At) {
    return std::uint8_t(S[At]) | std::uint8_t(S[At + 1]) << 8 | std::uint8_t(S[At + 2]) << 16 |
           std::uint32_t(std::uint8_t(S[At + 3])) << 24;
}
} // namespace

TEST(Bitmap, RowsArePaddedToFourBytes) {
    for (auto [W, Stride24, Stride8] : {std::tuple{1, 4, 4}, {5, 16, 8}, {8, 24, 8}, {3, 12, 4}}) {
        EXPECT_EQ(TBitmap24(W, 2).Stride(), Stride24) << W;
        EXPECT_EQ(TBitmap8(W, 2).Stride(), Stride8) << W;
    }
}

TEST(Bitmap, PixelsAreBlueGreenRedInMemory) {
    TBitmap24 B(2, 2);
    B.SetPixel(1, 1, 0x112233); // red 0x33
    const std::uint8_t* P = B.ScanLine(1) + 3;
    EXPECT_EQ(P[0], 0x11);
    EXPECT_EQ(P[1], 0x22);
    EXPECT_EQ(P[2], 0x33);
    EXPECT_EQ(B.Pixel(1, 1), 0x112233u);
    EXPECT_EQ(B.Pixel(0, 0), 0u);
}

TEST(Bitmap, CopyFromClipsBothSides) {
    TBitmap24 Src(3, 3), Dst(4, 4);
    Src.Fill(0xFFFFFF);
    Dst.CopyFrom(Src, 0, 0, -1, 2, 3, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Dst.Pixel(x, y), (x < 2 && y >= 2) ? 0xFFFFFFu : 0u) << x << "," << y;
}

TEST(ImageLimitsCheck, OversizedImagesAreRefusedBeforeAllocation) {
    TLimitsGuard Guard;
    EXPECT_THROW(TBitmap24(32768, 1), EResourceLimit);
    EXPECT_THROW(TBitmap8(1, 40000), EResourceLimit);
    EXPECT_THROW(CheckImageSize(-1, 5, 3), EResourceLimit);
    // 30000 x 30000 x 3 bytes is within the side limit but over 1 GiB.
    try {
        TBitmap24 Huge(30000, 30000);
        FAIL();
    } catch (const EResourceLimit& E) {
        EXPECT_NE(std::string(E.what()).find("30000 x 30000"), std::string::npos) << E.what();
    }
    ImageLimits().MaxBytes = 1000;
    EXPECT_THROW(TBitmap8(100, 11), EResourceLimit);
    EXPECT_NO_THROW(TBitmap8(100, 10));
    TBitmap8 Band;
    ImageLimits() = Guard.Saved;
    EXPECT_NO_THROW(Band.SetBandSize(40000, 4)); // a band may be wider than an image side
    EXPECT_EQ(Band.Stride(), 40000);
}

TEST(Colors, SystemColoursResolveToTheLightTheme) {
    struct TCase {
        TColor Color;
        std::uint32_t Rgb;
    };
    for (const TCase& C :
         {TCase{clWindow, 0xFFFFFF}, TCase{clWindowText, 0x000000}, TCase{clBtnFace, 0xF0F0F0},
          TCase{clHighlight, 0xD77800}, TCase{clHighlightText, 0xFFFFFF}, TCase{clInfoBk, 0xE1FFFF},
          TCase{0x123456, 0x123456}, TCase{0x7F123456, 0x123456}}) {
        EXPECT_EQ(ColorToRGB(C.Color), C.Rgb) << std::hex << C.Color;
    }
}

TEST(Bmp, SavedFileIsUncompressedBottomUp24Bit) {
    TScratchDir Dir;
    TBitmap24 B(3, 2);
    B.SetPixel(0, 0, 0x0000FF); // top-left red
    B.SetPixel(2, 1, 0xFF0000); // bottom-right blue
    B.SaveToBMP(Dir.File("a.bmp"));
    const std::string S = ReadAll(Dir.File("a.bmp"));
    ASSERT_EQ(S.size(), 54u + 2 * 12);
    EXPECT_EQ(S.substr(0, 2), "BM");
    EXPECT_EQ(U32(S, 2), S.size());
    EXPECT_EQ(U32(S, 10), 54u);
    EXPECT_EQ(U32(S, 18), 3u);
    EXPECT_EQ(U32(S, 22), 2u); // positive height: bottom-up
    EXPECT_EQ(std::uint8_t(S[28]), 24);
    EXPECT_EQ(U32(S, 30), 0u);
    // First stored row is the bottom one: its last pixel is blue (B = 255).
    EXPECT_EQ(std::uint8_t(S[54 + 6]), 255);
    // Second stored row is the top one: its first pixel is red.
    EXPECT_EQ(std::uint8_t(S[54 + 12 + 2]), 255);
    EXPECT_EQ(Dir.Count(), 1u); // no temporary file left
}

TEST(AtomicWrite, UnwritablePlaceFailsWithTheReasonAndLeavesNothing) {
    TScratchDir Dir;
    TBitmap24 B(2, 2);
    try {
        B.SaveToBMP(Dir.File("missing/folder/a.bmp"));
        FAIL();
    } catch (const EFileError& E) {
        const std::string Msg = E.what();
        EXPECT_NE(Msg.find("a.bmp"), std::string::npos) << Msg;
        EXPECT_NE(Msg.find("No such file"), std::string::npos) << Msg;
    }
    EXPECT_EQ(Dir.Count(), 0u);
}

TEST(AtomicWrite, FailureHalfWayKeepsTheOldFileAndNoTemporary) {
    TScratchDir Dir;
    const std::string Target = Dir.File("doc.bmp");
    WriteFileAtomically(Target, std::string_view("old"));
    EXPECT_THROW(WriteFileAtomically(Target,
                                     [](const std::string& Temp) {
                                         std::ofstream(Temp) << "half";
                                         throw std::runtime_error("disk full");
                                     }),
                 EFileError);
    EXPECT_EQ(ReadAll(Target), "old");
    EXPECT_EQ(Dir.Count(), 1u);
    WriteFileAtomically(Target, std::string_view("new"));
    EXPECT_EQ(ReadAll(Target), "new");
}

TEST(Utf, ConversionRoundTripsAndRepairsBadInput) {
    const std::string Text = "福 A \xF0\x9F\x98\x80"; // includes a character outside the BMP
    const std::u16string Wide = Utf8ToUtf16(Text);
    EXPECT_EQ(Wide, u"福 A \U0001F600");
    EXPECT_EQ(Utf16ToUtf8(Wide), Text);
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b\xE7\xA6"),
              u"a\uFFFDb\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD"); // overlong
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

// A bitmap made in one colour holds it in every pixel and zeros in the row padding, whether it is
// written in one pass (grey levels) or sized for overwrite and filled (any other colour).
TEST(Bitmap, FilledConstructorAndOverwriteSizing) {
    struct {
        int W, H;
        std::uint32_t Rgb;
    } const Cases[] = {{5, 3, 0xFFFFFF}, {5, 3, 0x000000}, {7, 2, 0x808080}, {5, 3, 0x123456}, {1, 1, 0xFF0000}};
    for (const auto& C : Cases) {
        TBitmap24 B(C.W, C.H, C.Rgb);
        ASSERT_EQ(B.Width(), C.W);
        ASSERT_EQ(B.Height(), C.H);
        for (int Y = 0; Y < C.H; ++Y) {
            for (int X = 0; X < C.W; ++X)
                EXPECT_EQ(B.Pixel(X, Y), C.Rgb) << std::hex << C.Rgb << " at " << X << "," << Y;
            if (C.Rgb != 0xFFFFFF && C.Rgb != 0x808080) {
                for (int I = 3 * C.W; I < B.Stride(); ++I)
                    EXPECT_EQ(B.ScanLine(Y)[I], 0) << std::hex << C.Rgb << " padding of row " << Y;
            }
        }
    }
    // Sizing for overwrite keeps the padding defined after a size change too.
    TBitmap24 B(4, 4, 0x111111);
    B.SetSizeForOverwrite(5, 2);
    for (int Y = 0; Y < 2; ++Y)
        for (int I = 15; I < B.Stride(); ++I)
            EXPECT_EQ(B.ScanLine(Y)[I], 0);
}
