// How a caption is laid out beyond a single run: lines, letter and line spacing, vertical columns and
// a warped baseline. The options travel with a font description to the text rasteriser, whose one
// layout serves measuring, drawing and the outlines alike.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

enum TWarpStyle : std::uint8_t { wsNone = 0, wsArc = 1, wsWave = 2 };

// Where each line sits across the block's width (horizontal) or down its height (vertical columns).
enum class TLineAlign : std::uint8_t { laStart, laCenter, laEnd };

struct TTextLayoutOptions {
    int LetterSpacing = 0;   // extra pixels between two characters of a line (may be negative)
    int LineSpacing = 100;   // distance from one line (column) to the next, percent of the cell height
    bool Vertical = false;   // characters top to bottom, columns right to left
    TWarpStyle Warp = wsNone;
    int WarpAmount = 0;      // arc: bend in percent (100: a half circle); wave: amplitude, percent of the em
    TLineAlign Align = TLineAlign::laStart;

    // The options for a raster Scale times the size: spacing is in pixels, the rest is relative.
    TTextLayoutOptions Scaled(int Scale) const {
        TTextLayoutOptions R = *this;
        R.LetterSpacing *= Scale;
        return R;
    }
    friend bool operator==(const TTextLayoutOptions&, const TTextLayoutOptions&) = default;
};

// The lines of Text, split at CR LF, LF, CR, U+2028 and U+2029; a text without a break is one line.
std::vector<std::u16string_view> SplitLines(std::u16string_view Text);
bool HasLineBreak(std::u16string_view Text);

// Unicode's Vertical_Orientation (UAX #50) for the characters this program sets: upright (U),
// rotated a quarter turn clockwise (R), or transformed by the font's vertical form and, failing
// that, upright (Tu) or rotated (Tr).
enum class TVerticalOrientation : std::uint8_t { voU, voR, voTu, voTr };
TVerticalOrientation VerticalOrientationOf(char32_t C);
