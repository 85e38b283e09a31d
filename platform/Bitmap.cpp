// Pixel buffers and the 24-bit BMP writer.
#include "platform/Bitmap.h"

#include "platform/AtomicFile.h"
#include "platform/ImageLimits.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Sizes, fills, clips and copies the pixel buffers, and writes the 24-bit kind as a BMP. Rows are
// rounded up to a multiple of 4 bytes, so a width of 5 takes 15 bytes of pixels and a stride of
// 16; memory and file share this layout, which lets SaveToBMP write rows as they lie. The sizing
// methods check the limits before they touch the buffer and then set the size fields to match it,
// because ScanLine computes addresses from them. FillRect and CopyFrom clip first, so they accept
// rectangles partly or wholly outside the bitmap.
int Stride24(int Width) {
    return (Width * 3 + 3) & ~3;
}
int Stride8(int Width) {
    return (Width + 3) & ~3;
}

void Put16(std::string& S, std::uint16_t V) {
    S += char(V & 0xFF);
    S += char(V >> 8);
}
// Writes the low byte first, as BMP headers need, whatever the byte order of the machine: 54
// becomes 36 00 00 00 in hex.
void Put32(std::string& S, std::uint32_t V) {
    for (int i = 0; i < 4; ++i)
        S += char((V >> (8 * i)) & 0xFF);
}
} // namespace

TBitmap24::TBitmap24(int Width, int Height) {
    SetSize(Width, Height);
}

TBitmap24::TBitmap24(int Width, int Height, std::uint32_t Rgb) {
    const std::uint8_t R = GetRValue(Rgb), G = GetGValue(Rgb), B = GetBValue(Rgb);
    if (R == G && G == B) {
        // Grey, white or black: every byte (padding included) is the same, one pass.
        CheckImageSize(Width, Height, 3);
        FData.assign(std::size_t(Stride24(Width)) * std::size_t(Height), R);
        FWidth = Width;
        FHeight = Height;
        FStride = Stride24(Width);
    } else {
        SetSizeForOverwrite(Width, Height);
        Fill(Rgb);
    }
}

TBitmap24 TBitmap24::Clone() const {
    TBitmap24 Copy;
    Copy.FWidth = FWidth;
    Copy.FHeight = FHeight;
    Copy.FStride = FStride;
    Copy.FData = FData;
    return Copy;
}

void TBitmap24::SetSize(int Width, int Height) {
    // An unchanged size returns here and keeps the old pixels, so a caller that needs black at the
    // same size has to call Fill.
    if (Width == FWidth && Height == FHeight) return;
    CheckImageSize(Width, Height, 3);
    FData.assign(std::size_t(Stride24(Width)) * std::size_t(Height), 0);
    FWidth = Width;
    FHeight = Height;
    FStride = Stride24(Width);
}

void TBitmap24::SetSizeForOverwrite(int Width, int Height) {
    if (Width == FWidth && Height == FHeight) return;
    CheckImageSize(Width, Height, 3);
    // Emptying the vector first spares copying the old pixels into a larger block; resize then
    // leaves the new bytes uninitialised through TNoInitAllocator.
    FData.clear();
    FData.resize(std::size_t(Stride24(Width)) * std::size_t(Height));
    FWidth = Width;
    FHeight = Height;
    FStride = Stride24(Width);
    // The row padding is nobody's pixel: it is zeroed so that no file or comparison ever sees
    // undefined bytes.
    if (const int Pad = FStride - 3 * FWidth; Pad > 0)
        for (int Y = 0; Y < FHeight; ++Y)
            std::memset(FData.data() + std::size_t(Y) * FStride + 3 * FWidth, 0, std::size_t(Pad));
}

// The stored order is blue, green, red, while the result has red in the lowest byte: stored bytes
// 10 20 30 (hex) give 0x102030. X must lie in 0 .. Width - 1; the assert in ScanLine covers the
// row only.
std::uint32_t TBitmap24::Pixel(int X, int Y) const {
    const std::uint8_t* P = ScanLine(Y) + 3 * X;
    return P[2] | (P[1] << 8) | (P[0] << 16);
}

void TBitmap24::SetPixel(int X, int Y, std::uint32_t Rgb) {
    std::uint8_t* P = ScanLine(Y) + 3 * X;
    P[0] = GetBValue(Rgb);
    P[1] = GetGValue(Rgb);
    P[2] = GetRValue(Rgb);
}

void TBitmap24::Fill(std::uint32_t Rgb) {
    FillRect({0, 0, FWidth, FHeight}, Rgb);
}

void TBitmap24::FillRect(const TRect& R, std::uint32_t Rgb) {
    const int L = std::max(R.Left, 0), T = std::max(R.Top, 0);
    const int Rt = std::min(R.Right, FWidth), B = std::min(R.Bottom, FHeight);
    // Empty, inverted and fully outside rectangles end here, before ScanLine is asked for a row
    // that may not exist.
    if (L >= Rt || T >= B) return;
    const std::uint8_t Px[3] = {GetBValue(Rgb), GetGValue(Rgb), GetRValue(Rgb)};
    // Only the first row is built pixel by pixel; the rows below are copied from it whole.
    std::uint8_t* First = ScanLine(T) + 3 * L;
    for (int x = 0; x < Rt - L; ++x)
        std::memcpy(First + 3 * x, Px, 3);
    for (int y = T + 1; y < B; ++y)
        std::memcpy(ScanLine(y) + 3 * L, First, std::size_t(Rt - L) * 3);
}

void TBitmap24::CopyFrom(const TBitmap24& Src, int SrcX, int SrcY, int DstX, int DstY, int W, int H) {
    // Clip against the source, then against this bitmap, moving both corners together.
    auto Clip = [&](int& A, int& B, int& Len, int Limit) {
        // A negative start is cut off and the other corner moves by the same amount: SrcX = -5
        // with W = 20 gives SrcX = 0, W = 15 and DstX 5 further right.
        if (A < 0) {
            Len += A;
            B -= A;
            A = 0;
        }
        // Len can turn negative when the start lies beyond Limit; the test after the four calls
        // catches that.
        Len = std::min(Len, Limit - A);
    };
    Clip(SrcX, DstX, W, Src.FWidth);
    Clip(SrcY, DstY, H, Src.FHeight);
    // Clipping against this bitmap cannot undo the source clip: a start moved right by n also
    // shortens the length by n, so the right end in the source never grows.
    Clip(DstX, SrcX, W, FWidth);
    Clip(DstY, SrcY, H, FHeight);
    if (W <= 0 || H <= 0) return;
    for (int y = 0; y < H; ++y)
        std::memmove(ScanLine(DstY + y) + 3 * DstX, Src.ScanLine(SrcY + y) + 3 * SrcX, std::size_t(W) * 3);
}

void TBitmap24::SaveToBMP(const std::string& FileName) const {
    const std::uint32_t ImageBytes = std::uint32_t(FStride) * std::uint32_t(FHeight);
    std::string Head;
    Head += "BM";
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels written below. A 5 x 2 picture has 2 rows of 16 bytes, 32 in all, and a file size of
    // 86.
    Put32(Head, 54 + ImageBytes);
    Put32(Head, 0);
    Put32(Head, 54);
    Put32(Head, 40);
    Put32(Head, std::uint32_t(FWidth));
    Put32(Head, std::uint32_t(FHeight)); // positive: rows bottom-up
    Put16(Head, 1);
    Put16(Head, 24);
    Put32(Head, 0); // uncompressed
    Put32(Head, ImageBytes);
    Put32(Head, 2835); // 72 dpi
    Put32(Head, 2835);
    Put32(Head, 0);
    Put32(Head, 0);
    // The rows go to the file a batch at a time: no second copy of the picture is held in memory.
    WriteFileAtomically(FileName, [&](const std::string& Temp) {
        // There is no O_CREAT because WriteFileAtomically has already created or opened what Temp
        // names, which may be a /proc/self/fd path.
        const int Fd = ::open(Temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (Fd < 0) throw EFileError("Cannot write file \"" + FileName + "\": " + std::strerror(errno));
        std::string Batch = Head;
        auto Flush = [&] {
            // write may take only part of the batch, so the loop goes on from Done until all of it
            // is out. An interrupted call is repeated, and a result of 0, which sets no errno, is
            // reported as EIO.
            std::size_t Done = 0;
            while (Done < Batch.size()) {
                const ssize_t N = ::write(Fd, Batch.data() + Done, Batch.size() - Done);
                if (N < 0 && errno == EINTR) continue;
                if (N <= 0) {
                    // The error code is saved first because close may overwrite errno.
                    const int Err = N < 0 ? errno : EIO;
                    ::close(Fd);
                    throw EFileError("Cannot write file \"" + FileName + "\": " + std::strerror(Err));
                }
                Done += std::size_t(N);
            }
            Batch.clear();
        };
        // The last row goes first, to match the positive height in the header.
        for (int y = FHeight - 1; y >= 0; --y) {
            Batch.append(reinterpret_cast<const char*>(ScanLine(y)), FStride);
            // A batch is written once it reaches 1 MiB, so it never exceeds that by more than one
            // row. The header travels in the first batch.
            if (Batch.size() >= (std::size_t(1) << 20)) Flush();
        }
        // Writes the remainder; for a small or empty picture this is the only write, header
        // included.
        Flush();
        // Some write errors only show up at close. Throwing here makes WriteFileAtomically give up
        // before it renames anything over the target.
        if (::close(Fd) != 0) throw EFileError("Cannot write file \"" + FileName + "\": " + std::strerror(errno));
    });
}

TBitmap8::TBitmap8(int Width, int Height) {
    SetSize(Width, Height);
}

// Unlike TBitmap24::SetSize there is no shortcut for an unchanged size: the content is zeroed on
// each call.
void TBitmap8::SetSize(int Width, int Height) {
    CheckImageSize(Width, Height, 1);
    FData.assign(std::size_t(Stride8(Width)) * std::size_t(Height), 0);
    FWidth = Width;
    FHeight = Height;
    FStride = Stride8(Width);
}

void TBitmap8::SetBandSize(int Width, int Height) {
    // Negative sizes must be refused before the casts below, which would turn them into huge
    // unsigned numbers.
    if (Width < 0 || Height < 0) throw EResourceLimit("Band of negative size");
    const std::uint64_t Bytes = std::uint64_t(Stride8(Width)) * std::uint64_t(Height);
    if (Bytes > ImageLimits().MaxBytes)
        throw EResourceLimit("Raster band of " + std::to_string(Width) + " x " + std::to_string(Height) +
                             " pixels exceeds the memory limit");
    FData.assign(Bytes, 0);
    FWidth = Width;
    FHeight = Height;
    FStride = Stride8(Width);
}

void TBitmap8::Fill(std::uint8_t Value) {
    std::fill(FData.begin(), FData.end(), Value);
}

TImage32::TImage32(int Width, int Height) {
    CheckImageSize(Width, Height, 4);
    FWidth = Width;
    FHeight = Height;
    // Rows need no padding, since 4 bytes a pixel already end each row on a multiple of 4.
    FData.assign(std::size_t(Width) * std::size_t(Height) * 4, 0);
}
