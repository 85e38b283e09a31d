// The PNG writer. The chunks around the data are written by hand (signature, IHDR, one IDAT, IEND,
// each with its CRC).
//
// Fast: the SUB filter (each byte minus the same channel of the pixel to its left) and our own
// deflate encoder (export/PngDeflate.h), band by band: a band of rows is filtered into a small buffer
// and encoded while it is in cache, and on a large picture the bands are shared among the cores. On
// symbol pictures, which are mostly long runs of one colour, SUB alone compresses within a few
// percent of the per-row choice; no copy of the whole filtered picture is ever made.
// Best: per row the filter with the smallest sum of absolute values (the usual heuristic), into one
// buffer deflated in a single call by libdeflate at level 10, its strongest: it needs the whole input.
#include "export/PngExport.h"

#include "export/PngDeflate.h"

#include "platform/AtomicFile.h"
#include "platform/ImageLimits.h"
#include "platform/LargeBuffer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libdeflate.h>
#include <memory>
#include <unistd.h>

namespace {

// Fills Rgba (Width * 4 bytes) with row Y.
using TRowSource = std::function<void(int Y, std::uint8_t* Rgba)>;

constexpr int BestLevel = 10;

// Filtered bytes a band of the fast writer holds: it stays in the core's cache while it is encoded.
constexpr std::size_t BandBytes = 256 * 1024;
// Pictures smaller than this are encoded on the calling thread: starting threads would cost more.
constexpr std::int64_t ParallelPixels = 512 * 1024;
std::atomic<int> WriterThreads{0};

inline std::uint8_t Paeth(int A, int B, int C) {
    const int P = A + B - C;
    const int PA = std::abs(P - A), PB = std::abs(P - B), PC = std::abs(P - C);
    if (PA <= PB && PA <= PC) return std::uint8_t(A);
    return std::uint8_t(PB <= PC ? B : C);
}

void FilterSub(const std::uint8_t* Row, std::size_t Bytes, std::uint8_t* Out) {
    Out[0] = 1;
    std::memcpy(Out + 1, Row, 4);
    for (std::size_t I = 4; I < Bytes; ++I)
        Out[1 + I] = std::uint8_t(Row[I] - Row[I - 4]);
}

// Writes the filter type and the filtered row into Out; Prior is the row above (zeros for the first).
void FilterAdaptive(const std::uint8_t* Row, const std::uint8_t* Prior, std::size_t Bytes, std::uint8_t* Out,
                    std::uint8_t* Scratch) {
    long Best = -1;
    for (int F = 0; F < 5; ++F) {
        long Sum = 0;
        for (std::size_t I = 0; I < Bytes; ++I) {
            const int A = I >= 4 ? Row[I - 4] : 0, B = Prior[I], C = I >= 4 ? Prior[I - 4] : 0;
            std::uint8_t V = Row[I];
            switch (F) {
            case 1:
                V = std::uint8_t(V - A);
                break;
            case 2:
                V = std::uint8_t(V - B);
                break;
            case 3:
                V = std::uint8_t(V - ((A + B) >> 1));
                break;
            case 4:
                V = std::uint8_t(V - Paeth(A, B, C));
                break;
            default:
                break;
            }
            Scratch[I] = V;
            Sum += V < 128 ? V : 256 - V;
        }
        if (Best < 0 || Sum < Best) {
            Best = Sum;
            Out[0] = std::uint8_t(F);
            std::memcpy(Out + 1, Scratch, Bytes);
        }
    }
}

void PutU32(std::uint8_t* P, std::uint32_t V) {
    P[0] = std::uint8_t(V >> 24), P[1] = std::uint8_t(V >> 16), P[2] = std::uint8_t(V >> 8), P[3] = std::uint8_t(V);
}

// Chunk at P: length, type, Length bytes of data already in place; appends the CRC. Returns the end.
std::uint8_t* CloseChunk(std::uint8_t* P, const char* Type, std::uint32_t Length) {
    PutU32(P, Length);
    std::memcpy(P + 4, Type, 4);
    PutU32(P + 8 + Length, std::uint32_t(libdeflate_crc32(0, P + 4, 4 + std::size_t(Length))));
    return P + 12 + Length;
}

struct TCompressorDeleter {
    void operator()(libdeflate_compressor* C) const { libdeflate_free_compressor(C); }
};

// Memory whose pages are only touched when written: no value-initialisation of what the filter
// and the compressor are about to overwrite anyway. The filtered rows and the file are the largest
// buffers of a job; they come from the huge-page blocks, which the picture has just given back.
TLargeBytes RawBytes(std::size_t N) {
    return TLargeBytes(N);
}

// The zlib stream of the picture, in pieces that are joined in order: the fast writer's bands, or
// the best writer's one buffer. Each piece is freed as soon as it is copied into the file.
struct TPiece {
    std::vector<std::uint8_t> Owned;      // a band's bytes, as encoded
    std::unique_ptr<std::uint8_t[]> Raw;  // or a buffer written only as far as Size
    std::size_t Size = 0;
    const std::uint8_t* Data() const { return Raw ? Raw.get() : Owned.data(); }
    void Free() {
        Raw.reset();
        std::vector<std::uint8_t>().swap(Owned);
    }
};

// Best: every row filtered by its own choice into one buffer, deflated by libdeflate in one call.
std::vector<TPiece> DeflateWhole(const std::string& FileName, int Width, int Height, const TRowSource& Rows,
                                 const std::function<void()>& RowsDone) {
    // The filtered rows take a byte a row more than an RGBA picture; they are held whole.
    const std::size_t RowBytes = std::size_t(Width) * 4;
    const std::size_t Filtered = (RowBytes + 1) * std::size_t(Height);
    auto Data = RawBytes(Filtered);
    {
        auto Row = RawBytes(RowBytes), Prior = RawBytes(RowBytes), Scratch = RawBytes(RowBytes);
        std::memset(Prior.get(), 0, RowBytes);
        for (int Y = 0; Y < Height; ++Y) {
            Rows(Y, Row.get());
            FilterAdaptive(Row.get(), Prior.get(), RowBytes, Data.get() + std::size_t(Y) * (RowBytes + 1),
                           Scratch.get());
            std::swap(Row, Prior);
        }
    }
    if (RowsDone) RowsDone();
    std::unique_ptr<libdeflate_compressor, TCompressorDeleter> Compressor(libdeflate_alloc_compressor(BestLevel));
    if (!Compressor) throw EFileError("Cannot write \"" + FileName + "\": out of memory");
    // Only the compressed bytes of the bound are ever written, a small part on symbol pictures: plain
    // memory, whose untouched pages cost nothing.
    std::vector<TPiece> Pieces(1);
    const std::size_t Bound = libdeflate_zlib_compress_bound(Compressor.get(), Filtered);
    Pieces[0].Raw.reset(new std::uint8_t[Bound]);
    Pieces[0].Size = libdeflate_zlib_compress(Compressor.get(), Data.get(), Filtered, Pieces[0].Raw.get(), Bound);
    return Pieces;
}

// Fast: SUB-filtered bands, each encoded on its own (see export/PngDeflate.h) and joined in order.
std::vector<TPiece> DeflateByBands(int Width, int Height, const TRowSource& Rows,
                                   const std::function<void()>& RowsDone) {
    const std::size_t Stride = std::size_t(Width) * 4 + 1;
    const int BandRows = int(std::clamp<std::size_t>(BandBytes / Stride, 1, std::size_t(Height)));
    const int Bands = (Height + BandRows - 1) / BandRows;
    struct TBand {
        std::vector<std::uint8_t> Bytes;
        std::uint32_t Adler = 1;
        std::size_t Size = 0;
    };
    std::vector<TBand> Done(static_cast<std::size_t>(Bands));
    std::atomic<int> Next{0};
    std::exception_ptr Failure;
    std::atomic<bool> Failed{false};
    auto Work = [&] {
        try {
            std::vector<std::uint8_t> Filtered, Row(Stride - 1);
            while (!Failed.load(std::memory_order_relaxed)) {
                const int B = Next.fetch_add(1);
                if (B >= Bands) break;
                // The row above the band is filtered again, as the history its first row may match.
                const int Y0 = B * BandRows, Y1 = std::min(Height, Y0 + BandRows), From = Y0 > 0 ? Y0 - 1 : 0;
                Filtered.resize(std::size_t(Y1 - From) * Stride);
                for (int Y = From; Y < Y1; ++Y) {
                    Rows(Y, Row.data());
                    FilterSub(Row.data(), Stride - 1, Filtered.data() + std::size_t(Y - From) * Stride);
                }
                const std::size_t History = std::size_t(Y0 - From) * Stride;
                TBand& Band = Done[std::size_t(B)];
                Band.Size = std::size_t(Y1 - Y0) * Stride;
                Band.Bytes.reserve(Band.Size / 4 + 64);
                DeflateBand(Filtered.data() + History, Band.Size, History, Stride, B == Bands - 1, Band.Bytes);
                Band.Adler = std::uint32_t(libdeflate_adler32(1, Filtered.data() + History, Band.Size));
            }
        } catch (...) {
            if (!Failed.exchange(true)) Failure = std::current_exception();
        }
    };
    int Threads = 1;
    if (std::int64_t(Width) * Height >= ParallelPixels) {
        const int Wanted = WriterThreads.load();
        Threads = Wanted > 0 ? Wanted : int(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
        Threads = std::min(Threads, Bands);
    }
    {
        std::vector<std::thread> Helpers;
        for (int T = 1; T < Threads; ++T)
            Helpers.emplace_back(Work);
        Work();
        for (std::thread& T : Helpers)
            T.join();
    }
    if (Failure) std::rethrow_exception(Failure);
    if (RowsDone) RowsDone();

    std::vector<TPiece> Pieces(Done.size() + 2);
    // Deflate with a 32 KiB window at the fastest level; the check bits make 0x7801 a multiple of 31.
    Pieces.front().Owned = {0x78, 0x01};
    std::uint32_t Adler = 1;
    for (std::size_t B = 0; B < Done.size(); ++B) {
        Adler = Adler32Combine(Adler, Done[B].Adler, Done[B].Size);
        Pieces[B + 1].Owned = std::move(Done[B].Bytes);
    }
    Pieces.back().Owned.resize(4);
    PutU32(Pieces.back().Owned.data(), Adler);
    for (TPiece& Piece : Pieces)
        Piece.Size = Piece.Owned.size();
    return Pieces;
}

using TPngSink = std::function<void(std::string_view Bytes)>;

// Encodes the picture and hands the file's bytes to Sink; FileName names the picture in messages.
// RowsDone runs once every row is taken: the caller frees its picture there, so that the picture and
// the compressed output are never held at once.
void EncodePngTo(const std::string& FileName, int Width, int Height, const TRowSource& Rows,
                 TPngCompression Compression, const TPngSink& Sink, std::uint32_t PixelsPerMetre = 0,
                 const std::function<void()>& RowsDone = {}) {
    if (Width <= 0 || Height <= 0)
        throw EFileError("Cannot write \"" + FileName + "\": the picture is empty (" + std::to_string(Width) +
                         " x " + std::to_string(Height) + " pixels)");
    CheckImageSize(Width, Height, 4);
    std::vector<TPiece> Pieces = Compression == TPngCompression::pcBest
                                     ? DeflateWhole(FileName, Width, Height, Rows, RowsDone)
                                     : DeflateByBands(Width, Height, Rows, RowsDone);
    std::size_t Packed = 0;
    for (const TPiece& Piece : Pieces)
        Packed += Piece.Size;
    // The data of one IDAT fits 31 bits at any size the image limits allow; past it is a fault of
    // ours, not of the file system.
    if (Packed == 0 || Pieces.front().Size == 0 || Packed > 0x7FFFFFFFu)
        throw EFileError("Cannot write \"" + FileName + "\": the picture could not be compressed");

    static constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const std::size_t Head = 8 + 25 + 21 + 8;
    std::unique_ptr<std::uint8_t[]> File(new std::uint8_t[Head + Packed + 4 + 12]);
    std::uint8_t* P = File.get();
    std::memcpy(P, Signature, 8);
    P += 8;
    std::uint8_t* Ihdr = P + 8;
    PutU32(Ihdr, std::uint32_t(Width));
    PutU32(Ihdr + 4, std::uint32_t(Height));
    Ihdr[8] = 8;   // bits a channel
    Ihdr[9] = 6;   // truecolour with alpha
    Ihdr[10] = 0;  // deflate
    Ihdr[11] = 0;  // adaptive filtering, five filter types
    Ihdr[12] = 0;  // not interlaced
    P = CloseChunk(P, "IHDR", 13);
    if (PixelsPerMetre) {
        // The physical size: the same density on both axes, in pixels per metre.
        PutU32(P + 8, PixelsPerMetre);
        PutU32(P + 12, PixelsPerMetre);
        P[16] = 1;
        P = CloseChunk(P, "pHYs", 9);
    }
    std::uint8_t* Data = P + 8;
    for (TPiece& Piece : Pieces) {
        std::memcpy(Data, Piece.Data(), Piece.Size);
        Data += Piece.Size;
        Piece.Free();
    }
    P = CloseChunk(P, "IDAT", std::uint32_t(Packed));
    P = CloseChunk(P, "IEND", 0);
    const std::size_t Size = std::size_t(P - File.get());

    Sink(std::string_view(reinterpret_cast<const char*>(File.get()), Size));
}

void WritePng(const std::string& FileName, int Width, int Height, const TRowSource& Rows,
              TPngCompression Compression, std::uint32_t PixelsPerMetre = 0,
              const std::function<void()>& RowsDone = {}) {
    EncodePngTo(
        FileName, Width, Height, Rows, Compression,
        [&](std::string_view Bytes) { WriteFileAtomically(FileName, Bytes); }, PixelsPerMetre, RowsDone);
}

} // namespace

void SetPngWriterThreads(int Threads) {
    WriterThreads.store(std::max(Threads, 0));
}

TPngImage PngFromBitmap(TBitmap24 Bitmap) {
    TPngImage Png;
    Png.Alpha.SetSize(Bitmap.Width(), Bitmap.Height());
    Png.Alpha.Fill(255);
    Png.Color = std::move(Bitmap);
    return Png;
}

std::uint32_t GetPngPixel(const TPngImage& Png, int X, int Y) {
    const std::uint8_t* P = Png.Color.ScanLine(Y) + 3 * X;
    return std::uint32_t(P[2]) + std::uint32_t(P[1]) * 256 + std::uint32_t(P[0]) * 65536;
}

void MakeWhiteTransparent(TPngImage& Png) {
    // The same test as GetPngPixel(x, y) == 0xFFFFFF, a row at a time.
    for (int Y = 0; Y < Png.Height(); ++Y) {
        const std::uint8_t* Bgr = Png.Color.ScanLine(Y);
        std::uint8_t* A = Png.Alpha.ScanLine(Y);
        for (int X = 0; X < Png.Width(); ++X, Bgr += 3)
            if ((Bgr[0] & Bgr[1] & Bgr[2]) == 0xFF) A[X] = 0;
    }
}

void SavePngToFile(const TPngImage& Png, const std::string& FileName, TPngCompression Compression) {
    const int W = Png.Width();
    WritePng(
        FileName, W, Png.Height(),
        [&](int Y, std::uint8_t* Rgba) {
            const std::uint8_t* Bgr = Png.Color.ScanLine(Y);
            const std::uint8_t* A = Png.Alpha.ScanLine(Y);
            for (int X = 0; X < W; ++X, Bgr += 3, Rgba += 4) {
                Rgba[0] = Bgr[2];
                Rgba[1] = Bgr[1];
                Rgba[2] = Bgr[0];
                Rgba[3] = A[X];
            }
        },
        Compression);
}

std::uint64_t PngWriterBytes(int Width, int Height) {
    if (Width <= 0 || Height <= 0) return 0;
    const std::uint64_t Filtered = (std::uint64_t(Width) * 4 + 1) * std::uint64_t(Height);
    const std::uint64_t Compressed = Filtered + Filtered / 1000 + 4096; // above libdeflate's bound
    return Filtered + std::max<std::uint64_t>(ImageBytes(Width, Height, 3), Compressed);
}

void SaveAsPng(int Width, int Height, const TPaintTo& PaintTo, const std::string& FileName,
               TPngCompression Compression, std::uint32_t PixelsPerMetre) {
    if (Width <= 0 || Height <= 0)
        throw EFileError("Cannot write \"" + FileName + "\": the picture is empty (" + std::to_string(Width) +
                         " x " + std::to_string(Height) + " pixels)");
    TBitmap24 Bitmap(Width, Height, 0xFFFFFF); // a new picture is white, written once
    {
        TCanvas Canvas(&Bitmap);
        PaintTo(Canvas);
    }
    // The alpha plane of the picture is 255 everywhere except on pure white (MakeWhiteTransparent);
    // it is computed here row by row instead of being stored.
    WritePng(
        FileName, Width, Height,
        [&](int Y, std::uint8_t* Rgba) {
            const std::uint8_t* Bgr = Bitmap.ScanLine(Y);
            for (int X = 0; X < Width; ++X, Bgr += 3, Rgba += 4) {
                Rgba[0] = Bgr[2];
                Rgba[1] = Bgr[1];
                Rgba[2] = Bgr[0];
                Rgba[3] = (Bgr[0] & Bgr[1] & Bgr[2]) == 0xFF ? 0 : 255;
            }
        },
        Compression, PixelsPerMetre, [&] { Bitmap = TBitmap24(); });
}

std::string EncodePng(int Width, int Height, const std::function<void(int Y, std::uint8_t* Rgba)>& Rows,
                      TPngCompression Compression) {
    std::string Bytes;
    EncodePngTo("the embedded picture", Width, Height, Rows, Compression,
                [&](std::string_view Encoded) { Bytes.assign(Encoded); });
    return Bytes;
}

void UnmixRow(const std::uint8_t* OverBlack, const std::uint8_t* OverWhite, int Width, std::uint8_t* Rgba) {
    for (int X = 0; X < Width; ++X, OverBlack += 3, OverWhite += 3, Rgba += 4) {
        // The three channels see the same coverage; their mean evens out each one's rounding.
        int Spread = 0;
        for (int C = 0; C < 3; ++C) Spread += std::max(int(OverWhite[C]) - int(OverBlack[C]), 0);
        const int A = 255 - std::min((Spread + 1) / 3, 255);
        Rgba[3] = std::uint8_t(A);
        for (int C = 0; C < 3; ++C)
            Rgba[2 - C] = A == 0 ? 0 : std::uint8_t(std::min((int(OverBlack[C]) * 255 + A / 2) / A, 255));
    }
}

void SaveAsAlphaPng(int Width, int Height, const TPaintTo& PaintTo, const std::string& FileName,
                    TPngCompression Compression, std::uint32_t PixelsPerMetre) {
    if (Width <= 0 || Height <= 0)
        throw EFileError("Cannot write \"" + FileName + "\": the picture is empty (" + std::to_string(Width) +
                         " x " + std::to_string(Height) + " pixels)");
    TBitmap24 OverBlack(Width, Height, 0x000000), OverWhite(Width, Height, 0xFFFFFF);
    {
        TCanvas Canvas(&OverBlack);
        PaintTo(Canvas);
    }
    {
        TCanvas Canvas(&OverWhite);
        PaintTo(Canvas);
    }
    WritePng(
        FileName, Width, Height,
        [&](int Y, std::uint8_t* Rgba) { UnmixRow(OverBlack.ScanLine(Y), OverWhite.ScanLine(Y), Width, Rgba); },
        Compression, PixelsPerMetre, [&] { OverBlack = TBitmap24(), OverWhite = TBitmap24(); });
}

std::uint32_t PixelsPerMetreOfDpi(double Dpi) {
    return Dpi > 0 ? std::uint32_t(std::lround(Dpi / 0.0254)) : 0;
}
