// The CSS/SVG colour keywords ("red", "steelblue", "lightgoldenrodyellow"), without the toolkit.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The 0xRRGGBB value of a lower-case keyword, or nothing for a word that names no colour.
std::optional<std::uint32_t> CssColorRgb(std::string_view LowerName);
