// The renderers: TAAFont (canvas, mask, blender: plain anti-aliased text) and TAAFontEx (all the
// effects of a TAAEffect, drawn layer by layer onto the canvas).
#pragma once

#include "platform/Canvas.h"
#include "platform/TextLayout.h"
#include "platform/Types.h"
#include "render/AAFont/AABlend.h"
#include "render/AAFont/AAEffect.h"
#include "render/AAFont/AAMask.h"

#include <algorithm>
#include <cmath>
#include <string_view>

class TAAFont {
public:
    explicit TAAFont(TCanvas* Canvas = nullptr);
    TAAFont(const TAAFont&) = delete;
    TAAFont& operator=(const TAAFont&) = delete;
    virtual ~TAAFont();

    // Target of drawing and source of font, text colour and brush; not owned, may be null.
    TCanvas* Canvas() const { return FCanvas; }
    void SetCanvas(TCanvas* Value) { FCanvas = Value; }

    TAAMask& Mask() { return FMask; }
    const TAAMask& Mask() const { return FMask; }
    TAABlend& Blend() { return FBlend; }
    TAAQuality Quality() const { return FMask.Quality(); }
    void SetQuality(TAAQuality Value) { FMask.SetQuality(Value); }

    // How the text is laid out: lines, spacing, vertical columns, warp (pixels at the canvas font's
    // size). The defaults lay a caption out as one run.
    const TTextLayoutOptions& TextLayout() const { return FTextLayout; }
    void SetTextLayout(const TTextLayoutOptions& Value) { FTextLayout = Value; }

    virtual TSize TextExtent(std::u16string_view Text);
    int TextHeight(std::u16string_view Text) { return TextExtent(Text).cy; }
    int TextWidth(std::u16string_view Text) { return TextExtent(Text).cx; }

private:
    TCanvas* FCanvas;
    TTextLayoutOptions FTextLayout;
    TAAMask FMask;
    TAABlend FBlend;
};

class TAAFontEx : public TAAFont {
public:
    explicit TAAFontEx(TCanvas* Canvas = nullptr);

    TAAEffect& Effect() { return FEffect; }
    const TAAEffect& Effect() const { return FEffect; }

    // Draws the design DrawScale times as large: shadow offsets, blur radius, outline width, spray
    // range and texture picture grow with it, so that a picture for print is drawn sharp at its size
    // rather than enlarged. The canvas font must be at that size already (the caller scales it). 1,
    // the default, draws the design exactly as it is.
    double DrawScale() const { return FDrawScale; }
    void SetDrawScale(double Value) { FDrawScale = Value > 0 ? Value : 1; }

    // Rotated by Angle, grown by the strokes and the glow on every side (StyleMargin) and widened
    // by the shadow offsets.
    TSize TextExtent(std::u16string_view Text) override;
    // Pixels the strokes and the glow reach beyond the text's mask on every side, at the draw scale;
    // 0 while they are off. TextOffset and ShadowOffset include it.
    int StyleMargin() const;
    // How far the strokes reach beyond the glyphs' edge (both rings), at the draw scale; 0 while off.
    int StrokeReach() const;
    // One stroke's width as drawn: clamped to 1..100 and at the draw scale; 0 while it is off.
    int StrokeWidth(const TAAStroke& Stroke) const {
        return Stroke.Enabled() ? StyleLength(Stroke.Width(), 1, 100) : 0;
    }
    TPoint ShadowOffset() const;
    TPoint TextOffset() const;

    // Draws Text with every effect so that the top-left of its extent (shadow included) is at (X, Y).
    // The canvas font is restored even when drawing fails.
    void DrawText(int X, int Y, std::u16string_view Text);
    // How many effect pipelines (DrawText calls that drew) this process has run; lets tests and
    // benchmarks show that a job or a change draws its picture once.
    static long DrawCount();

    // Bytes DrawText holds at once for a text whose extent (shadow included) is Extent: the mask and
    // its supersampling band, the shadow's copy, the text layer and the texture picture. An upper
    // bound, computed without allocating, so a job can be refused before it starts.
    std::uint64_t DrawBytes(TSize Extent) const;

    // Fill Blend().ForeBitmap() at the mask's size for the text layer.
    void PrepareGradual();
    void PrepareNoiseColor();
    void AddNoise(int Amount);
    // The same for the pixels that Where (a mask of the layer's size) covers, which are the only ones
    // a blend through it shows: the same values there, and the shared generator ends where the
    // whole-rectangle versions leave it. PrepareNoiseColor(Where) gives the other pixels the plain
    // text colour; AddNoise(Amount, Where) leaves them as they are. A mask of another size falls back
    // to the whole rectangle.
    void PrepareNoiseColor(const TAAMask& Where);
    void AddNoise(int Amount, const TAAMask& Where);
    void PrepareTexture();

private:
    // A length of the design in pixels at the draw scale.
    int Scaled(int Pixels) const { return FDrawScale == 1 ? Pixels : int(std::lround(Pixels * FDrawScale)); }
    // A length of a layer style, clamped to its range and then scaled (never below 1 when Low is 1).
    int StyleLength(int Pixels, int Low, int High) const { return std::max(Scaled(std::clamp(Pixels, Low, High)), Low); }
    TAAEffect FEffect;
    double FDrawScale = 1;
};
