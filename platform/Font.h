// The font description a canvas carries (the fields of a logical font) plus the text colour.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <string>

constexpr std::uint8_t ANSI_CHARSET = 0;
constexpr std::uint8_t DEFAULT_CHARSET = 1;
constexpr std::uint8_t GB2312_CHARSET = 134;
constexpr std::uint8_t CHINESEBIG5_CHARSET = 136;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

struct TFont {
    std::string Name = "MS Sans Serif"; // face name, UTF-8; matched through fontconfig and the alias file
    // Negative: character (em) height in pixels; positive: cell height (ascent + descent); 0: default.
    int Height = -11;
    int Width = 0; // average character width in pixels; 0 keeps the face's own aspect
    int Weight = FW_NORMAL;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    std::uint8_t Charset = DEFAULT_CHARSET;
    int Escapement = 0; // tenths of a degree, counter-clockwise
    TColor Color = clWindowText;

    friend bool operator==(const TFont&, const TFont&) = default;
};

// Takes over a font's face, size, style, character set and colour; the receiver keeps its own width
// and escapement, which describe how it lays the glyphs out rather than which glyphs it draws.
inline void AssignFontKeepingLayout(TFont& Target, const TFont& Source) {
    const int Width = Target.Width, Escapement = Target.Escapement;
    Target = Source;
    Target.Width = Width;
    Target.Escapement = Escapement;
}
