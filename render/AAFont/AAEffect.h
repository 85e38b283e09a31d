// The effect settings tree: change notification (TNotifyClass), switchable sub-effects
// (TEnabledClass: shadow, gradient, texture) and the effect of one text run (TAAEffect).
//
// Writers compare, store and then report through Changed(); a switched-off sub-effect keeps its
// changes to itself, while switching it on or off is always reported. Assign copies settings and
// never reports.
#pragma once

#include "platform/Persistent.h"
#include "platform/Picture.h"
#include "platform/Types.h"
#include "render/AAFont/AATypes.h"

#include <functional>

class TNotifyClass;
using TNotifyEvent = std::function<void(TNotifyClass* Sender)>;

class TNotifyClass : public TPersistent {
public:
    explicit TNotifyClass(TNotifyEvent OnChange = {});

    TNotifyEvent OnChange;

    // Reports a change to OnChange (if set) with this object as sender.
    virtual void Changed();
    // The handler an owner gives to the parameter objects it owns.
    virtual void ChildChanged(TNotifyClass* Sender);

    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TNotifyClass"; }

protected:
    // Every scalar property writer: an equal value reports nothing; otherwise store, then Changed().
    template <typename T> void WriteProperty(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        Changed();
    }
};

class TEnabledClass : public TNotifyClass {
public:
    using TNotifyClass::TNotifyClass;

    bool Enabled() const { return FEnabled; }
    // Reports through OnChange directly, so switching on or off is never swallowed.
    virtual void SetEnabled(bool Value);

    // Reports only while Enabled.
    void Changed() override;
    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TEnabledClass"; }

protected:
    bool FEnabled = false;
};

class TAAShadow : public TEnabledClass {
public:
    using TEnabledClass::TEnabledClass;

    TBlurStrength Blur() const { return FBlur; }
    void SetBlur(TBlurStrength Value);
    TAlpha Alpha() const { return FAlpha; }
    void SetAlpha(TAlpha Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TOffset OffsetX() const { return FOffsetX; }
    void SetOffsetX(TOffset Value);
    TOffset OffsetY() const { return FOffsetY; }
    void SetOffsetY(TOffset Value);

    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TAAShadow"; }

private:
    TBlurStrength FBlur = 80;
    TAlpha FAlpha = 70;
    TColor FColor = 0x444444;
    TOffset FOffsetX = 2;
    TOffset FOffsetY = 2;
};

class TAAGradual : public TEnabledClass {
public:
    using TEnabledClass::TEnabledClass;

    TGradualStyle Style() const { return FStyle; }
    void SetStyle(TGradualStyle Value);
    TColor StartColor() const { return FStartColor; }
    void SetStartColor(TColor Value);
    TColor EndColor() const { return FEndColor; }
    void SetEndColor(TColor Value);

    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TAAGradual"; }

private:
    TGradualStyle FStyle = gsLeftToRight;
    TColor FStartColor = 0xFFFFFF;
    TColor FEndColor = 0x000000;
};

class TAATexture : public TEnabledClass {
public:
    explicit TAATexture(TNotifyEvent OnChange = {});

    TTextureMode Mode() const { return FMode; }
    void SetMode(TTextureMode Value);
    // The owned picture; loading into it reports a change (subject to Enabled).
    TPicture& Picture() { return FPicture; }
    const TPicture& Picture() const { return FPicture; }
    void SetPicture(const TPicture& Value);

    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TAATexture"; }

private:
    void PictureChanged(TPicture* Sender);
    TTextureMode FMode = tmTiled;
    TPicture FPicture;
};

// The layer styles below take lengths in pixels of the design (grown with the draw scale) and keep
// every value as written; the renderer clamps to the documented ranges where it uses them.

// A ring of ink of Width pixels (1..100) around the glyphs, behind their fill.
class TAAStroke : public TEnabledClass {
public:
    explicit TAAStroke(TNotifyEvent OnChange = {}, TColor DefaultColor = 0x000000);

    int Width() const { return FWidth; }
    void SetWidth(int Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Alpha() const { return FAlpha; } // percent, 0..100
    void SetAlpha(int Value);

    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TAAStroke"; }

private:
    int FWidth = 3;
    TColor FColor;
    int FAlpha = 100;
};

// A soft halo in Color that fades out Size pixels (1..100) beyond the glyphs and their strokes.
class TAAGlow : public TEnabledClass {
public:
    using TEnabledClass::TEnabledClass;

    int Size() const { return FSize; }
    void SetSize(int Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Alpha() const { return FAlpha; }
    void SetAlpha(int Value);

    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TAAGlow"; }

private:
    int FSize = 12;
    TColor FColor = 0x00D7FF; // gold
    int FAlpha = 80;
};

// A shadow cast into the glyphs by their own edges, as if they were cut out of the surface:
// offset (-20..20 pixels), softened over Blur pixels (0..50), never outside the glyphs.
class TAAInnerShadow : public TEnabledClass {
public:
    using TEnabledClass::TEnabledClass;

    int OffsetX() const { return FOffsetX; }
    void SetOffsetX(int Value);
    int OffsetY() const { return FOffsetY; }
    void SetOffsetY(int Value);
    int Blur() const { return FBlur; }
    void SetBlur(int Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Alpha() const { return FAlpha; }
    void SetAlpha(int Value);

    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TAAInnerShadow"; }

private:
    int FOffsetX = 2;
    int FOffsetY = 2;
    int FBlur = 3;
    TColor FColor = 0x000000;
    int FAlpha = 60;
};

// Glyphs raised from the surface over Size pixels (1..50) from their edges and lit from Angle
// (degrees counter-clockwise from the right, so 135 is the upper left): the lit slopes take
// Highlight, the others ShadowColor, both at Depth percent (0..100).
class TAABevel : public TEnabledClass {
public:
    using TEnabledClass::TEnabledClass;

    int Depth() const { return FDepth; }
    void SetDepth(int Value);
    int Size() const { return FSize; }
    void SetSize(int Value);
    int Angle() const { return FAngle; }
    void SetAngle(int Value);
    TColor Highlight() const { return FHighlight; }
    void SetHighlight(TColor Value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor Value);

    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TAABevel"; }

private:
    int FDepth = 70;
    int FSize = 4;
    int FAngle = 135;
    TColor FHighlight = 0xFFFFFF;
    TColor FShadowColor = 0x000000;
};

class TAAEffect : public TNotifyClass {
public:
    explicit TAAEffect(TNotifyEvent OnChange = {});

    TAAShadow& Shadow() { return FShadow; }
    const TAAShadow& Shadow() const { return FShadow; }
    void SetShadow(const TAAShadow& Value); // copies, then reports
    TAAGradual& Gradual() { return FGradual; }
    const TAAGradual& Gradual() const { return FGradual; }
    void SetGradual(const TAAGradual& Value);
    TAATexture& Texture() { return FTexture; }
    const TAATexture& Texture() const { return FTexture; }
    void SetTexture(const TAATexture& Value);
    // The layer styles; switched off they leave the picture and its extent exactly as without them.
    TAAStroke& Stroke() { return FStroke; }
    const TAAStroke& Stroke() const { return FStroke; }
    TAAStroke& Stroke2() { return FStroke2; }
    const TAAStroke& Stroke2() const { return FStroke2; }
    TAAGlow& Glow() { return FGlow; }
    const TAAGlow& Glow() const { return FGlow; }
    TAAInnerShadow& InnerShadow() { return FInnerShadow; }
    const TAAInnerShadow& InnerShadow() const { return FInnerShadow; }
    TAABevel& Bevel() { return FBevel; }
    const TAABevel& Bevel() const { return FBevel; }

    TAlpha Alpha() const { return FAlpha; }
    void SetAlpha(TAlpha Value);
    TBlurStrength Blur() const { return FBlur; }
    void SetBlur(TBlurStrength Value);
    TAngle Angle() const { return FAngle; }
    void SetAngle(TAngle Value);
    std::uint8_t Noise() const { return FNoise; }
    void SetNoise(std::uint8_t Value);
    TSprayRange Spray() const { return FSpray; }
    void SetSpray(TSprayRange Value);
    bool Outline() const { return FOutline; }
    void SetOutline(bool Value);
    bool HorzMirror() const { return FHorzMirror; }
    void SetHorzMirror(bool Value);
    bool VertMirror() const { return FVertMirror; }
    void SetVertMirror(bool Value);

    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TAAEffect"; }

private:
    TAAShadow FShadow;
    TAAGradual FGradual;
    TAATexture FTexture;
    TAAStroke FStroke;
    TAAStroke FStroke2;
    TAAGlow FGlow;
    TAAInnerShadow FInnerShadow;
    TAABevel FBevel;
    TAlpha FAlpha = 100;
    TBlurStrength FBlur = 0;
    TAngle FAngle = 0;
    std::uint8_t FNoise = 0;
    TSprayRange FSpray = 0;
    bool FOutline = false;
    bool FHorzMirror = false;
    bool FVertMirror = false;
};
