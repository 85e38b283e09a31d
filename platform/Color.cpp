// System colours of the program's fixed light theme.
#include "platform/Types.h"

#include <array>

namespace {
constexpr std::uint32_t Rgb(std::uint32_t R, std::uint32_t G, std::uint32_t B) {
    return R | (G << 8) | (B << 16);
}

// Indexed like the system colour numbers; values of a plain light desktop theme, so that designs
// made against the default Windows look come out the same.
constexpr std::array<std::uint32_t, 31> SystemColors = {
    Rgb(200, 200, 200), // scroll bar
    Rgb(0, 0, 0),       // desktop background
    Rgb(153, 180, 209), // active caption
    Rgb(191, 205, 219), // inactive caption
    Rgb(240, 240, 240), // menu
    Rgb(255, 255, 255), // window
    Rgb(100, 100, 100), // window frame
    Rgb(0, 0, 0),       // menu text
    Rgb(0, 0, 0),       // window text
    Rgb(0, 0, 0),       // caption text
    Rgb(180, 180, 180), // active border
    Rgb(244, 247, 252), // inactive border
    Rgb(171, 171, 171), // application work space
    Rgb(0, 120, 215),   // highlight
    Rgb(255, 255, 255), // highlight text
    Rgb(240, 240, 240), // button face
    Rgb(160, 160, 160), // button shadow
    Rgb(109, 109, 109), // grey text
    Rgb(0, 0, 0),       // button text
    Rgb(0, 0, 0),       // inactive caption text
    Rgb(255, 255, 255), // button highlight
    Rgb(105, 105, 105), // 3D dark shadow
    Rgb(227, 227, 227), // 3D light
    Rgb(0, 0, 0),       // info text
    Rgb(255, 255, 225), // info background
    Rgb(0, 0, 0),       // (unused)
    Rgb(0, 102, 204),   // hot light
    Rgb(185, 209, 234), // gradient active caption
    Rgb(215, 228, 242), // gradient inactive caption
    Rgb(51, 153, 255),  // menu highlight
    Rgb(240, 240, 240), // menu bar
};
} // namespace

std::uint32_t ColorToRGB(TColor Color) {
    const auto Value = static_cast<std::uint32_t>(Color);
    if (Value & 0x80000000u) {
        const std::uint32_t Index = Value & 0xFF;
        return Index < SystemColors.size() ? SystemColors[Index] : 0;
    }
    return Value & 0xFFFFFF;
}
