// Size limits for every pixel buffer the program allocates (a setting, as in image tools'
// resource policies): bigger requests fail with EResourceLimit before any allocation.
#pragma once

#include <cstdint>

struct TImageLimits {
    int MaxSide = 32767;                             // pixels on either side
    std::uint64_t MaxBytes = std::uint64_t(1) << 30; // bytes of pixel memory for one buffer
};

TImageLimits& ImageLimits(); // process-wide, modifiable (tests, command-line)

// Throws EResourceLimit ("Image of W x H pixels exceeds ...") when W x H x BytesPerPixel breaks the limits.
void CheckImageSize(int Width, int Height, int BytesPerPixel);
