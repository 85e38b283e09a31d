// Move-only pixel buffers with top-down rows: 24-bit (B, G, R) and 8-bit (grey / coverage).
#pragma once

#include "platform/LargeBuffer.h"
#include "platform/Types.h"

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The bytes of a picture: large ones in huge-page blocks that are kept for the next picture
// (LargeBuffer.h).
using TPixelBytes = std::vector<std::uint8_t, TLargeAllocator<std::uint8_t>>;

// Leaves bytes uninitialised when a vector grows (resize), so that a buffer about to be written
// whole is not cleared first; assign(n, value) still writes every byte.
template <class T>
struct TNoInitAllocator : TLargeAllocator<T> {
    template <class U>
    struct rebind {
        using other = TNoInitAllocator<U>;
    };
    TNoInitAllocator() = default;
    template <class U>
    TNoInitAllocator(const TNoInitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* P) noexcept {
        ::new (static_cast<void*>(P)) U;
    }
    template <class U, class... A>
    void construct(U* P, A&&... Args) {
        ::new (static_cast<void*>(P)) U(std::forward<A>(Args)...);
    }
};

// 24 bits per pixel, bytes blue, green, red; each row padded to a multiple of 4 bytes.
class TBitmap24 {
public:
    TBitmap24() = default;
    TBitmap24(int Width, int Height); // content black
    TBitmap24(int Width, int Height, std::uint32_t Rgb); // content Rgb, written once
    TBitmap24(TBitmap24&&) noexcept = default;
    TBitmap24& operator=(TBitmap24&&) noexcept = default;
    TBitmap24(const TBitmap24&) = delete;
    TBitmap24& operator=(const TBitmap24&) = delete;
    TBitmap24 Clone() const;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Stride() const { return FStride; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }

    // Resizes; checks ImageLimits first. Content after a size change is black (0).
    void SetSize(int Width, int Height);
    // Resizes for a caller that writes every pixel next: the content is left undefined.
    void SetSizeForOverwrite(int Width, int Height);

    std::uint8_t* ScanLine(int Row) {
        assert(Row >= 0 && Row < FHeight);
        return FData.data() + std::size_t(Row) * FStride;
    }
    const std::uint8_t* ScanLine(int Row) const {
        assert(Row >= 0 && Row < FHeight);
        return FData.data() + std::size_t(Row) * FStride;
    }

    // Pixel as an RGB TColor (red lowest); for tests and slow paths only.
    std::uint32_t Pixel(int X, int Y) const;
    void SetPixel(int X, int Y, std::uint32_t Rgb);

    void Fill(std::uint32_t Rgb);
    void FillRect(const TRect& R, std::uint32_t Rgb); // clipped to the bitmap

    // Opaque copies, clipped on both sides.
    void CopyFrom(const TBitmap24& Src, int SrcX, int SrcY, int DstX, int DstY, int W, int H);

    // Writes an uncompressed 24-bit BMP (bottom-up rows) atomically (temp file + rename).
    void SaveToBMP(const std::string& FileName) const;

private:
    int FWidth = 0, FHeight = 0, FStride = 0;
    std::vector<std::uint8_t, TNoInitAllocator<std::uint8_t>> FData;
};

// 8 bits per pixel; each row padded to a multiple of 4 bytes. Byte value = grey level = coverage.
class TBitmap8 {
public:
    TBitmap8() = default;
    TBitmap8(int Width, int Height); // content 0
    TBitmap8(TBitmap8&&) noexcept = default;
    TBitmap8& operator=(TBitmap8&&) noexcept = default;
    TBitmap8(const TBitmap8&) = delete;
    TBitmap8& operator=(const TBitmap8&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Stride() const { return FStride; }
    void SetSize(int Width, int Height); // checks ImageLimits; content 0
    // For the rows of a supersampling raster, whose width is a checked image width times the
    // supersampling factor and so may exceed the side limit: checks the byte limit only; content 0.
    void SetBandSize(int Width, int Height);
    void Fill(std::uint8_t Value);

    std::uint8_t* ScanLine(int Row) {
        assert(Row >= 0 && Row < FHeight);
        return FData.data() + std::size_t(Row) * FStride;
    }
    const std::uint8_t* ScanLine(int Row) const {
        assert(Row >= 0 && Row < FHeight);
        return FData.data() + std::size_t(Row) * FStride;
    }

private:
    int FWidth = 0, FHeight = 0, FStride = 0;
    TPixelBytes FData;
};

// A decoded raster picture with straight (non-premultiplied) alpha, rows top-down, 4 bytes a pixel
// in the order B, G, R, A.
class TImage32 {
public:
    TImage32() = default;
    TImage32(int Width, int Height); // transparent black
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    std::uint8_t* ScanLine(int Row) { return FData.data() + std::size_t(Row) * FWidth * 4; }
    const std::uint8_t* ScanLine(int Row) const { return FData.data() + std::size_t(Row) * FWidth * 4; }

private:
    int FWidth = 0, FHeight = 0;
    TPixelBytes FData;
};
