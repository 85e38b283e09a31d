// Process-wide size limits for pixel buffers, checked before any allocation.
#include "platform/ImageLimits.h"

#include "platform/Types.h"

#include <string>

TImageLimits& ImageLimits() {
    static TImageLimits Limits;
    return Limits;
}

void CheckImageSize(int Width, int Height, int BytesPerPixel) {
    const TImageLimits& L = ImageLimits();
    const auto Describe = [&] {
        return "Image of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels";
    };
    if (Width < 0 || Height < 0) throw EResourceLimit(Describe() + " has a negative size");
    if (Width > L.MaxSide || Height > L.MaxSide)
        throw EResourceLimit(Describe() + " exceeds the limit of " + std::to_string(L.MaxSide) +
                             " pixels a side");
    // Rows are padded to 4 bytes, so that is what the buffer really takes.
    const std::uint64_t Row =
        (std::uint64_t(Width) * std::uint64_t(BytesPerPixel > 0 ? BytesPerPixel : 1) + 3) & ~std::uint64_t(3);
    const std::uint64_t Bytes = Row * std::uint64_t(Height);
    if (Bytes > L.MaxBytes)
        throw EResourceLimit(Describe() + " needs " + std::to_string(Bytes >> 20) +
                             " MiB, more than the limit of " + std::to_string(L.MaxBytes >> 20) + " MiB");
}
