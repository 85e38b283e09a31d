// The picture holder and its decoders: PNG (libpng), JPEG (libjpeg) and BMP (read here, since the
// format is simple and its variants are few). The format is taken from the content, never the name.
#include "platform/Picture.h"

#include "platform/ImageLimits.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
EFileError BadFile(const std::string& FileName, const std::string& Why) {
    return EFileError("Cannot load picture \"" + FileName + "\": " + Why);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& FileName) {
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) throw BadFile(FileName, std::strerror(errno));
    struct stat St {};
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
        ::close(Fd);
        throw BadFile(FileName, "not a regular file");
    }
    // No valid picture under the pixel limit comes anywhere near this; refuse before reading it in.
    if (std::uint64_t(St.st_size) > ImageLimits().MaxBytes + (std::uint64_t(64) << 20)) {
        ::close(Fd);
        throw EResourceLimit("Picture file \"" + FileName + "\" is too large");
    }
    std::vector<std::uint8_t> Data(static_cast<std::size_t>(St.st_size));
    std::size_t Done = 0;
    while (Done < Data.size()) {
        const ssize_t N = ::read(Fd, Data.data() + Done, Data.size() - Done);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) break;
        Done += std::size_t(N);
    }
    ::close(Fd);
    Data.resize(Done);
    return Data;
}

// ---- PNG -----------------------------------------------------------------------------------------

std::shared_ptr<TGraphic> DecodePng(const std::string& FileName, const std::vector<std::uint8_t>& Data) {
    png_image Image;
    std::memset(&Image, 0, sizeof Image);
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&Image, Data.data(), Data.size()))
        throw BadFile(FileName, std::string("corrupt PNG (") + Image.message + ")");
    const bool HasAlpha = (Image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    try {
        CheckImageSize(int(std::min<png_uint_32>(Image.width, 0x7FFFFFFF)),
                       int(std::min<png_uint_32>(Image.height, 0x7FFFFFFF)), 4);
    } catch (...) {
        png_image_free(&Image);
        throw;
    }
    auto G = std::make_shared<TGraphic>();
    G->Image = TImage32(int(Image.width), int(Image.height));
    G->Kind = TGraphicKind::gkPng;
    G->HasAlpha = HasAlpha;
    Image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&Image, nullptr, G->Image.ScanLine(0), int(Image.width) * 4, nullptr))
        throw BadFile(FileName, std::string("corrupt PNG (") + Image.message + ")");
    return G;
}

// ---- JPEG ----------------------------------------------------------------------------------------

struct TJpegError {
    jpeg_error_mgr Mgr;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr Info) {
    auto* Err = reinterpret_cast<TJpegError*>(Info->err);
    Info->err->format_message(Info, Err->Message);
    std::longjmp(Err->Jump, 1);
}

void JpegSilence(j_common_ptr, int) {}

std::shared_ptr<TGraphic> DecodeJpeg(const std::string& FileName, const std::vector<std::uint8_t>& Data) {
    jpeg_decompress_struct Info;
    TJpegError Err;
    Info.err = jpeg_std_error(&Err.Mgr);
    Err.Mgr.error_exit = JpegFail;
    Err.Mgr.emit_message = JpegSilence;
    Err.Message[0] = 0;
    // Everything that owns memory lives outside the setjmp frame; only plain data is set inside.
    auto G = std::make_shared<TGraphic>();
    std::vector<std::uint8_t> Row;
    std::string Failure;
    bool Cmyk = false;
    if (setjmp(Err.Jump)) {
        jpeg_destroy_decompress(&Info);
        throw BadFile(FileName, std::string("corrupt JPEG (") + Err.Message + ")");
    }
    jpeg_create_decompress(&Info);
    jpeg_mem_src(&Info, Data.data(), static_cast<unsigned long>(Data.size()));
    jpeg_read_header(&Info, TRUE);
    Cmyk = Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK;
    Info.out_color_space = Cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(&Info);
    const int W = int(std::min<JDIMENSION>(Info.output_width, 0x7FFFFFFF));
    const int H = int(std::min<JDIMENSION>(Info.output_height, 0x7FFFFFFF));
    try {
        CheckImageSize(W, H, 4);
    } catch (const EResourceLimit& E) {
        Failure = E.what();
    }
    if (!Failure.empty()) {
        jpeg_destroy_decompress(&Info);
        throw EResourceLimit(Failure);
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

std::shared_ptr<TGraphic> DecodeBmp(const std::string& FileName, const std::vector<std::uint8_t>& Data) {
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
    CheckImageSize(int(W), int(H), 4);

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
} // namespace

void TPicture::LoadFromFile(const std::string& FileName) {
    const std::vector<std::uint8_t> Data = ReadWholeFile(FileName);
    std::shared_ptr<TGraphic> G;
    static const std::uint8_t PngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (Data.size() >= 8 && std::memcmp(Data.data(), PngMagic, 8) == 0) {
        G = DecodePng(FileName, Data);
    } else if (Data.size() >= 3 && Data[0] == 0xFF && Data[1] == 0xD8 && Data[2] == 0xFF) {
        G = DecodeJpeg(FileName, Data);
    } else if (Data.size() >= 18 && Data[0] == 'B' && Data[1] == 'M') {
        G = DecodeBmp(FileName, Data);
    } else {
        throw BadFile(FileName, "not a PNG, BMP or JPEG picture");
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
