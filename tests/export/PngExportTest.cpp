// "Save As Png": white becomes transparent and nothing else does, the picture keeps its size, the
// file is written whole or not at all.
#include "export/PngExport.h"

#include "PngReader.h"
#include "export/RasterExport.h"
#include "render/AACtrls/AALabel.h"

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Drives the PNG writers with small painted pictures and labels, reads the results back through
// ReadPng, and compares pixels, size and directory contents with what was painted. Tests that
// write files start with TempDir under a tag of their own. It wipes and recreates a directory
// whose name carries the process id, so leftovers cannot satisfy a check and parallel runs stay
// apart. Painters draw straight into the canvas's target bitmap, whose pixel values keep red in
// the lowest byte, while ReadPng hands back bytes in R, G, B, A order. Expected values are
// therefore converted between the two.
fs::path TempDir(const std::string& Name) {
    fs::path D = fs::temp_directory_path() / ("glyphora-export-" + Name + "-" + std::to_string(::getpid()));
    fs::remove_all(D);
    fs::create_directories(D);
    return D;
}

} // namespace

// The three near-whites each miss white by one step in a single channel, so a tolerance, or a test
// that skips a channel, would turn one of them transparent.
TEST(PngExport, OnlyPureWhiteBecomesTransparent) {
    const fs::path Dir = TempDir("white");
    const std::string File = (Dir / "p.png").string();
    // Row 0: pure white, (254,255,255), (255,254,255), (255,255,254), black; the rest stays white.
    SaveAsPng(
        5, 3,
        [](TCanvas& C) {
            TBitmap24& B = *C.Target();
            B.SetPixel(1, 0, 0xFFFFFE); // red 254
            B.SetPixel(2, 0, 0xFFFEFF); // green 254
            B.SetPixel(3, 0, 0xFEFFFF); // blue 254
            B.SetPixel(4, 0, 0x000000);
            // Red is the low byte: 0x336699 must read back as R 0x99, G 0x66, B 0x33. Three
            // different values expose swapped channels, which greys would hide.
            B.SetPixel(2, 2, 0x336699);
        },
        File);
    const TReadPng P = ReadPng(File);
    ASSERT_TRUE(P.Ok);
    EXPECT_EQ(P.ColorType, 6);
    EXPECT_EQ(P.BitDepth, 8);
    ASSERT_EQ(P.Width, 5);
    ASSERT_EQ(P.Height, 3);
    // Pixel (4,2) is never painted, so its entry also checks that the painter receives a canvas
    // already filled with white.
    struct {
        int X, Y;
        std::uint8_t R, G, B, A;
    } const Want[] = {
        {0, 0, 255, 255, 255, 0},   {1, 0, 254, 255, 255, 255}, {2, 0, 255, 254, 255, 255},
        {3, 0, 255, 255, 254, 255}, {4, 0, 0, 0, 0, 255},       {2, 2, 0x99, 0x66, 0x33, 255},
        {4, 2, 255, 255, 255, 0},
    };
    for (const auto& W : Want) {
        const std::uint8_t* Px = P.At(W.X, W.Y);
        EXPECT_EQ(Px[0], W.R) << W.X << "," << W.Y;
        EXPECT_EQ(Px[1], W.G) << W.X << "," << W.Y;
        EXPECT_EQ(Px[2], W.B) << W.X << "," << W.Y;
        EXPECT_EQ(Px[3], W.A) << W.X << "," << W.Y;
    }
    fs::remove_all(Dir);
}

// Both compressions decode to exactly the painted pixels: narrow pictures (a row of one pixel has
// nothing to its left for the filters), runs of white, smooth ramps and noise that defeats deflate.
TEST(PngExport, EveryCompressionDecodesToThePaintedPixels) {
    const fs::path Dir = TempDir("lossless");
    struct {
        int W, H;
    } const Sizes[] = {{1, 1}, {1, 7}, {2, 3}, {97, 61}, {300, 40}};
    for (const auto& Size : Sizes)
        for (const TPngCompression C : {TPngCompression::pcFast, TPngCompression::pcBest}) {
            const std::string Case = std::to_string(Size.W) + "x" + std::to_string(Size.H) +
                                     (C == TPngCompression::pcBest ? " best" : " fast");
            // The same name serves every case, so each save after the first also has to replace an
            // existing file.
            const std::string File = (Dir / "p.png").string();
            TBitmap24 Want(Size.W, Size.H);
            // Seeded afresh for each case, so both compressions of a size get the same noise.
            std::uint32_t Seed = 12345;
            SaveAsPng(
                Size.W, Size.H,
                [&](TCanvas& Canvas) {
                    TBitmap24& B = *Canvas.Target();
                    for (int Y = 0; Y < Size.H; ++Y)
                        for (int X = 0; X < Size.W; ++X) {
                            // Advances on every pixel, whichever band it falls in; the unsigned
                            // arithmetic wraps modulo 2^32. The noise below drops the lowest 8
                            // bits, which repeat quickly in a generator of this kind.
                            Seed = Seed * 1103515245u + 12345u;
                            std::uint32_t Rgb = 0xFFFFFF; // left third stays white
                            // The integer bounds move with the width: 97 gives white for 0..31,
                            // ramp for 32..63 and noise from 64, while width 1 is noise only. The
                            // ramp is grey with the row XORed into red: at width 300, X = 150 and
                            // Y = 3 give 0x7F7F7F ^ 3 = 0x7F7F7C.
                            if (X >= Size.W / 3 && X < 2 * Size.W / 3)
                                Rgb = std::uint32_t(X * 255 / Size.W) * 0x010101u ^ std::uint32_t(Y);
                            else if (X >= 2 * Size.W / 3)
                                Rgb = (Seed >> 8) & 0xFFFFFF;
                            B.SetPixel(X, Y, Rgb);
                        }
                    // Copied inside the callback, where the canvas is at hand; this replaces the
                    // placeholder bitmap made above.
                    Want = B.Clone();
                },
                File, C);
            const TReadPng P = ReadPng(File);
            ASSERT_TRUE(P.Ok) << Case;
            ASSERT_EQ(P.Width, Size.W) << Case;
            ASSERT_EQ(P.Height, Size.H) << Case;
            EXPECT_EQ(P.ColorType, 6) << Case;
            for (int Y = 0; Y < Size.H; ++Y)
                for (int X = 0; X < Size.W; ++X) {
                    const std::uint32_t Rgb = Want.Pixel(X, Y);
                    const std::uint8_t* Px = P.At(X, Y);
                    // Packs the bytes red lowest, to match what Pixel returns.
                    const std::uint32_t Got = Px[0] | Px[1] << 8 | Px[2] << 16;
                    ASSERT_EQ(Got, Rgb) << Case << " at " << X << "," << Y;
                    // Alpha is derived from the painted colour and not from the band, since noise
                    // may happen to produce pure white.
                    ASSERT_EQ(Px[3], Rgb == 0xFFFFFF ? 0 : 255) << Case << " at " << X << "," << Y;
                }
        }
    fs::remove_all(Dir);
}

// The best compression is worth asking for: a symbol-like picture gets smaller, never larger.
TEST(PngExport, BestCompressionIsNoLargerThanFast) {
    const fs::path Dir = TempDir("best");
    const auto Paint = [](TCanvas& Canvas) {
        TBitmap24& B = *Canvas.Target();
        // A slanted shape: row 40 covers X = 40..191, row 159 covers 69..168. The mask matters
        // because X + Y passes 255: 256 becomes 0x010100, and 255 itself is pure white, so a
        // transparent diagonal crosses the shape.
        for (int Y = 40; Y < 160; ++Y)
            for (int X = 30 + Y / 4; X < 200 - Y / 5; ++X)
                B.SetPixel(X, Y, std::uint32_t(X + Y) * 0x010101u & 0xFFFFFF);
    };
    const std::string Fast = (Dir / "fast.png").string(), Best = (Dir / "best.png").string();
    SaveAsPng(240, 200, Paint, Fast, TPngCompression::pcFast);
    SaveAsPng(240, 200, Paint, Best, TPngCompression::pcBest);
    EXPECT_LE(fs::file_size(Best), fs::file_size(Fast));
    const TReadPng A = ReadPng(Fast), B = ReadPng(Best);
    ASSERT_TRUE(A.Ok && B.Ok);
    // Guards the size comparison: a smaller file counts only if it decodes to the same pixels.
    EXPECT_EQ(A.Rgba, B.Rgba);
    fs::remove_all(Dir);
}

// The plane-based image (colour plus a separate alpha plane) keeps an alpha that is not the white
// rule's: the writer takes the plane as it is.
TEST(PngExport, SavePngToFileKeepsTheAlphaPlane) {
    const fs::path Dir = TempDir("plane");
    TBitmap24 B(3, 2);
    B.Fill(0x102030);
    TPngImage Png = PngFromBitmap(std::move(B));
    // The fill is not white, so the white rule would give 255 here; 77 can only come from the
    // plane, which holds one byte a pixel.
    Png.Alpha.ScanLine(1)[2] = 77;
    const std::string File = (Dir / "p.png").string();
    SavePngToFile(Png, File);
    const TReadPng P = ReadPng(File);
    ASSERT_TRUE(P.Ok);
    EXPECT_EQ(P.At(2, 1)[3], 77);
    EXPECT_EQ(P.At(0, 0)[3], 255);
    EXPECT_EQ(P.At(0, 0)[0], 0x30);
    EXPECT_EQ(P.At(0, 0)[2], 0x10);
    fs::remove_all(Dir);
}

TEST(PngExport, GetPngPixelIsRedLowest) {
    TBitmap24 B(3, 2);
    // Rows store blue, green, red, so column 2 starts at byte 3 * 2.
    B.ScanLine(1)[3 * 2 + 0] = 0x11; // blue
    B.ScanLine(1)[3 * 2 + 1] = 0x22; // green
    B.ScanLine(1)[3 * 2 + 2] = 0x33; // red
    const TPngImage Png = PngFromBitmap(std::move(B));
    EXPECT_EQ(GetPngPixel(Png, 2, 1), 0x33u + 0x22u * 256 + 0x11u * 65536);
    // A bitmap built from a size alone starts black, unlike the canvas given to painters.
    EXPECT_EQ(GetPngPixel(Png, 0, 0), 0u);
    EXPECT_EQ(Png.Alpha.ScanLine(1)[2], 255);
}

TEST(PngExport, FailureLeavesNoFileAndNamesIt) {
    const fs::path Dir = TempDir("fail");
    const std::string Missing = (Dir / "no-such-dir" / "p.png").string();
    // Caught by hand instead of with EXPECT_THROW because the message must contain the path.
    try {
        SaveAsPng(
            4, 4, [](TCanvas&) {}, Missing);
        FAIL() << "no error";
    } catch (const EFileError& E) {
        EXPECT_NE(std::string(E.what()).find(Missing), std::string::npos) << E.what();
    }
    EXPECT_TRUE(fs::is_empty(Dir));

    // A failing painter leaves an existing file as it was.
    const std::string Existing = (Dir / "keep.png").string();
    // The temporary stream closes at the end of the statement, so "old" is on disk before the
    // export starts.
    std::ofstream(Existing) << "old";
    EXPECT_THROW(SaveAsPng(
                     4, 4, [](TCanvas&) { throw EGlyphora("paint failed"); }, Existing),
                 EGlyphora);
    std::ifstream In(Existing);
    std::string Content;
    In >> Content;
    EXPECT_EQ(Content, "old");
    // Exactly one entry: the failed save left no temporary file beside the kept one.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);

    // The directory is writable here, so the error comes from the zero width.
    EXPECT_THROW(SaveAsPng(
                     0, 5, [](TCanvas&) {}, (Dir / "empty.png").string()),
                 EFileError);
    EXPECT_FALSE(fs::exists(Dir / "empty.png"));
    fs::remove_all(Dir);
}

TEST(PngExport, LabelPictureHasTheLabelsSizeAndWhiteTextVanishes) {
    const fs::path Dir = TempDir("label");
    TAALabel L;
    TFont F;
    F.Name = "DejaVu Sans";
    F.Height = -40;
    F.Color = clWhite; // pure-white text: every fully inked pixel becomes transparent
    L.SetFont(F);
    L.SetColor(TColor(0x0000FF)); // the label's colour plays no part in the PNG
    L.SetCaption(u"Hi");
    L.SetBorder(6);
    TAAShadow& S = L.Effect().FontEffect().Shadow();
    S.SetColor(0x000000);
    S.SetBlur(0);
    // Without blur, the offset shadow shows as solid dark pixels beside the white glyphs, which
    // the count below relies on.
    S.SetOffsetX(3);
    S.SetOffsetY(3);
    S.SetEnabled(true);
    L.Paint();
    const std::string File = (Dir / "label.png").string();
    SaveAsPng(L, File);
    const TReadPng P = ReadPng(File);
    ASSERT_TRUE(P.Ok);
    EXPECT_EQ(P.Width, L.width());
    EXPECT_EQ(P.Height, L.height());
    int Transparent = 0, Shadow = 0, Red = 0;
    for (int Y = 0; Y < P.Height; ++Y)
        for (int X = 0; X < P.Width; ++X) {
            const std::uint8_t* Px = P.At(X, Y);
            const bool White = Px[0] == 255 && Px[1] == 255 && Px[2] == 255;
            EXPECT_EQ(Px[3], White ? 0 : 255) << X << "," << Y;
            Transparent += Px[3] == 0;
            Shadow += Px[0] < 128 && Px[1] < 128 && Px[2] < 128;
            // Would count pixels of the label's colour, 0x0000FF being red, if it reached the
            // picture.
            Red += Px[0] > 200 && Px[1] < 50;
        }
    EXPECT_GT(Transparent, P.Width * P.Height / 2);
    EXPECT_GT(Shadow, 20);
    EXPECT_EQ(Red, 0);
    fs::remove_all(Dir);
}

TEST(PngExport, TransparentLabelIsNotCut) {
    const fs::path Dir = TempDir("transparent");
    TFont F;
    F.Name = "DejaVu Sans";
    F.Height = -40;
    F.Color = clBlack;
    TAALabel Opaque, Clear;
    // Both labels get the same font and caption, so the transparent flag is their only difference.
    for (TAALabel* L : {&Opaque, &Clear}) {
        L->SetFont(F);
        L->SetCaption(u"Wide text");
    }
    Clear.Effect().SetTransparent(true); // renders no buffer, so nothing fits its size before export
    Opaque.Paint();
    Clear.Paint();
    const std::string A = (Dir / "opaque.png").string(), B = (Dir / "clear.png").string();
    SaveAsPng(Opaque, A);
    SaveAsPng(Clear, B);
    const TReadPng PA = ReadPng(A), PB = ReadPng(B);
    ASSERT_TRUE(PA.Ok && PB.Ok);
    // Without this bound, the equalities below would also hold if both pictures were cut alike.
    EXPECT_GT(PA.Width, 46);
    EXPECT_EQ(PB.Width, PA.Width);
    EXPECT_EQ(PB.Height, PA.Height);
    EXPECT_EQ(PA.Rgba, PB.Rgba);
    fs::remove_all(Dir);
}

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin on construction; a value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
