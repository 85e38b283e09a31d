// The JPEG decoder on mutations of progressive, arithmetic-coded and many-scan JPEGs: a picture or
// EGlyphora, within a small memory budget and the decode time budget (so a mutation that multiplies
// the scans is refused, never decoded for minutes).
#include "FuzzTarget.h"

#include "platform/ImageLimits.h"
#include "platform/Picture.h"
#include "platform/Types.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const bool Limited = [] {
        ImageLimits().MaxDecodeSeconds = 2;
        return true;
    }();
    (void)Limited;
    TPicture P;
    try {
        P.LoadFromData(std::vector<std::uint8_t>(Data, Data + Size), "fuzz.jpg", std::uint64_t(16) << 20);
    } catch (const EGlyphora&) {
    }
    return 0;
}
