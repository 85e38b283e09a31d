// Reads a PNG back with libpng's own simplified API, independent of the writer under test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <png.h>
#include <string>
#include <vector>

struct TReadPng {
    bool Ok = false;
    int Width = 0, Height = 0;
    int ColorType = -1, BitDepth = 0;
    std::vector<std::uint8_t> Rgba; // row-major, 4 bytes a pixel
    const std::uint8_t* At(int X, int Y) const { return Rgba.data() + (std::size_t(Y) * Width + X) * 4; }
};

inline TReadPng ReadPng(const std::string& FileName) {
    TReadPng R;
    // The header's colour type and depth, read from the IHDR bytes themselves.
    if (std::FILE* F = std::fopen(FileName.c_str(), "rb")) {
        unsigned char H[26] = {};
        if (std::fread(H, 1, sizeof H, F) == sizeof H) {
            R.BitDepth = H[24];
            R.ColorType = H[25];
        }
        std::fclose(F);
    }
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&Image, FileName.c_str())) return R;
    Image.format = PNG_FORMAT_RGBA;
    R.Width = int(Image.width);
    R.Height = int(Image.height);
    R.Rgba.resize(PNG_IMAGE_SIZE(Image));
    R.Ok = png_image_finish_read(&Image, nullptr, R.Rgba.data(), 0, nullptr) != 0;
    return R;
}
