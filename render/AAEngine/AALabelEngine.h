// TAALabelEngine: the effect label without the toolkit. It draws its Caption with the effects of
// Effect over its colour or background picture into an off-screen 24-bit buffer and re-renders that
// buffer on every change once loaded. The exports and the headless commands reach it through PaintTo,
// GetBitmap and SaveToFile; the widget TAALabel shows the same buffer on the screen.
#pragma once

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "render/AAEngine/AAControlEngine.h"
#include "render/AAFont/CustomParam.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TAALabelEngine : public virtual TAAControlEngine, public IAAControl {
public:
    TAALabelEngine();
    ~TAALabelEngine() override;

    const std::u16string& Caption() const { return FCaption; }
    // Always re-renders, also when the text is unchanged.
    void SetCaption(std::u16string Value);

    TAAFontEffect& Effect() { return *FEffect; }
    const TAAFontEffect& Effect() const { return *FEffect; }
    void SetEffect(const TAAFontEffect& Value) { FEffect->Assign(Value); }

    // The buffer as last rendered (not a copy). While Effect.Transparent is set it keeps the last
    // picture rendered before.
    const TBitmap24& GetBitmap() const { return FBuffer; }
    // The buffer as an uncompressed 24-bit BMP, written atomically; EFileError names the file.
    void SaveToFile(const std::string& FileName) const;
    // Draws the caption with its effects onto Canvas at the label's own layout position, over the
    // canvas's existing pixels (no background).
    void PaintTo(TCanvas& Canvas);

    // Text placement without drawing: an auto-sized label takes the size its text needs now. A
    // transparent label renders no buffer and would otherwise learn its size only when painted.
    void AdjustSize();
    // Where the caption's extent (shadow included) starts on the label, after the same placement
    // (and auto-size) as a paint: for exporters that draw the design themselves.
    TPoint TextPosition();

    // The caption's glyph outlines where the picture draws them (pixels, y down; rotation, italic,
    // underline and mirrors as drawn), one list of closed polygons per glyph, curves within Tolerance
    // pixels. The mask effects (outline, spray, blur) and the shadow are not outlines and are left out.
    std::vector<std::vector<std::vector<std::array<double, 2>>>> CaptionOutlines(double Tolerance);

    // Refuses (EResourceLimit naming the sizes) a job that would hold more than the memory limit: the
    // buffer (at the label's size when ForBuffer, else as it is), the background picture, what the
    // renderer needs for the caption at its last placement, and Extra bytes the caller adds (an
    // export's own planes). What names the job in the message.
    void CheckMemory(std::uint64_t Extra, std::string_view What, bool ForBuffer = false) const;

    // How many times the buffer has been rendered; lets tests and benchmarks count re-renders.
    int RenderCount() const { return FRenderCount; }

    // IAAControl: the settings object reaches the renderer and the colour through these.
    TAAQuality Quality() const override { return Renderer().Quality(); }
    void SetQuality(TAAQuality Value) override { Renderer().SetQuality(Value); }
    TAAEffect& FontEffect() override { return Renderer().Effect(); }
    TColor Color() const override { return TAAControlEngine::Color(); }
    void SetColor(TColor Value) override { TAAControlEngine::SetColor(Value); }

    // Draws Graphic into R of Canvas by Mode over a solid fill with the canvas brush.
    static void DrawBackground(TCanvas& Canvas, const TRect& R, TBackGroundMode Mode,
                               const TGraphic* Graphic);

protected:
    void Reset() override;

    void RenderBuffer();
    // Points the renderer at Canvas with the label's font, fits the size when AutoSize is on and
    // returns where the text's extent starts.
    TPoint PlaceText(TCanvas& Canvas);
    // Settings teardown must not render into a half-destroyed label: the most derived class calls
    // this first in its destructor.
    void ReleaseEffect();

private:
    TBitmap24 FBuffer;
    TCanvas FBufferCanvas{&FBuffer};
    std::unique_ptr<TAAFontEffect> FEffect;
    std::u16string FCaption;
    int FRenderCount = 0;
    TSize FTextSize; // the caption's extent at the last placement
};
