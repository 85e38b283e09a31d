// PNG writing through libpng. libpng reports errors by longjmp, so the setjmp frame lives in a
// small function that owns nothing needing destruction; the C++ side turns its result into EFileError.
#include "export/PngExport.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

namespace {

struct TPngError {
    char Message[256] = "";
};

void PngErrorFn(png_structp Png, png_const_charp Message) {
    auto* Error = static_cast<TPngError*>(png_get_error_ptr(Png));
    std::snprintf(Error->Message, sizeof Error->Message, "%s", Message ? Message : "libpng error");
    png_longjmp(Png, 1);
}

void PngWarningFn(png_structp, png_const_charp) {}

// Returns false with Error filled when libpng fails. Row is scratch space of Width * 4 bytes.
bool WritePngStream(std::FILE* File, const TPngImage& Image, png_bytep Row, TPngError& Error) {
    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Error, PngErrorFn, PngWarningFn);
    if (!Png) {
        std::snprintf(Error.Message, sizeof Error.Message, "out of memory");
        return false;
    }
    png_infop Info = png_create_info_struct(Png);
    if (!Info || setjmp(png_jmpbuf(Png))) {
        if (!Info) std::snprintf(Error.Message, sizeof Error.Message, "out of memory");
        png_destroy_write_struct(&Png, &Info);
        return false;
    }
    png_init_io(Png, File);
    png_set_IHDR(Png, Info, png_uint_32(Image.Width()), png_uint_32(Image.Height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(Png, Info);
    const int W = Image.Width();
    for (int Y = 0; Y < Image.Height(); ++Y) {
        const std::uint8_t* Bgr = Image.Color.ScanLine(Y);
        const std::uint8_t* A = Image.Alpha.ScanLine(Y);
        for (int X = 0; X < W; ++X) {
            Row[4 * X + 0] = Bgr[3 * X + 2];
            Row[4 * X + 1] = Bgr[3 * X + 1];
            Row[4 * X + 2] = Bgr[3 * X + 0];
            Row[4 * X + 3] = A[X];
        }
        png_write_row(Png, Row);
    }
    png_write_end(Png, Info);
    png_destroy_write_struct(&Png, &Info);
    return true;
}

} // namespace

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

void SavePngToFile(const TPngImage& Png, const std::string& FileName) {
    if (Png.Width() <= 0 || Png.Height() <= 0)
        throw EFileError("Cannot write \"" + FileName + "\": the picture is empty (" +
                         std::to_string(Png.Width()) + " x " + std::to_string(Png.Height()) + " pixels)");
    WriteFileAtomically(FileName, [&](const std::string& TempPath) {
        std::FILE* File = std::fopen(TempPath.c_str(), "wb");
        if (!File) throw EFileError("Cannot write \"" + FileName + "\": " + std::strerror(errno));
        std::vector<png_byte> Row(std::size_t(Png.Width()) * 4);
        TPngError Error;
        const bool Ok = WritePngStream(File, Png, Row.data(), Error);
        const bool Flushed = std::fflush(File) == 0 && !std::ferror(File);
        const int SavedErrno = errno;
        const bool Closed = std::fclose(File) == 0;
        if (!Ok) throw EFileError("Cannot write \"" + FileName + "\": " + Error.Message);
        if (!Flushed || !Closed)
            throw EFileError("Cannot write \"" + FileName +
                             "\": " + std::strerror(Flushed ? errno : SavedErrno));
    });
}

void SaveAsPng(int Width, int Height, const TPaintTo& PaintTo, const std::string& FileName) {
    if (Width <= 0 || Height <= 0)
        throw EFileError("Cannot write \"" + FileName + "\": the picture is empty (" + std::to_string(Width) +
                         " x " + std::to_string(Height) + " pixels)");
    TBitmap24 Bitmap(Width, Height);
    Bitmap.Fill(0xFFFFFF);
    TCanvas Canvas(&Bitmap);
    PaintTo(Canvas);
    TPngImage Png = PngFromBitmap(std::move(Bitmap));
    MakeWhiteTransparent(Png);
    SavePngToFile(Png, FileName);
}
