// Value types of the effect settings, each in the storage width the settings are kept in.
#pragma once

#include <cstdint>

using TAlpha = std::uint8_t;        // opacity in percent, 0..100
using TBlurStrength = std::uint8_t; // blur strength in percent, 0..100
using TOffset = std::int8_t;        // pixels, -20..20
using TSprayRange = std::uint8_t;   // pixels, 0..100
using TAngle = std::int16_t;        // degrees, -360..360, positive turns counter-clockwise

enum TAAQuality : std::uint8_t { aqHigh = 0, aqNormal = 1, aqLow = 2, aqNone = 3 };

enum TGradualStyle : std::uint8_t {
    gsLeftToRight = 0,
    gsRightToLeft = 1,
    gsTopToBottom = 2,
    gsBottomToTop = 3,
    gsCenterToLR = 4,
    gsCenterToTB = 5
};

enum TTextureMode : std::uint8_t { tmTiled = 0, tmStretched = 1, tmCenter = 2, tmNormal = 3 };

enum TBackGroundMode : std::uint8_t { bmTiled = 0, bmStretched = 1, bmCenter = 2, bmNormal = 3 };
