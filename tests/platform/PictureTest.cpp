// Picture loading: the three formats by content, the BMP variants, and the failures.
#include "platform/Picture.h"

#include "TestFiles.h"
#include "platform/ImageLimits.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

namespace {
// B, G, R, A of a loaded pixel.
std::array<int, 4> Px(const TPicture& P, int X, int Y) {
    // Pixels take 4 bytes each. The picture must be loaded and X, Y must lie inside it; nothing is
    // checked here.
    const std::uint8_t* S = P.Graphic()->Image.ScanLine(Y) + 4 * X;
    return {S[0], S[1], S[2], S[3]};
}

// Appends the low Bytes bytes of V in little-endian order, as BMP and ICO headers store their
// numbers: Put(S, 40, 4) adds 28 00 00 00.
void Put(std::string& S, std::uint32_t V, int Bytes) {
    for (int i = 0; i < Bytes; ++i)
        S += char((V >> (8 * i)) & 0xFF);
}

// A 3 x 2 picture: top row red, green, blue; bottom row white, black, grey (128).
const std::uint32_t Colors[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF},
                                    {0xFFFFFF, 0x000000, 0x808080}}; // 0xRRGGBB

// An uncompressed BMP of that picture at the given depth (palette for 1/4/8 bits).
std::string MakeBmp(int Bpp, bool TopDown) {
    std::vector<std::uint32_t> Palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
    if (Bpp == 1) Palette = {0x000000, 0xFFFFFF};
    const int W = 3, H = 2;
    // BMP rows are padded to a multiple of 4 bytes. At 24 bits, (72 + 31) / 32 = 3 words make 12
    // bytes for 9 bytes of pixels; at 1 bit, 34 / 32 = 1 word makes 4 bytes.
    const int RowBytes = ((W * Bpp + 31) / 32) * 4;
    std::string Pixels;
    for (int r = 0; r < H; ++r) {
        // BMP rows run from the bottom up unless the height is negative, so the first row written
        // is normally y = 1.
        const int y = TopDown ? r : H - 1 - r;
        std::string Row(std::size_t(RowBytes), '\0');
        for (int x = 0; x < W; ++x) {
            const std::uint32_t C = Colors[y][x];
            if (Bpp <= 8) {
                int Index = 0;
                // Two palette entries cannot hold six colours: white and the three primaries
                // become 1, black and grey 0. DecodesEveryPixel repeats this rule for its expected
                // values, so the two must change together.
                if (Bpp == 1)
                    Index = (C == 0xFFFFFF || C == 0xFF0000 || C == 0x00FF00 || C == 0x0000FF) ? 1 : 0;
                else
                    Index = int(std::find(Palette.begin(), Palette.end(), C) - Palette.begin());
                const int Bit = x * Bpp;
                // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 1 starts
                // at bit 4 and shifts by 8 - 4 - 4 = 0 into the low half; at 1 bit, x = 2 shifts
                // by 5.
                Row[Bit / 8] = char(std::uint8_t(Row[Bit / 8]) | (Index << (8 - Bpp - Bit % 8)));
            } else {
                const int B = Bpp / 8;
                Row[x * B] = char(C & 0xFF), Row[x * B + 1] = char((C >> 8) & 0xFF),
                        Row[x * B + 2] = char(C >> 16);
                if (B == 4) Row[x * B + 3] = char(x == 2 && y == 1 ? 0 : 255); // one transparent pixel
            }
        }
        Pixels += Row;
    }
    // Palette entries are B, G, R, 0: 0xRRGGBB stored little-endian.
    std::string Pal;
    if (Bpp <= 8)
        for (std::uint32_t C : Palette)
            Put(Pal, C, 4);
    std::string S = "BM";
    // The headers take 54 bytes, 14 for the file header and 40 for the info header; the palette
    // follows them, then the pixels.
    Put(S, 54 + std::uint32_t(Pal.size() + Pixels.size()), 4);
    Put(S, 0, 4);
    Put(S, 54 + std::uint32_t(Pal.size()), 4);
    Put(S, 40, 4);
    Put(S, W, 4);
    // A negative height marks a top-down picture; the cast stores -2 as its 32-bit two's
    // complement.
    Put(S, std::uint32_t(TopDown ? -H : H), 4);
    Put(S, 1, 2);
    Put(S, std::uint32_t(Bpp), 2);
    Put(S, 0, 4);
    Put(S, std::uint32_t(Pixels.size()), 4);
    Put(S, 2835, 4);
    Put(S, 2835, 4);
    // The palette is shorter than the depth allows, 6 entries instead of 16 or 256, so the count
    // must be given: zero would mean a full table, and the pixel data starts right after these
    // entries.
    Put(S, Bpp <= 8 ? std::uint32_t(Palette.size()) : 0, 4);
    Put(S, 0, 4);
    return S + Pal + Pixels;
}

// Name becomes the suffix of the generated test's name, so it must be unique and hold only
// letters, digits and underscores.
struct TBmpCase {
    const char* Name;
    int Bpp;
    bool TopDown;
};
} // namespace

class BmpLoading : public testing::TestWithParam<TBmpCase> {};

TEST_P(BmpLoading, DecodesEveryPixel) {
    const TBmpCase C = GetParam();
    TScratchDir Dir;
    Dir.Write("p.bmp", MakeBmp(C.Bpp, C.TopDown));
    TPicture P;
    P.LoadFromFile(Dir.File("p.bmp"));
    ASSERT_FALSE(P.Empty());
    EXPECT_EQ(P.Graphic()->Kind, TGraphicKind::gkBitmap);
    ASSERT_EQ(P.Graphic()->Width(), 3);
    ASSERT_EQ(P.Graphic()->Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            std::uint32_t C0 = Colors[y][x];
            // Applies the two-colour reduction MakeBmp made when it wrote the 1-bit file.
            if (C.Bpp == 1) C0 = (C0 == 0x000000 || C0 == 0x808080) ? 0 : 0xFFFFFF;
            const auto Got = Px(P, x, y);
            EXPECT_EQ(Got[2], int(C0 >> 16)) << x << "," << y;
            EXPECT_EQ(Got[1], int((C0 >> 8) & 0xFF)) << x << "," << y;
            EXPECT_EQ(Got[0], int(C0 & 0xFF)) << x << "," << y;
        }
    // Only the 32-bit file carries alpha. MakeBmp made its bottom-right pixel transparent, and the
    // colour checks above still expect that pixel's grey to be kept.
    if (C.Bpp == 32) {
        EXPECT_TRUE(P.Graphic()->HasAlpha);
        EXPECT_EQ(Px(P, 2, 1)[3], 0);
    } else {
        EXPECT_FALSE(P.Graphic()->HasAlpha);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpLoading,
                         testing::Values(TBmpCase{"mono", 1, false}, TBmpCase{"bits4", 4, false},
                                         TBmpCase{"bits8", 8, false}, TBmpCase{"bits24", 24, false},
                                         TBmpCase{"bits24_topdown", 24, true}, TBmpCase{"bits32", 32, false},
                                         TBmpCase{"bits8_topdown", 8, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PictureLoading, PngWithAlpha) {
    TScratchDir Dir;
    png_image Image;
    // libpng's simplified API wants the structure zeroed and its version set before use.
    std::memset(&Image, 0, sizeof Image);
    Image.version = PNG_IMAGE_VERSION;
    Image.width = 2;
    Image.height = 1;
    Image.format = PNG_FORMAT_RGBA;
    const std::uint8_t Pixels[8] = {255, 0, 0, 255, 0, 0, 255, 64};
    // The zero after Pixels is the row stride and means tightly packed rows.
    ASSERT_TRUE(png_image_write_to_file(&Image, Dir.File("p.png").c_str(), 0, Pixels, 0, nullptr));
    TPicture P;
    P.LoadFromFile(Dir.File("p.png"));
    EXPECT_EQ(P.Graphic()->Kind, TGraphicKind::gkPng);
    EXPECT_TRUE(P.Graphic()->HasAlpha);
    EXPECT_EQ(Px(P, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    // Blue stays 255 beside an alpha of 64: loaded colours are straight, not multiplied by alpha.
    EXPECT_EQ(Px(P, 1, 0), (std::array<int, 4>{255, 0, 0, 64}));
}

TEST(PictureLoading, JpegByContentWhateverTheName) {
    TScratchDir Dir;
    const std::string File = Dir.File("photo.png"); // misnamed on purpose
    {
        jpeg_compress_struct Info;
        jpeg_error_mgr Err;
        // The standard handler ends the whole process on a libjpeg error, which is acceptable only
        // because this input is known to be valid.
        Info.err = jpeg_std_error(&Err);
        jpeg_create_compress(&Info);
        FILE* Out = std::fopen(File.c_str(), "wb");
        ASSERT_NE(Out, nullptr);
        jpeg_stdio_dest(&Info, Out);
        Info.image_width = 16;
        Info.image_height = 8;
        Info.input_components = 3;
        Info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&Info);
        jpeg_set_quality(&Info, 95, TRUE);
        jpeg_start_compress(&Info, TRUE);
        std::vector<std::uint8_t> Row(16 * 3);
        for (int x = 0; x < 16; ++x)
            Row[x * 3] = 200, Row[x * 3 + 1] = 40, Row[x * 3 + 2] = 90;
        // jpeg_write_scanlines advances next_scanline, which is what ends the loop; the same row
        // is written 8 times.
        while (Info.next_scanline < Info.image_height) {
            JSAMPROW R = Row.data();
            jpeg_write_scanlines(&Info, &R, 1);
        }
        // Writes out the last buffered data and the end marker, so it must come before fclose, and
        // the file must be closed before the picture is loaded.
        jpeg_finish_compress(&Info);
        jpeg_destroy_compress(&Info);
        std::fclose(Out);
    }
    TPicture P;
    P.LoadFromFile(File);
    EXPECT_EQ(P.Graphic()->Kind, TGraphicKind::gkJpeg);
    EXPECT_EQ(P.Graphic()->Width(), 16);
    const auto C = Px(P, 5, 5);
    // JPEG is lossy and converts the colours on the way, so a small difference is allowed; a
    // picture of one flat colour keeps it small.
    EXPECT_NEAR(C[2], 200, 4);
    EXPECT_NEAR(C[1], 40, 4);
    EXPECT_NEAR(C[0], 90, 4);
    EXPECT_EQ(C[3], 255);
}

TEST(PictureLoading, BadFilesFailNamingTheFileAndLeaveTheHolderAlone) {
    TScratchDir Dir;
    Dir.Write("notes.txt", "just some text, not a picture");
    // A correct PNG signature followed by junk: the content is recognised as PNG, and the failure
    // has to come from reading the rest.
    const std::string Png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(40, 'x');
    Dir.Write("broken.png", Png);
    std::string Bmp = MakeBmp(24, false);
    // The two padded rows take 24 bytes, so 14 remain: the first row is whole and the second is
    // cut.
    Dir.Write("short.bmp", Bmp.substr(0, Bmp.size() - 10));
    Dir.Write("empty.bmp", "");

    TPicture P;
    Dir.Write("good.bmp", MakeBmp(8, false));
    P.LoadFromFile(Dir.File("good.bmp"));
    const auto Before = P.Graphic();
    int Notices = 0;
    // Set only after the good picture is loaded, so Notices counts nothing but calls made by the
    // failing loads.
    P.OnChange = [&](TPicture*) { ++Notices; };
    for (const char* Name : {"missing.png", "notes.txt", "broken.png", "short.bmp", "empty.bmp"}) {
        try {
            P.LoadFromFile(Dir.File(Name));
            // Reached only when no exception was thrown; it records the failure and lets the other
            // names run.
            ADD_FAILURE() << Name << " loaded";
        } catch (const EFileError& E) {
            EXPECT_NE(std::string(E.what()).find(Name), std::string::npos) << E.what();
        }
    }
    std::filesystem::create_directory(Dir.File("folder.png"));
    EXPECT_THROW(P.LoadFromFile(Dir.File("folder.png")), EFileError);
    // Every failed load must leave the same graphic in the holder, not an equal copy or an empty
    // one.
    EXPECT_EQ(P.Graphic(), Before);
    EXPECT_EQ(Notices, 0);
}

TEST(PictureLoading, HugeDimensionsAreRefusedFromTheHeader) {
    TScratchDir Dir;
    // A BMP header claiming 40000 x 40000 pixels over a few bytes of data.
    std::string Bmp = MakeBmp(24, false);
    // Width is at offset 18 and height at 22, both little-endian: 40000 is 0x9C40, stored as 40 9C
    // 00 00. The second assignment copies the byte the first has just written.
    for (int i = 0; i < 4; ++i)
        Bmp[18 + i] = char((40000 >> (8 * i)) & 0xFF), Bmp[22 + i] = Bmp[18 + i];
    Dir.Write("huge.bmp", Bmp);
    // A PNG whose IHDR says 100000 x 100000 (valid CRC), with no image data after it.
    std::string Ihdr = "IHDR";
    // PNG numbers are big-endian, so the highest byte is added first, once for the width and once
    // for the height.
    for (int k = 0; k < 2; ++k)
        for (int i = 3; i >= 0; --i)
            Ihdr += char((100000 >> (8 * i)) & 0xFF);
    Ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    // A PNG chunk's CRC covers its type and data but not its length, which is why Ihdr begins with
    // the type.
    const uLong Crc = crc32(0, reinterpret_cast<const Bytef*>(Ihdr.data()), uInt(Ihdr.size()));
    // The signature's 8 bytes and the chunk length, 13. The explicit size of 12 is needed because
    // the text contains zero bytes.
    std::string Png("\x89PNG\r\n\x1A\n\x00\x00\x00\x0D", 12);
    Png += Ihdr;
    for (int i = 3; i >= 0; --i)
        Png += char((Crc >> (8 * i)) & 0xFF);
    const uLong IdatCrc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4); // an empty data chunk
    Png += std::string("\0\0\0\0IDAT", 8);
    for (int i = 3; i >= 0; --i)
        Png += char((IdatCrc >> (8 * i)) & 0xFF);
    Dir.Write("huge.png", Png);
    TPicture P;
    EXPECT_THROW(P.LoadFromFile(Dir.File("huge.bmp")), EResourceLimit);
    EXPECT_THROW(P.LoadFromFile(Dir.File("huge.png")), EResourceLimit);
    EXPECT_TRUE(P.Empty());
}

TEST(PictureLoading, SavedBmpReadsBack) {
    TScratchDir Dir;
    // Five pixels take 15 bytes, so each saved row needs one byte of padding; a mistake there
    // would shift the later rows, and the pixel set below is in the last one.
    TBitmap24 B(5, 3);
    B.SetPixel(4, 2, 0x336699);
    B.SaveToBMP(Dir.File("round.bmp"));
    TPicture P;
    P.LoadFromFile(Dir.File("round.bmp"));
    // SetPixel takes TColor, with red in the low byte, so 0x336699 reads back as blue 33, green
    // 66, red 99. A 24-bit file has no alpha and loads as 255.
    EXPECT_EQ(Px(P, 4, 2), (std::array<int, 4>{0x33, 0x66, 0x99, 255}));
    EXPECT_EQ(Px(P, 0, 0), (std::array<int, 4>{0, 0, 0, 255}));
}

namespace {
// The big-endian counterpart of Put, for PNG lengths, sizes and checksums.
std::string Be(std::uint32_t V) {
    std::string S;
    for (int i = 3; i >= 0; --i)
        S += char((V >> (8 * i)) & 0xFF);
    return S;
}

// The length field counts Body alone, while the CRC covers Type and Body. An empty Body is valid,
// as in IEND.
std::string PngChunk(const std::string& Type, const std::string& Body) {
    const std::string Tagged = Type + Body;
    const uLong Crc = crc32(0, reinterpret_cast<const Bytef*>(Tagged.data()), uInt(Tagged.size()));
    return Be(std::uint32_t(Body.size())) + Tagged + Be(std::uint32_t(Crc));
}

// A valid PNG signature and header of W x H grey pixels at Depth bits, then Rows rows of real
// compressed data (all zero) and, when Complete, the rest of the rows and the end chunk.
std::string MakeGreyPng(std::uint32_t W, std::uint32_t H, int Depth, std::uint32_t Rows) {
    std::string Png("\x89PNG\r\n\x1A\n", 8);
    // After the depth come four zero bytes: colour type grey, then compression, filter and
    // interlace methods.
    Png += PngChunk("IHDR", Be(W) + Be(H) + char(Depth) + std::string("\0\0\0\0", 4));
    // Each raw row starts with a filter byte, and its pixels are rounded up to whole bytes: 16000
    // pixels at 1 bit take 1 + 2000 = 2001 bytes.
    const std::size_t RowBytes = 1 + (std::size_t(W) * Depth + 7) / 8;
    const std::string Raw(RowBytes * Rows, '\0');
    // compressBound gives the largest size the result can have; compress2 then replaces Size with
    // the real one, and Z is cut to it.
    uLongf Size = compressBound(uLong(Raw.size()));
    std::string Z(Size, '\0');
    compress2(reinterpret_cast<Bytef*>(Z.data()), &Size, reinterpret_cast<const Bytef*>(Raw.data()),
              uLong(Raw.size()), 9);
    Z.resize(Size);
    Png += PngChunk("IDAT", Z);
    // With fewer rows than the header claims, the file simply stops after the data chunk.
    if (Rows == H) Png += PngChunk("IEND", "");
    return Png;
}

// The DIB of a BMP file (its file header dropped), as an icon stores it: twice the height, with the
// 1-bit AND mask (set bit: transparent) after the colour rows.
std::string IconDib(int Bpp, const std::vector<std::string>& MaskRowsTopDown) {
    // Without the 14-byte file header the info header starts at 0, which puts its height field at
    // offset 8.
    std::string Dib = MakeBmp(Bpp, false).substr(14);
    const std::uint32_t H = 2 * 2;
    for (int i = 0; i < 4; ++i)
        Dib[8 + i] = char((H >> (8 * i)) & 0xFF);
    // Mask rows are stored bottom-up like the colour rows, so the list is walked backwards.
    for (auto It = MaskRowsTopDown.rbegin(); It != MaskRowsTopDown.rend(); ++It) {
        // Three mask bits are padded to a full 4-byte row. The leftmost pixel is the highest bit:
        // "x.." gives 0x80 in the first byte and "..x" gives 0x20.
        std::string Row(4, '\0');
        for (std::size_t x = 0; x < It->size(); ++x)
            if ((*It)[x] == 'x') Row[x / 8] = char(std::uint8_t(Row[x / 8]) | (0x80 >> (x % 8)));
        Dib += Row;
    }
    return Dib;
}

// An icon file of the given pictures (width, height, depth, data).
struct TIconEntry {
    // W, H and Bpp go into the icon's directory as given and are not checked against Data, so a
    // test can make the two disagree.
    int W, H, Bpp;
    std::string Data;
};
std::string MakeIco(const std::vector<TIconEntry>& Entries) {
    std::string S;
    Put(S, 0, 2);
    Put(S, 1, 2);
    Put(S, std::uint32_t(Entries.size()), 2);
    // The directory is 6 bytes plus 16 per entry, and the data follows it: the first picture
    // starts at 22 with one entry and at 38 with two.
    std::uint32_t Offset = 6 + 16 * std::uint32_t(Entries.size());
    for (const TIconEntry& E : Entries) {
        // Width and height have one byte each, so only the low 8 bits are kept; the format writes
        // 256 as 0.
        S += char(E.W & 0xFF), S += char(E.H & 0xFF), S += '\0', S += '\0';
        Put(S, 1, 2);
        Put(S, std::uint32_t(E.Bpp), 2);
        Put(S, std::uint32_t(E.Data.size()), 4);
        Put(S, Offset, 4);
        Offset += std::uint32_t(E.Data.size());
    }
    // The data must follow in the order in which the offsets were handed out above.
    for (const TIconEntry& E : Entries)
        S += E.Data;
    return S;
}
} // namespace

TEST(PictureLoading, PngShorterThanItsHeaderPromisesIsRefusedBeforeDecoding) {
    TScratchDir Dir;
    // 16000 x 16000 one-bit pixels need 32 MB of raw rows; a few rows of data cannot hold them.
    Dir.Write("short.png", MakeGreyPng(16000, 16000, 1, 4));
    // The same picture complete compresses to about 31 KB and is accepted by the same check.
    Dir.Write("whole.png", MakeGreyPng(4000, 4000, 1, 4000));
    TPicture P;
    try {
        P.LoadFromFile(Dir.File("short.png"));
        FAIL() << "short.png loaded";
    } catch (const EFileError& E) {
        // Refused from the chunk layout, not by libpng after allocating the pixels.
        EXPECT_NE(std::string(E.what()).find("PNG data ends early"), std::string::npos) << E.what();
    }
    EXPECT_TRUE(P.Empty());
    // The same holder must still load a good file after a refusal.
    P.LoadFromFile(Dir.File("whole.png"));
    EXPECT_EQ(P.Graphic()->Width(), 4000);
}

TEST(PictureLoading, PicturesPastTheMemoryBudgetAreRefusedFromTheHeader) {
    TScratchDir Dir;
    Dir.Write("grey.png", MakeGreyPng(64, 64, 8, 64));
    Dir.Write("a.bmp", MakeBmp(24, false));
    Dir.Write("a.ico", MakeIco({{3, 2, 24, IconDib(24, {"...", "..."})}}));
    const struct {
        const char* Name;
        // Decoded pixels take 4 bytes whatever the file's depth: the 8-bit grey PNG needs 64 * 64
        // * 4 = 16384 bytes, and the 3 x 2 pictures need 24.
        std::uint64_t Fits; // bytes the decoded picture takes
    } Cases[] = {{"grey.png", 64 * 64 * 4}, {"a.bmp", 12 * 2}, {"a.ico", 12 * 2}};
    for (const auto& C : Cases) {
        TPicture P;
        try {
            // The second argument is the budget in bytes. One byte too few must be refused, and
            // the exact size, tried below, must be accepted.
            P.LoadFromFile(Dir.File(C.Name), C.Fits - 1);
            ADD_FAILURE() << C.Name << " loaded";
        } catch (const EResourceLimit& E) {
            const std::string Msg = E.what();
            EXPECT_NE(Msg.find(C.Name), std::string::npos) << Msg;
            EXPECT_NE(Msg.find("memory limit"), std::string::npos) << Msg;
        }
        EXPECT_TRUE(P.Empty());
        P.LoadFromFile(Dir.File(C.Name), C.Fits);
        EXPECT_EQ(P.Bytes(), C.Fits) << C.Name;
    }
}

TEST(PictureLoading, IconsKeepTheirTransparency) {
    TScratchDir Dir;
    // 24-bit colours with an AND mask: the masked pixels (top-left, bottom-right) are transparent.
    Dir.Write("masked.ico", MakeIco({{3, 2, 24, IconDib(24, {"x..", "..x"})}}));
    // 32-bit colours carry their own alpha (one pixel transparent); the empty mask is not used.
    Dir.Write("alpha.ico", MakeIco({{3, 2, 32, IconDib(32, {"...", "..."})}}));
    // A small 8-bit picture and a larger 24-bit one: the larger is taken.
    Dir.Write("two.ico", MakeIco({{1, 1, 8, IconDib(8, {"xxx", "xxx"})}, {3, 2, 24, IconDib(24, {"...", "x.."})}}));

    TPicture P;
    P.LoadFromFile(Dir.File("masked.ico"));
    ASSERT_EQ(P.Graphic()->Kind, TGraphicKind::gkIcon);
    EXPECT_TRUE(P.Graphic()->HasAlpha);
    // The mask changes only alpha: the red under the transparent pixel is kept.
    EXPECT_EQ(Px(P, 0, 0), (std::array<int, 4>{0, 0, 255, 0}));
    EXPECT_EQ(Px(P, 1, 0), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Px(P, 2, 1), (std::array<int, 4>{128, 128, 128, 0}));
    EXPECT_EQ(Px(P, 0, 1), (std::array<int, 4>{255, 255, 255, 255}));

    P.LoadFromFile(Dir.File("alpha.ico"));
    EXPECT_EQ(Px(P, 0, 0)[3], 255);
    EXPECT_EQ(Px(P, 2, 1)[3], 0);

    P.LoadFromFile(Dir.File("two.ico"));
    EXPECT_EQ(P.Graphic()->Width(), 3);
    EXPECT_EQ(Px(P, 0, 1)[3], 0);
    // Both pictures are 3 pixels wide in their data, so the width cannot tell them apart. This
    // pixel can: the first picture's mask covers it, the second's leaves it opaque.
    EXPECT_EQ(Px(P, 1, 1)[3], 255);

    // An icon whose picture is a PNG keeps the PNG's alpha.
    std::string Png = MakeGreyPng(4, 4, 8, 4);
    Dir.Write("png.ico", MakeIco({{4, 4, 32, Png}}));
    P.LoadFromFile(Dir.File("png.ico"));
    EXPECT_EQ(P.Graphic()->Kind, TGraphicKind::gkIcon);
    EXPECT_EQ(P.Graphic()->Width(), 4);

    // Damaged: the entry points past the end of the file.
    std::string Bad = MakeIco({{3, 2, 24, IconDib(24, {"...", "..."})}});
    // Header and entry take 22 bytes, so 8 bytes of picture data are left while the entry still
    // declares the full length.
    Dir.Write("bad.ico", Bad.substr(0, 30));
    EXPECT_THROW(P.LoadFromFile(Dir.File("bad.ico")), EFileError);
}

namespace {
// A grey W x H JPEG; with Scans, coded progressively by that scan script (libjpeg checks it).
std::string MakeGreyJpeg(int W, int H, const std::vector<jpeg_scan_info>& Scans, bool Progressive) {
    jpeg_compress_struct Info;
    jpeg_error_mgr Err;
    Info.err = jpeg_std_error(&Err);
    jpeg_create_compress(&Info);
    // A null buffer of size 0 makes libjpeg allocate the output itself. jpeg_destroy_compress does
    // not free it, so it is copied into Out and freed at the end.
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    jpeg_mem_dest(&Info, &Buffer, &Size);
    Info.image_width = JDIMENSION(W);
    Info.image_height = JDIMENSION(H);
    Info.input_components = 1;
    Info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&Info);
    if (Progressive) jpeg_simple_progression(&Info);
    // Replaces the script chosen above. libjpeg keeps only the pointer, so Scans must outlive the
    // compression.
    if (!Scans.empty()) {
        Info.scan_info = Scans.data();
        Info.num_scans = int(Scans.size());
    }
    jpeg_start_compress(&Info, TRUE);
    std::vector<std::uint8_t> Row(static_cast<std::size_t>(W));
    while (Info.next_scanline < Info.image_height) {
        // A varying pattern gives the AC scans something to code, which a flat picture would not.
        for (int x = 0; x < W; ++x)
            Row[std::size_t(x)] = std::uint8_t((x * 7 + int(Info.next_scanline) * 13) & 0xFF);
        JSAMPROW R = Row.data();
        jpeg_write_scanlines(&Info, &R, 1);
    }
    jpeg_finish_compress(&Info);
    jpeg_destroy_compress(&Info);
    std::string Out(reinterpret_cast<const char*>(Buffer), Size);
    std::free(Buffer);
    return Out;
}

// A valid progression of 1 + 63 x 2 scans: every AC coefficient alone, first its high bits, then
// its last bit. Each scan is a pass over the whole picture, as in the scan bombs.
std::vector<jpeg_scan_info> ManyScans() {
    std::vector<jpeg_scan_info> Scans;
    // The DC coefficient comes first and whole, since a progressive file may not code a
    // component's AC coefficients before it.
    Scans.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
    // The pass with Al = 1 sends everything above the last bit, and the pass with Al = 0 refines
    // it, so Ah must name the previous pass's Al, 1. Together with the DC scan that makes 1 + 2 *
    // 63 = 127 scans.
    for (int Al : {1, 0})
        for (int K = 1; K < 64; ++K)
            Scans.push_back({1, {0, 0, 0, 0}, K, K, Al == 0 ? 1 : 0, Al});
    return Scans;
}

// Remembers the limit when constructed and restores it on every way out of the scope. The limit is
// shared by the whole process, so a changed value would reach later tests.
struct TDecodeSecondsGuard {
    unsigned Saved = ImageLimits().MaxDecodeSeconds;
    ~TDecodeSecondsGuard() { ImageLimits().MaxDecodeSeconds = Saved; }
};
} // namespace

TEST(PictureLoading, ProgressiveJpegIsBoundedInScansAndTime) {
    TScratchDir Dir;
    Dir.Write("plain.jpg", MakeGreyJpeg(64, 48, {}, true));
    Dir.Write("bomb.jpg", MakeGreyJpeg(64, 48, ManyScans(), true));
    TPicture P;
    P.LoadFromFile(Dir.File("plain.jpg")); // libjpeg's own progression: ten scans
    EXPECT_EQ(P.Graphic()->Width(), 64);
    try {
        P.LoadFromFile(Dir.File("bomb.jpg"));
        ADD_FAILURE() << "127 scans decoded";
    } catch (const EResourceLimit& E) {
        EXPECT_NE(std::string(E.what()).find("more than 100 scans"), std::string::npos) << E.what();
        EXPECT_NE(std::string(E.what()).find("bomb.jpg"), std::string::npos) << E.what();
    }
    // Must exist before the limit is changed, or it would save the 0 set below.
    TDecodeSecondsGuard Guard;
    // With no seconds allowed, the file that loaded a moment ago must now be refused, so the time
    // limit alone is the cause.
    ImageLimits().MaxDecodeSeconds = 0;
    try {
        P.LoadFromFile(Dir.File("plain.jpg"));
        ADD_FAILURE() << "decoded without time";
    } catch (const EResourceLimit& E) {
        EXPECT_NE(std::string(E.what()).find("longer than"), std::string::npos) << E.what();
    }
    // The picture from the first load is still held after both refusals.
    EXPECT_EQ(P.Graphic()->Width(), 64);
}

// Inputs that would block in open() or never end: refused at once, naming the file and the reason.
TEST(PictureLoading, NonRegularFilesAreRefusedWithoutBlocking) {
    TScratchDir Dir;
    // The pipe has no writer, so an ordinary open for reading would wait forever.
    ASSERT_EQ(::mkfifo(Dir.File("pipe.png").c_str(), 0600), 0);
    // /dev/zero never reaches an end. The link must be followed to its target for the message to
    // say "character device".
    std::filesystem::create_symlink("/dev/zero", Dir.Path / "zero.jpg");
    std::filesystem::create_directory(Dir.Path / "folder.bmp");
    const struct {
        const char* Name;
        const char* Why;
    } Cases[] = {{"pipe.png", "FIFO"}, {"zero.jpg", "character device"}, {"folder.bmp", "folder"}};
    TPicture P;
    for (const auto& Case : Cases) {
        try {
            P.LoadFromFile(Dir.File(Case.Name));
            ADD_FAILURE() << Case.Name << " loaded";
        } catch (const EFileError& E) {
            EXPECT_NE(std::string(E.what()).find(Case.Name), std::string::npos) << E.what();
            // The message must also give the kind of file, so a general "cannot read" error would
            // not pass.
            EXPECT_NE(std::string(E.what()).find(Case.Why), std::string::npos) << E.what();
        }
    }
    EXPECT_TRUE(P.Empty());
}
