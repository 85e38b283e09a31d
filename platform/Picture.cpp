// The picture holder and its decoders: PNG (libpng), JPEG (libjpeg), BMP and ICO (read here, since
// the formats are simple and their variants few). The format is taken from the content, never the name.
//
// Every decoder learns the picture's size from its header and checks it against the memory it may
// use before allocating the pixels. A file whose data cannot possibly fill that size (a PNG whose
// compressed data is shorter than deflate's best ratio allows, a BMP shorter than its rows) is refused
// at the header too, so a few hundred hostile bytes never cost a gigabyte.
#include "platform/Picture.h"

#include "platform/ImageLimits.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace {
EFileError BadFile(const std::string& FileName, const std::string& Why) {
    return EFileError("Cannot load picture \"" + FileName + "\": " + Why);
}

// The decoded picture takes 4 bytes a pixel (plus Extra bytes of decoder state); refuse it before
// allocation when that passes the limits or the memory Budget left for pictures.
void CheckPictureSize(const std::string& FileName, std::int64_t W, std::int64_t H, std::uint64_t Budget,
                      std::uint64_t Extra = 0) {
    if (W > 0x7FFFFFFF || H > 0x7FFFFFFF) throw EResourceLimit("Picture \"" + FileName + "\" is too large");
    CheckImageSize(int(W), int(H), 4);
    const std::uint64_t Bytes = ImageBytes(W, H, 4) + Extra;
    if (Bytes > Budget)
        throw EResourceLimit("Picture \"" + FileName + "\" of " + std::to_string(W) + " x " + std::to_string(H) +
                             " pixels needs " + DescribeBytes(Bytes) + " of memory, more than the " +
                             DescribeBytes(Budget) + " left under the memory limit (--memory-limit)");
}

EFileError EndsEarly(const std::string& FileName, const char* Format) {
    return BadFile(FileName, std::string(Format) + " data ends early");
}

// No valid picture under the pixel limit comes anywhere near this; refuse before reading it in.
std::uint64_t MaxPictureFileBytes() {
    return ImageLimits().MaxBytes + (std::uint64_t(64) << 20);
}

// ---- PNG -----------------------------------------------------------------------------------------

std::uint32_t Be32(const std::uint8_t* P) {
    return (std::uint32_t(P[0]) << 24) | (std::uint32_t(P[1]) << 16) | (std::uint32_t(P[2]) << 8) | P[3];
}

// Deflate codes at most 258 bytes in two bits, so no stream expands by more than 1032 times.
constexpr std::uint64_t DeflateMaxRatio = 1032;

// The PNG's header promises Width x Height pixels; its image data must be long enough to hold them
// even at deflate's best ratio. Checked on the chunk layout alone, before libpng allocates anything.
void CheckPngData(const std::string& FileName, const std::vector<std::uint8_t>& Data, std::uint64_t Budget) {
    if (Data.size() < 33 || std::memcmp(&Data[12], "IHDR", 4) != 0) return; // libpng names the fault
    const std::uint64_t W = Be32(&Data[16]), H = Be32(&Data[20]);
    CheckPictureSize(FileName, std::int64_t(W), std::int64_t(H), Budget);
    const unsigned Depth = Data[24], Type = Data[25];
    const unsigned Channels = Type == 2 ? 3 : Type == 4 ? 2 : Type == 6 ? 4 : 1;
    // Filter bytes left out: an interlaced picture has fewer of them, and this is a lower bound.
    const std::uint64_t RawBits = W * H * Channels * std::max(Depth, 1u);
    std::uint64_t Compressed = 0;
    for (std::size_t At = 8; At + 8 <= Data.size();) {
        const std::uint64_t Len = Be32(&Data[At]);
        if (std::memcmp(&Data[At + 4], "IDAT", 4) == 0)
            Compressed += std::min<std::uint64_t>(Len, Data.size() - (At + 8));
        if (std::memcmp(&Data[At + 4], "IEND", 4) == 0) break;
        At += 12 + std::size_t(Len);
    }
    if (RawBits / 8 > Compressed * DeflateMaxRatio + 4096) throw EndsEarly(FileName, "PNG");
}

std::shared_ptr<TGraphic> DecodePng(const std::string& FileName, const std::vector<std::uint8_t>& Data,
                                    std::uint64_t Budget) {
    CheckPngData(FileName, Data, Budget);
    png_image Image;
    std::memset(&Image, 0, sizeof Image);
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&Image, Data.data(), Data.size()))
        throw BadFile(FileName, std::string("corrupt PNG (") + Image.message + ")");
    const bool HasAlpha = (Image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    try {
        CheckPictureSize(FileName, Image.width, Image.height, Budget);
    } catch (...) {
        png_image_free(&Image);
        throw;
    }
    auto G = std::make_shared<TGraphic>();
    G->Image = TImage32(int(Image.width), int(Image.height));
    G->Kind = TGraphicKind::gkPng;
    G->HasAlpha = HasAlpha;
    Image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&Image, nullptr, G->Image.ScanLine(0), int(Image.width) * 4, nullptr)) {
        const std::string Message = Image.message;
        png_image_free(&Image);
        throw BadFile(FileName, "corrupt PNG (" + Message + ")");
    }
    return G;
}

// ---- JPEG ----------------------------------------------------------------------------------------

struct TJpegError {
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool EndedEarly;
    bool OverBudget;
};

// A progressive JPEG may hold any number of refinement scans, each a pass over every coefficient:
// a megabyte of them costs minutes. Real pictures have about ten; like TurboJPEG's scan limit, more
// than MaxJpegScans is refused, and so is a decode that outlasts the time budget.
constexpr int MaxJpegScans = 100;

struct TJpegProgress {
    jpeg_progress_mgr Mgr;
    std::chrono::steady_clock::time_point Deadline;
};

void JpegProgress(j_common_ptr Info) {
    auto* Progress = reinterpret_cast<TJpegProgress*>(Info->progress);
    auto* Err = reinterpret_cast<TJpegError*>(Info->err);
    const auto* Decoder = reinterpret_cast<j_decompress_ptr>(Info);
    if (Decoder->input_scan_number > MaxJpegScans)
        std::snprintf(Err->Message, sizeof Err->Message, "a JPEG of more than %d scans is refused", MaxJpegScans);
    else if (std::chrono::steady_clock::now() > Progress->Deadline)
        std::snprintf(Err->Message, sizeof Err->Message, "decoding took longer than the %u s allowed for a picture",
                      ImageLimits().MaxDecodeSeconds);
    else
        return;
    Err->OverBudget = true;
    std::longjmp(Err->Jump, 1);
}

void JpegFail(j_common_ptr Info) {
    auto* Err = reinterpret_cast<TJpegError*>(Info->err);
    Info->err->format_message(Info, Err->Message);
    std::longjmp(Err->Jump, 1);
}

// Warnings go nowhere, except that data running out is remembered: libjpeg pads such a picture
// with grey, which would pass for a picture.
void JpegWarning(j_common_ptr Info, int Level) {
    if (Level < 0 && Info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<TJpegError*>(Info->err)->EndedEarly = true;
}

std::shared_ptr<TGraphic> DecodeJpeg(const std::string& FileName, const std::vector<std::uint8_t>& Data,
                                     std::uint64_t Budget) {
    jpeg_decompress_struct Info;
    TJpegError Err;
    Info.err = jpeg_std_error(&Err.Mgr);
    Err.Mgr.error_exit = JpegFail;
    Err.Mgr.emit_message = JpegWarning;
    Err.Message[0] = 0;
    Err.EndedEarly = false;
    Err.OverBudget = false;
    TJpegProgress Progress{};
    Progress.Mgr.progress_monitor = JpegProgress;
    Progress.Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ImageLimits().MaxDecodeSeconds);
    // Everything that owns memory lives outside the setjmp frame; only plain data is set inside.
    auto G = std::make_shared<TGraphic>();
    std::vector<std::uint8_t> Row;
    std::string Failure;
    bool Cmyk = false;
    if (setjmp(Err.Jump)) {
        jpeg_destroy_decompress(&Info);
        if (Err.OverBudget) throw EResourceLimit("Cannot load picture \"" + FileName + "\": " + Err.Message);
        throw BadFile(FileName, std::string("corrupt JPEG (") + Err.Message + ")");
    }
    jpeg_create_decompress(&Info);
    Info.progress = &Progress.Mgr;
    jpeg_mem_src(&Info, Data.data(), static_cast<unsigned long>(Data.size()));
    jpeg_read_header(&Info, TRUE);
    Cmyk = Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK;
    Info.out_color_space = Cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(&Info);
    const int W = int(std::min<JDIMENSION>(Info.output_width, 0x7FFFFFFF));
    const int H = int(std::min<JDIMENSION>(Info.output_height, 0x7FFFFFFF));
    // A progressive picture keeps every coefficient (2 bytes each, per component) while it decodes.
    const std::uint64_t Coefficients =
        Info.progressive_mode ? std::uint64_t(W) * std::uint64_t(H) * 2 * std::uint64_t(Info.num_components) : 0;
    // Sequential Huffman data needs at least two bits per 8 x 8 block; far shorter data ends early.
    // (Progressive and arithmetic-coded data can be shorter still, so they are decoded and checked after.)
    const bool Short = !Info.progressive_mode && !Info.arith_code &&
                       std::uint64_t(W) * std::uint64_t(H) > std::uint64_t(Data.size()) * 1024;
    bool TooLarge = false;
    try {
        CheckPictureSize(FileName, W, H, Budget, Coefficients);
    } catch (const EResourceLimit& E) {
        Failure = E.what();
        TooLarge = true;
    }
    if (TooLarge || Short) {
        jpeg_destroy_decompress(&Info);
        if (TooLarge) throw EResourceLimit(Failure);
        throw EndsEarly(FileName, "JPEG");
    }
    G->Image = TImage32(W, H);
    G->Kind = TGraphicKind::gkJpeg;
    jpeg_start_decompress(&Info);
    Row.resize(std::size_t(W) * Info.output_components);
    while (Info.output_scanline < Info.output_height) {
        JSAMPROW Rows[1] = {Row.data()};
        jpeg_read_scanlines(&Info, Rows, 1);
        std::uint8_t* Dst = G->Image.ScanLine(int(Info.output_scanline) - 1);
        for (int x = 0; x < W; ++x, Dst += 4) {
            if (Cmyk) {
                // Adobe writes CMYK inverted; multiplying the inverted ink with K gives RGB.
                const std::uint8_t* S = &Row[std::size_t(x) * 4];
                Dst[2] = std::uint8_t(S[0] * S[3] / 255);
                Dst[1] = std::uint8_t(S[1] * S[3] / 255);
                Dst[0] = std::uint8_t(S[2] * S[3] / 255);
            } else {
                const std::uint8_t* S = &Row[std::size_t(x) * 3];
                Dst[0] = S[2];
                Dst[1] = S[1];
                Dst[2] = S[0];
            }
            Dst[3] = 255;
        }
    }
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
    if (Err.EndedEarly) throw EndsEarly(FileName, "JPEG");
    return G;
}

// ---- BMP -----------------------------------------------------------------------------------------

struct TBmpReader {
    const std::string& FileName;
    const std::vector<std::uint8_t>& Data;

    std::uint32_t U16(std::size_t At) const {
        Need(At, 2);
        return Data[At] | (Data[At + 1] << 8);
    }
    std::uint32_t U32(std::size_t At) const {
        Need(At, 4);
        return Data[At] | (Data[At + 1] << 8) | (Data[At + 2] << 16) | (std::uint32_t(Data[At + 3]) << 24);
    }
    void Need(std::size_t At, std::size_t Len) const {
        if (At > Data.size() || Len > Data.size() - At) throw BadFile(FileName, "truncated BMP");
    }
};

// Extracts the channel under Mask from a pixel value and scales it to 0..255.
struct TMaskChannel {
    std::uint32_t Mask = 0;
    int Shift = 0, Bits = 0;
    explicit TMaskChannel(std::uint32_t M = 0) : Mask(M) {
        if (!M) return;
        while (!((M >> Shift) & 1))
            ++Shift;
        while (Shift + Bits < 32 && ((M >> (Shift + Bits)) & 1))
            ++Bits;
    }
    std::uint8_t Get(std::uint32_t V) const {
        if (!Mask) return 0;
        const std::uint32_t C = (V & Mask) >> Shift;
        const std::uint32_t Max = Bits >= 32 ? 0xFFFFFFFFu : ((1u << Bits) - 1);
        return std::uint8_t((std::uint64_t(C) * 255 + Max / 2) / Max);
    }
};

std::shared_ptr<TGraphic> DecodeBmp(const std::string& FileName, const std::vector<std::uint8_t>& Data,
                                    std::uint64_t Budget) {
    const TBmpReader R{FileName, Data};
    const std::uint32_t PixelOffset = R.U32(10);
    const std::uint32_t HeaderSize = R.U32(14);
    std::int64_t W = 0, H = 0;
    std::uint32_t Bpp = 0, Compression = 0, ColorsUsed = 0;
    std::size_t PaletteAt = 0, PaletteEntry = 4;
    std::uint32_t Masks[4] = {0, 0, 0, 0};
    if (HeaderSize == 12) { // OS/2 core header
        W = R.U16(18);
        H = std::int16_t(R.U16(20));
        Bpp = R.U16(24);
        PaletteAt = 26;
        PaletteEntry = 3;
    } else if (HeaderSize >= 40 && HeaderSize <= 124) {
        W = std::int32_t(R.U32(18));
        H = std::int32_t(R.U32(22));
        Bpp = R.U16(28);
        Compression = R.U32(30);
        ColorsUsed = R.U32(46);
        PaletteAt = 14 + HeaderSize;
        if (Compression == 3 || Compression == 6) {
            // Bit fields follow a 40-byte header, or sit inside the larger ones.
            const std::size_t At = 54;
            Masks[0] = R.U32(At);
            Masks[1] = R.U32(At + 4);
            Masks[2] = R.U32(At + 8);
            if (HeaderSize >= 56 || Compression == 6) Masks[3] = R.U32(At + 12);
            if (HeaderSize == 40) PaletteAt += Compression == 6 ? 16 : 12;
        } else if (HeaderSize >= 56) {
            Masks[3] = R.U32(54 + 12);
        }
    } else {
        throw BadFile(FileName, "unsupported BMP header");
    }
    const bool TopDown = H < 0;
    if (TopDown) H = -H;
    if (W <= 0 || H <= 0) throw BadFile(FileName, "BMP without pixels");
    if (W > 0x7FFFFFFF || H > 0x7FFFFFFF) throw EResourceLimit("Picture \"" + FileName + "\" is too large");
    if (Compression != 0 && Compression != 3 && Compression != 6)
        throw BadFile(FileName, "compressed BMP is not supported");
    if (Bpp != 1 && Bpp != 4 && Bpp != 8 && Bpp != 16 && Bpp != 24 && Bpp != 32)
        throw BadFile(FileName, "unsupported BMP pixel depth " + std::to_string(Bpp));
    CheckPictureSize(FileName, W, H, Budget);
    {
        const std::uint64_t RowBytes = ((std::uint64_t(W) * Bpp + 31) / 32) * 4;
        if (PixelOffset > Data.size() || RowBytes * std::uint64_t(H) > Data.size() - PixelOffset)
            throw EndsEarly(FileName, "BMP");
    }

    std::vector<std::uint32_t> Palette; // 0xAARRGGBB-free: B | G << 8 | R << 16
    if (Bpp <= 8) {
        std::uint32_t Count = ColorsUsed ? ColorsUsed : (1u << Bpp);
        Count = std::min<std::uint32_t>(Count, 1u << Bpp);
        for (std::uint32_t i = 0; i < Count; ++i) {
            const std::size_t At = PaletteAt + i * PaletteEntry;
            R.Need(At, 3);
            Palette.push_back(Data[At] | (Data[At + 1] << 8) | (Data[At + 2] << 16));
        }
    }
    if (Bpp == 16 && !Masks[0] && !Masks[1] && !Masks[2]) {
        Masks[0] = 0x7C00;
        Masks[1] = 0x03E0;
        Masks[2] = 0x001F;
    }
    const bool UseMasks = Bpp == 16 || (Bpp == 32 && (Compression == 3 || Compression == 6));
    const TMaskChannel Rc(Masks[0]), Gc(Masks[1]), Bc(Masks[2]), Ac(Masks[3]);

    const std::uint64_t RowBytes = ((std::uint64_t(W) * Bpp + 31) / 32) * 4;
    R.Need(PixelOffset, std::size_t(RowBytes * std::uint64_t(H)));

    auto G = std::make_shared<TGraphic>();
    G->Image = TImage32(int(W), int(H));
    G->Kind = TGraphicKind::gkBitmap;
    bool AnyAlpha = false;
    for (std::int64_t y = 0; y < H; ++y) {
        const std::uint8_t* Src =
            Data.data() + PixelOffset + RowBytes * std::uint64_t(TopDown ? y : H - 1 - y);
        std::uint8_t* Dst = G->Image.ScanLine(int(y));
        for (std::int64_t x = 0; x < W; ++x, Dst += 4) {
            std::uint32_t Bgr = 0;
            std::uint8_t A = 255;
            if (Bpp <= 8) {
                const std::uint32_t Bit = std::uint32_t(x) * Bpp;
                const std::uint32_t Index = (Src[Bit / 8] >> (8 - Bpp - Bit % 8)) & ((1u << Bpp) - 1);
                Bgr = Index < Palette.size() ? Palette[Index] : 0;
            } else if (Bpp == 24) {
                const std::uint8_t* P = Src + x * 3;
                Bgr = P[0] | (P[1] << 8) | (P[2] << 16);
            } else if (!UseMasks) { // 32-bit BI_RGB: the fourth byte may or may not be alpha
                const std::uint8_t* P = Src + x * 4;
                Bgr = P[0] | (P[1] << 8) | (P[2] << 16);
                A = P[3];
                AnyAlpha |= A != 0;
            } else {
                const std::uint8_t* P = Src + x * (Bpp / 8);
                const std::uint32_t V =
                    Bpp == 16 ? (P[0] | (P[1] << 8))
                              : (P[0] | (P[1] << 8) | (P[2] << 16) | (std::uint32_t(P[3]) << 24));
                Bgr = Bc.Get(V) | (Gc.Get(V) << 8) | (Rc.Get(V) << 16);
                if (Ac.Mask) {
                    A = Ac.Get(V);
                    AnyAlpha |= A != 0;
                }
            }
            Dst[0] = Bgr & 0xFF;
            Dst[1] = (Bgr >> 8) & 0xFF;
            Dst[2] = (Bgr >> 16) & 0xFF;
            Dst[3] = A;
        }
    }
    const bool AlphaChannel = (Bpp == 32 && !UseMasks) || Ac.Mask;
    if (AlphaChannel && !AnyAlpha) {
        // An all-zero fourth byte is padding, not a fully transparent picture.
        for (int y = 0; y < G->Image.Height(); ++y) {
            std::uint8_t* Row = G->Image.ScanLine(y);
            for (int x = 0; x < G->Image.Width(); ++x)
                Row[x * 4 + 3] = 255;
        }
    }
    G->HasAlpha = AlphaChannel && AnyAlpha;
    return G;
}
// ---- ICO -----------------------------------------------------------------------------------------
//
// An icon file holds several pictures of one icon; the largest (then the deepest) is taken. Each is a
// PNG or a headerless BMP of twice the height: the colour rows, then a 1-bit mask in which a set bit
// is a transparent pixel. A 32-bit picture with any alpha carries its own transparency instead.

std::shared_ptr<TGraphic> DecodeIcoEntry(const std::string& FileName, const std::vector<std::uint8_t>& Dib,
                                         std::uint64_t Budget) {
    static const std::uint8_t PngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (Dib.size() >= 8 && std::memcmp(Dib.data(), PngMagic, 8) == 0) {
        auto G = DecodePng(FileName, Dib, Budget);
        G->Kind = TGraphicKind::gkIcon;
        G->HasAlpha = true;
        return G;
    }
    const TBmpReader R{FileName, Dib};
    const std::uint32_t HeaderSize = R.U32(0);
    if (HeaderSize < 40 || HeaderSize > 124) throw BadFile(FileName, "unsupported icon picture");
    const std::int64_t W = std::int32_t(R.U32(4)), FullH = std::int32_t(R.U32(8));
    const std::uint32_t Bpp = R.U16(14), Compression = R.U32(16), ColorsUsed = R.U32(32);
    if (W <= 0 || FullH < 2) throw BadFile(FileName, "icon without pixels");
    const std::int64_t H = FullH / 2;
    std::uint64_t Palette = 0;
    if (Bpp <= 8) Palette = std::uint64_t(ColorsUsed ? std::min<std::uint32_t>(ColorsUsed, 256) : (1u << Bpp)) * 4;
    const std::uint64_t Masks = (Compression == 3 && HeaderSize == 40) ? 12 : 0;
    const std::uint64_t ColorAt = HeaderSize + Masks + Palette;
    const std::uint64_t ColorRow = ((std::uint64_t(W) * Bpp + 31) / 32) * 4;
    const std::uint64_t MaskRow = ((std::uint64_t(W) + 31) / 32) * 4;
    const std::uint64_t MaskAt = ColorAt + ColorRow * std::uint64_t(H);
    if (ColorAt > Dib.size() || ColorRow * std::uint64_t(H) > Dib.size() - ColorAt)
        throw EndsEarly(FileName, "icon");

    // As a BMP file: a file header in front, the real height in the info header.
    std::vector<std::uint8_t> Bmp(14, 0);
    Bmp[0] = 'B', Bmp[1] = 'M';
    const std::uint32_t Offset = std::uint32_t(14 + ColorAt);
    for (int i = 0; i < 4; ++i)
        Bmp[10 + i] = std::uint8_t(Offset >> (8 * i));
    Bmp.insert(Bmp.end(), Dib.begin(), Dib.begin() + std::ptrdiff_t(MaskAt));
    for (int i = 0; i < 4; ++i)
        Bmp[14 + 8 + i] = std::uint8_t(std::uint32_t(H) >> (8 * i));
    auto G = DecodeBmp(FileName, Bmp, Budget);
    G->Kind = TGraphicKind::gkIcon;
    if (!G->HasAlpha) {
        // The mask may be missing in damaged files: then every pixel is shown.
        const bool HaveMask = MaskAt <= Dib.size() && MaskRow * std::uint64_t(H) <= Dib.size() - MaskAt;
        for (int y = 0; y < G->Height(); ++y) {
            std::uint8_t* Row = G->Image.ScanLine(y);
            const std::uint8_t* M = HaveMask ? Dib.data() + MaskAt + MaskRow * std::uint64_t(H - 1 - y) : nullptr;
            for (int x = 0; x < G->Width(); ++x)
                Row[4 * x + 3] = M && ((M[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
        }
    }
    G->HasAlpha = true;
    return G;
}

std::shared_ptr<TGraphic> DecodeIco(const std::string& FileName, const std::vector<std::uint8_t>& Data,
                                    std::uint64_t Budget) {
    const TBmpReader R{FileName, Data};
    const std::uint32_t Count = R.U16(4);
    if (Count == 0) throw BadFile(FileName, "icon without pictures");
    std::size_t Best = 0;
    std::uint64_t BestArea = 0;
    std::uint32_t BestDepth = 0;
    for (std::uint32_t i = 0; i < Count; ++i) {
        const std::size_t At = 6 + std::size_t(i) * 16;
        R.Need(At, 16);
        const std::uint64_t W = Data[At] ? Data[At] : 256, H = Data[At + 1] ? Data[At + 1] : 256;
        const std::uint32_t Depth = R.U16(At + 6);
        if (W * H > BestArea || (W * H == BestArea && Depth > BestDepth)) {
            Best = At;
            BestArea = W * H;
            BestDepth = Depth;
        }
    }
    const std::uint32_t Size = R.U32(Best + 8), Offset = R.U32(Best + 12);
    R.Need(Offset, Size);
    const std::vector<std::uint8_t> Entry(Data.begin() + Offset, Data.begin() + Offset + Size);
    return DecodeIcoEntry(FileName, Entry, Budget);
}
} // namespace

void TPicture::LoadFromFile(const std::string& FileName) {
    LoadFromFile(FileName, ImageLimits().MaxJobBytes);
}

void TPicture::LoadFromFile(const std::string& FileName, std::uint64_t Budget) {
    std::vector<std::uint8_t> Data = ReadRegularFile(FileName, MaxPictureFileBytes(), "picture");
    const std::size_t Slash = FileName.find_last_of('/');
    LoadData(std::move(Data), FileName, Slash == std::string::npos ? FileName : FileName.substr(Slash + 1), Budget);
}

void TPicture::LoadFromData(std::vector<std::uint8_t> Data, const std::string& Name, std::uint64_t Budget) {
    if (Data.size() > MaxPictureFileBytes())
        throw EResourceLimit("Picture \"" + Name + "\" is too large");
    LoadData(std::move(Data), Name, Name, Budget);
}

void TPicture::LoadData(std::vector<std::uint8_t> Data, const std::string& FileName, const std::string& Name,
                        std::uint64_t Budget) {
    std::shared_ptr<TGraphic> G;
    static const std::uint8_t PngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (Data.size() >= 8 && std::memcmp(Data.data(), PngMagic, 8) == 0) {
        G = DecodePng(FileName, Data, Budget);
    } else if (Data.size() >= 3 && Data[0] == 0xFF && Data[1] == 0xD8 && Data[2] == 0xFF) {
        G = DecodeJpeg(FileName, Data, Budget);
    } else if (Data.size() >= 18 && Data[0] == 'B' && Data[1] == 'M') {
        G = DecodeBmp(FileName, Data, Budget);
    } else if (Data.size() >= 6 && Data[0] == 0 && Data[1] == 0 && Data[2] == 1 && Data[3] == 0) {
        G = DecodeIco(FileName, Data, Budget);
    } else {
        throw BadFile(FileName, "not a PNG, BMP, JPEG or ICO picture");
    }
    if (Data.size() <= SourceKeepLimit) {
        G->SourceData = std::move(Data);
        G->SourceName = Name;
    }
    SetGraphic(std::move(G));
}

void TPicture::SetGraphic(std::shared_ptr<const TGraphic> Graphic) {
    FGraphic = std::move(Graphic);
    Changed();
}

void TPicture::Assign(const TPicture& Source) {
    if (&Source == this) return;
    FGraphic = Source.FGraphic;
    Changed();
}

void TPicture::Clear() {
    FGraphic.reset();
    Changed();
}

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

std::uint64_t TPicture::Bytes() const {
    return Empty() ? 0 : ImageBytes(FGraphic->Width(), FGraphic->Height(), 4);
}
