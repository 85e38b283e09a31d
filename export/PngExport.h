// "Save As Png": the picture painted over white, written as truecolour with alpha in which exactly
// the pure-white pixels are transparent. Toolkit-free: the picture comes from a paint-to callback.
#pragma once

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A PNG image as the exporter builds it: a 24-bit colour plane (B, G, R) and a separate 8-bit alpha
// plane of the same size.
struct TPngImage {
    TBitmap24 Color;
    TBitmap8 Alpha;
    int Width() const { return Color.Width(); }
    int Height() const { return Color.Height(); }
};

// Takes the bitmap as the colour plane and adds an alpha plane with every pixel opaque (255).
TPngImage PngFromBitmap(TBitmap24 Bitmap);
// Colour of pixel (X, Y) as red + green * 256 + blue * 65536.
std::uint32_t GetPngPixel(const TPngImage& Png, int X, int Y);
// Sets alpha 0 on every pixel whose colour is exactly 0xFFFFFF; every other pixel keeps its alpha.
void MakeWhiteTransparent(TPngImage& Png);
// How hard the PNG writer compresses. The decoded pixels are the same either way.
enum class TPngCompression : std::uint8_t {
    pcFast, // one cheap filter and a fast deflate: a few percent larger, several times quicker
    pcBest, // a filter chosen per row and the strongest deflate: the smallest file, slowly
};

// Threads the fast writer shares a large picture's bands among: 0 (the default) takes up to four
// cores; a batch that already keeps every core busy sets 1.
void SetPngWriterThreads(int Threads);

// Writes colour type 6 (RGBA, 8 bits a channel) atomically; EFileError names the file and the reason.
void SavePngToFile(const TPngImage& Png, const std::string& FileName,
                   TPngCompression Compression = TPngCompression::pcFast);

// A Width x Height picture as the bytes of a PNG file (RGBA); Rows fills row Y, Width * 4 bytes.
std::string EncodePng(int Width, int Height, const std::function<void(int Y, std::uint8_t* Rgba)>& Rows,
                      TPngCompression Compression = TPngCompression::pcFast);
// One row of a picture with real transparency, from the same drawing over black and over white: a
// pixel that covers the background by a fraction a shows b = a c over black and w = a c + (1 - a) 255
// over white, so a = 1 - (w - b) / 255 and the colour c = b / a (un-premultiplied). Rgba receives
// Width pixels of red, green, blue and alpha; a pixel nothing covers is (0, 0, 0, 0).
void UnmixRow(const std::uint8_t* OverBlackBgr, const std::uint8_t* OverWhiteBgr, int Width, std::uint8_t* Rgba);

// Paints the picture onto a canvas whose target is a Width x Height bitmap.
using TPaintTo = std::function<void(TCanvas& Canvas)>;
// A white Width x Height bitmap, PaintTo over it, white made transparent, written to FileName. The
// alpha is taken from the colour while the rows are encoded, so no alpha plane is built.
// A bound on the memory SaveAsPng(Width, Height, ...) holds at once. The best writer holds the
// filtered rows (4 bytes a pixel and one a row) with either the painted picture (while the rows are
// taken) or the compressed data (at worst a little more than the rows); the fast writer holds the
// picture with the encoded bands, then the bands with the file, which stays within the same bound.
std::uint64_t PngWriterBytes(int Width, int Height);

// PixelsPerMetre, when not 0, is written as the picture's physical density (a pHYs chunk).
void SaveAsPng(int Width, int Height, const TPaintTo& PaintTo, const std::string& FileName,
               TPngCompression Compression = TPngCompression::pcFast, std::uint32_t PixelsPerMetre = 0);
// The picture with real transparency: PaintTo is drawn over black and over white, and each pixel's
// coverage and colour are taken from the pair (UnmixRow). Laid over any colour, the file shows what
// the drawing shows over that colour.
void SaveAsAlphaPng(int Width, int Height, const TPaintTo& PaintTo, const std::string& FileName,
                    TPngCompression Compression = TPngCompression::pcFast, std::uint32_t PixelsPerMetre = 0);
// Pixels per metre of a density in dots per inch, as the pHYs chunk holds it.
std::uint32_t PixelsPerMetreOfDpi(double Dpi);
