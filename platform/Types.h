// Basic geometry, colours and errors shared by every module of the program.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

struct TPoint {
    int x = 0, y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0, cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// A 32-bit colour: RGB with red in the lowest byte, or a system colour (0x80000000 | index)
// that ColorToRGB resolves before any pixel arithmetic.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;

// Resolves a system colour to the fixed RGB value of the program's light theme; RGB passes through
// (only its low 24 bits are kept).
std::uint32_t ColorToRGB(TColor Color);
inline std::uint8_t GetRValue(std::uint32_t rgb) {
    return rgb & 0xFF;
}
inline std::uint8_t GetGValue(std::uint32_t rgb) {
    return (rgb >> 8) & 0xFF;
}
inline std::uint8_t GetBValue(std::uint32_t rgb) {
    return (rgb >> 16) & 0xFF;
}

// Horizontal placement of text in a control.
enum TAlignment : std::uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
// Vertical placement of text in a control.
enum TTextLayout : std::uint8_t { tlTop = 0, tlCenter = 1, tlBottom = 2 };

// Base of the program's own errors: always a message fit to show the user.
class EGlyphora : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Assign between incompatible classes ("Cannot assign a X to a Y.").
class EConvertError : public EGlyphora {
public:
    using EGlyphora::EGlyphora;
};

// A picture or bitmap larger than the configured limits; raised before anything is allocated.
class EResourceLimit : public EGlyphora {
public:
    using EGlyphora::EGlyphora;
};

// A file that cannot be read, decoded or written; the message names the file.
class EFileError : public EGlyphora {
public:
    using EGlyphora::EGlyphora;
};
