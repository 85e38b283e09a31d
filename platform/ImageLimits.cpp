// Process-wide size limits for pixel buffers and jobs, checked before any allocation.
#include "platform/ImageLimits.h"

#include "platform/Types.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

// Keeps one set of limits for the whole process in a function-local static, built on the first
// call and handed out by reference, so a change made through it holds for every later check.
// CheckImageSize measures one buffer with ImageBytes, CheckJobMemory compares a total the caller
// has added up, and both report a breach by throwing EResourceLimit. The job limit can also come
// from the environment, as text that ParseByteSize turns into bytes.
TImageLimits& ImageLimits() {
    static TImageLimits Limits;
    return Limits;
}

std::uint64_t ImageBytes(std::int64_t Width, std::int64_t Height, int BytesPerPixel) {
    if (Width <= 0 || Height <= 0) return 0;
    // Adding 3 and clearing the low two bits rounds a row up to a multiple of 4: 5 pixels of 3
    // bytes are 15, which becomes 16. The factors are widened to 64 bits before they are
    // multiplied.
    const std::uint64_t Row =
        (std::uint64_t(Width) * std::uint64_t(BytesPerPixel > 0 ? BytesPerPixel : 1) + 3) & ~std::uint64_t(3);
    return Row * std::uint64_t(Height);
}

std::string DescribeBytes(std::uint64_t Bytes) {
    char Text[32];
    // Only GiB keeps a decimal; the smaller units add half a unit before the shift to round to
    // nearest, so 1536 bytes read as 2 KiB.
    if (Bytes >= (std::uint64_t(1) << 30))
        std::snprintf(Text, sizeof Text, "%.1f GiB", double(Bytes) / double(std::uint64_t(1) << 30));
    else if (Bytes >= (std::uint64_t(1) << 20))
        std::snprintf(Text, sizeof Text, "%llu MiB", static_cast<unsigned long long>((Bytes + (1 << 19)) >> 20));
    else if (Bytes >= 1024)
        std::snprintf(Text, sizeof Text, "%llu KiB", static_cast<unsigned long long>((Bytes + 512) >> 10));
    else
        std::snprintf(Text, sizeof Text, "%llu bytes", static_cast<unsigned long long>(Bytes));
    return Text;
}

void CheckImageSize(int Width, int Height, int BytesPerPixel) {
    const TImageLimits& L = ImageLimits();
    const auto Describe = [&] {
        return "Image of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels";
    };
    // The sign is tested first because ImageBytes gives 0 for a negative side, which would pass
    // the byte limit. A side of zero is accepted.
    if (Width < 0 || Height < 0) throw EResourceLimit(Describe() + " has a negative size");
    if (Width > L.MaxSide || Height > L.MaxSide)
        throw EResourceLimit(Describe() + " exceeds the limit of " + std::to_string(L.MaxSide) +
                             " pixels a side");
    // Rows are padded to 4 bytes, so that is what the buffer really takes.
    const std::uint64_t Bytes = ImageBytes(Width, Height, BytesPerPixel);
    // The side limit alone does not bound memory: 32767 x 32767 at 4 bytes passes it but takes
    // about 4 GiB.
    if (Bytes > L.MaxBytes)
        throw EResourceLimit(Describe() + " needs " + std::to_string(Bytes >> 20) +
                             " MiB, more than the limit of " + std::to_string(L.MaxBytes >> 20) + " MiB");
}

void CheckJobMemory(std::uint64_t Bytes, std::string_view What) {
    const std::uint64_t Limit = ImageLimits().MaxJobBytes;
    if (Bytes <= Limit) return;
    throw EResourceLimit(std::string(What) + " needs " + DescribeBytes(Bytes) + " of memory, more than the limit of " +
                         DescribeBytes(Limit) + " (--memory-limit)");
}

bool ParseByteSize(std::string_view Text, std::uint64_t& Bytes) {
    std::size_t i = 0;
    std::uint64_t Value = 0;
    while (i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i]))) {
        const unsigned Digit = unsigned(Text[i] - '0');
        // Tests whether Value * 10 + Digit would pass the maximum before computing it, since
        // unsigned arithmetic would wrap silently.
        if (Value > (std::numeric_limits<std::uint64_t>::max() - Digit) / 10) return false;
        Value = Value * 10 + Digit;
        ++i;
    }
    if (i == 0) return false;
    std::string Unit;
    // Everything after the digits must be a unit, so "1.5G" and "512 M" are refused.
    for (; i < Text.size(); ++i)
        Unit += char(std::tolower(static_cast<unsigned char>(Text[i])));
    int Shift = 0;
    if (Unit.empty() || Unit == "b")
        Shift = 0;
    else if (Unit == "k" || Unit == "kb" || Unit == "kib")
        Shift = 10;
    else if (Unit == "m" || Unit == "mb" || Unit == "mib")
        Shift = 20;
    else if (Unit == "g" || Unit == "gb" || Unit == "gib")
        Shift = 30;
    else
        return false;
    // Comparing with the shifted maximum keeps the left shift from losing high bits. Bytes is
    // written only on success.
    if (Value == 0 || Value > (std::numeric_limits<std::uint64_t>::max() >> Shift)) return false;
    Bytes = Value << Shift;
    return true;
}

std::string ApplyMemoryLimitFromEnvironment() {
    const char* Text = std::getenv("GLYPHORA_MEMORY_LIMIT");
    if (!Text || !*Text) return {};
    std::uint64_t Bytes = 0;
    // An unreadable value leaves the current limit in force, and the warning quotes it.
    if (!ParseByteSize(Text, Bytes))
        return std::string("GLYPHORA_MEMORY_LIMIT='") + Text + "' is not a size such as 512M or 2G; keeping " +
               DescribeBytes(ImageLimits().MaxJobBytes);
    ImageLimits().MaxJobBytes = Bytes;
    return {};
}
