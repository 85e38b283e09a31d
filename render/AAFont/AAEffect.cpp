// Writers and assignment of the effect settings.
#include "render/AAFont/AAEffect.h"

// ---- TNotifyClass ----

TNotifyClass::TNotifyClass(TNotifyEvent OnChange) : OnChange(std::move(OnChange)) {}

void TNotifyClass::Changed() {
    if (OnChange) OnChange(this);
}

// The child that changed is dropped and this object is passed on as sender, so a listener on
// TAAEffect is handed the effect whether its shadow or its glow was edited.
void TNotifyClass::ChildChanged(TNotifyClass*) {
    Changed();
}

void TNotifyClass::Assign(const TPersistent& Source) {
    // A source that reaches this point is accepted with nothing copied: assigning a TAAEffect to a
    // TAAShadow ends here and leaves the shadow as it was.
    if (dynamic_cast<const TNotifyClass*>(&Source)) return; // the handler is never copied
    TPersistent::Assign(Source);
}

// ---- TEnabledClass ----

void TEnabledClass::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    // Stored before the report, so a handler that reads Enabled() sees the new state.
    FEnabled = Value;
    // Changed() would test the value just stored and drop exactly the switch-off.
    if (OnChange) OnChange(this);
}

void TEnabledClass::Changed() {
    // A change dropped here is already stored. A glow resized to 20 while off says nothing, and
    // the later SetEnabled(true) makes the one report, by which time Size() gives 20.
    if (FEnabled) TNotifyClass::Changed();
}

void TEnabledClass::Assign(const TPersistent& Source) {
    // Also the fallback between siblings: a TAAGlow assigned to a TAAShadow fails the shadow's own
    // cast and copies just the switch here.
    if (const auto* S = dynamic_cast<const TEnabledClass*>(&Source)) {
        FEnabled = S->FEnabled;
        return;
    }
    TNotifyClass::Assign(Source);
}

// ---- TAAShadow ----

void TAAShadow::SetBlur(TBlurStrength Value) {
    // WriteProperty deduces one type from both arguments, so a setter's parameter must have
    // exactly the type of its field.
    WriteProperty(FBlur, Value);
}
// Multiplied by the effect's alpha when drawn: 70 here under an effect alpha of 50 gives 35.
void TAAShadow::SetAlpha(TAlpha Value) {
    WriteProperty(FAlpha, Value);
}
void TAAShadow::SetColor(TColor Value) {
    WriteProperty(FColor, Value);
}
// The sign decides which layer moves. Before scaling and margin, 2 puts the shadow 2 to the right
// and leaves the text at 0, while -3 leaves the shadow at 0 and moves the text by 3.
void TAAShadow::SetOffsetX(TOffset Value) {
    WriteProperty(FOffsetX, Value);
}
void TAAShadow::SetOffsetY(TOffset Value) {
    WriteProperty(FOffsetY, Value);
}

void TAAShadow::Assign(const TPersistent& Source) {
    // Fields are written directly, since the setters would report. A new field must be added to
    // this list, or copies of a whole effect silently lose it.
    if (const auto* S = dynamic_cast<const TAAShadow*>(&Source)) {
        FEnabled = S->FEnabled;
        FBlur = S->FBlur;
        FAlpha = S->FAlpha;
        FColor = S->FColor;
        FOffsetX = S->FOffsetX;
        FOffsetY = S->FOffsetY;
        return;
    }
    TEnabledClass::Assign(Source);
}

// ---- TAAGradual ----

void TAAGradual::SetStyle(TGradualStyle Value) {
    WriteProperty(FStyle, Value);
}
// Style decides where this colour lands: on the left for gsLeftToRight, but in the middle for the
// centre styles, whose ramp starts with EndColor at both edges.
void TAAGradual::SetStartColor(TColor Value) {
    WriteProperty(FStartColor, Value);
}
void TAAGradual::SetEndColor(TColor Value) {
    WriteProperty(FEndColor, Value);
}

void TAAGradual::Assign(const TPersistent& Source) {
    if (const auto* S = dynamic_cast<const TAAGradual*>(&Source)) {
        FEnabled = S->FEnabled;
        FStyle = S->FStyle;
        FStartColor = S->FStartColor;
        FEndColor = S->FEndColor;
        return;
    }
    TEnabledClass::Assign(Source);
}

// ---- TAATexture ----

TAATexture::TAATexture(TNotifyEvent OnChange) : TEnabledClass(std::move(OnChange)) {
    // The handler captures this, so it holds only while the texture stays at the same address.
    FPicture.OnChange = [this](TPicture* Sender) { PictureChanged(Sender); };
}

void TAATexture::SetMode(TTextureMode Value) {
    WriteProperty(FMode, Value);
}

void TAATexture::SetPicture(const TPicture& Value) {
    // There is no Changed() here; a report comes through the picture's own OnChange and
    // PictureChanged.
    FPicture.Assign(Value);
}

// Going through Changed() keeps picture edits quiet while the texture is off.
void TAATexture::PictureChanged(TPicture*) {
    Changed();
}

void TAATexture::Assign(const TPersistent& Source) {
    if (const auto* S = dynamic_cast<const TAATexture*>(&Source)) {
        FEnabled = S->FEnabled;
        FMode = S->FMode;
        FPicture.Assign(S->FPicture);
        return;
    }
    TEnabledClass::Assign(Source);
}

// ---- TAAStroke ----

TAAStroke::TAAStroke(TNotifyEvent OnChange, TColor DefaultColor)
    : TEnabledClass(std::move(OnChange)), FColor(DefaultColor) {}

// The widths of both strokes add up: 3 and 3, both on at scale 1, reach 6 pixels and make the text
// extent 12 larger in each direction.
void TAAStroke::SetWidth(int Value) {
    WriteProperty(FWidth, Value);
}
void TAAStroke::SetColor(TColor Value) {
    WriteProperty(FColor, Value);
}
void TAAStroke::SetAlpha(int Value) {
    WriteProperty(FAlpha, Value);
}

void TAAStroke::Assign(const TPersistent& Source) {
    if (const auto* S = dynamic_cast<const TAAStroke*>(&Source)) {
        FEnabled = S->FEnabled;
        FWidth = S->FWidth;
        FColor = S->FColor;
        FAlpha = S->FAlpha;
        return;
    }
    TEnabledClass::Assign(Source);
}

// ---- TAAGlow ----

void TAAGlow::SetSize(int Value) {
    // Counted from the outer edge of the strokes: size 12 beyond a stroke reach of 6 needs a
    // margin of 18.
    WriteProperty(FSize, Value);
}
void TAAGlow::SetColor(TColor Value) {
    WriteProperty(FColor, Value);
}
void TAAGlow::SetAlpha(int Value) {
    WriteProperty(FAlpha, Value);
}

void TAAGlow::Assign(const TPersistent& Source) {
    if (const auto* S = dynamic_cast<const TAAGlow*>(&Source)) {
        FEnabled = S->FEnabled;
        FSize = S->FSize;
        FColor = S->FColor;
        FAlpha = S->FAlpha;
        return;
    }
    TEnabledClass::Assign(Source);
}

// ---- TAAInnerShadow ----

void TAAInnerShadow::SetOffsetX(int Value) {
    // An offset of 30 is kept and read back as 30, but drawn as 20 before scaling. Unlike the
    // outer shadow's offset, it does not enlarge the text extent.
    WriteProperty(FOffsetX, Value);
}
void TAAInnerShadow::SetOffsetY(int Value) {
    WriteProperty(FOffsetY, Value);
}
void TAAInnerShadow::SetBlur(int Value) {
    WriteProperty(FBlur, Value);
}
void TAAInnerShadow::SetColor(TColor Value) {
    WriteProperty(FColor, Value);
}
void TAAInnerShadow::SetAlpha(int Value) {
    WriteProperty(FAlpha, Value);
}

void TAAInnerShadow::Assign(const TPersistent& Source) {
    if (const auto* S = dynamic_cast<const TAAInnerShadow*>(&Source)) {
        FEnabled = S->FEnabled;
        FOffsetX = S->FOffsetX;
        FOffsetY = S->FOffsetY;
        FBlur = S->FBlur;
        FColor = S->FColor;
        FAlpha = S->FAlpha;
        return;
    }
    TEnabledClass::Assign(Source);
}

// ---- TAABevel ----

void TAABevel::SetDepth(int Value) {
    WriteProperty(FDepth, Value);
}
void TAABevel::SetSize(int Value) {
    WriteProperty(FSize, Value);
}
void TAABevel::SetAngle(int Value) {
    // Reaches the bevel computation unclamped, unlike size and depth, and is independent of the
    // effect's own text angle.
    WriteProperty(FAngle, Value);
}
void TAABevel::SetHighlight(TColor Value) {
    WriteProperty(FHighlight, Value);
}
void TAABevel::SetShadowColor(TColor Value) {
    WriteProperty(FShadowColor, Value);
}

void TAABevel::Assign(const TPersistent& Source) {
    if (const auto* S = dynamic_cast<const TAABevel*>(&Source)) {
        FEnabled = S->FEnabled;
        FDepth = S->FDepth;
        FSize = S->FSize;
        FAngle = S->FAngle;
        FHighlight = S->FHighlight;
        FShadowColor = S->FShadowColor;
        return;
    }
    TEnabledClass::Assign(Source);
}

// ---- TAAEffect ----

TAAEffect::TAAEffect(TNotifyEvent OnChange)
    : TNotifyClass(std::move(OnChange)), FShadow([this](TNotifyClass* S) { ChildChanged(S); }),
      FGradual([this](TNotifyClass* S) { ChildChanged(S); }),
      FTexture([this](TNotifyClass* S) { ChildChanged(S); }),
      FStroke([this](TNotifyClass* S) { ChildChanged(S); }, 0x000000),
      FStroke2([this](TNotifyClass* S) { ChildChanged(S); }, 0x00D7FF),
      FGlow([this](TNotifyClass* S) { ChildChanged(S); }),
      FInnerShadow([this](TNotifyClass* S) { ChildChanged(S); }),
      FBevel([this](TNotifyClass* S) { ChildChanged(S); }) {}

void TAAEffect::SetShadow(const TAAShadow& Value) {
    FShadow.Assign(Value);
    // Assign is silent, so the report is made here, by the effect itself: it goes out even if the
    // copied shadow is off or equal to the old one.
    Changed();
}
void TAAEffect::SetGradual(const TAAGradual& Value) {
    FGradual.Assign(Value);
    Changed();
}
void TAAEffect::SetTexture(const TAATexture& Value) {
    FTexture.Assign(Value);
    Changed();
}

void TAAEffect::SetAlpha(TAlpha Value) {
    WriteProperty(FAlpha, Value);
}
void TAAEffect::SetBlur(TBlurStrength Value) {
    WriteProperty(FBlur, Value);
}
// Becomes the font's escapement in tenths of a degree, 45 giving 450; 0 leaves the canvas font's
// own escapement in place.
void TAAEffect::SetAngle(TAngle Value) {
    WriteProperty(FAngle, Value);
}
// This is the width of the random range, and half of it is subtracted: 20 takes 10 off each draw,
// so channels can go darker as well as brighter.
void TAAEffect::SetNoise(std::uint8_t Value) {
    WriteProperty(FNoise, Value);
}
void TAAEffect::SetSpray(TSprayRange Value) {
    WriteProperty(FSpray, Value);
}
void TAAEffect::SetOutline(bool Value) {
    WriteProperty(FOutline, Value);
}
// Mirroring acts on the finished mask, after outline and spray, so shadow, strokes and glow follow
// the mirrored glyphs.
void TAAEffect::SetHorzMirror(bool Value) {
    WriteProperty(FHorzMirror, Value);
}
void TAAEffect::SetVertMirror(bool Value) {
    WriteProperty(FVertMirror, Value);
}

void TAAEffect::Assign(const TPersistent& Source) {
    if (const auto* S = dynamic_cast<const TAAEffect*>(&Source)) {
        FAlpha = S->FAlpha;
        FBlur = S->FBlur;
        FNoise = S->FNoise;
        FOutline = S->FOutline;
        FHorzMirror = S->FHorzMirror;
        FVertMirror = S->FVertMirror;
        FSpray = S->FSpray;
        FAngle = S->FAngle;
        // Each part copies through its own Assign, which leaves its OnChange bound to this effect;
        // a plain member assignment would bring along the handler that captures the source effect.
        FShadow.Assign(S->FShadow);
        FGradual.Assign(S->FGradual);
        FTexture.Assign(S->FTexture);
        FStroke.Assign(S->FStroke);
        FStroke2.Assign(S->FStroke2);
        FGlow.Assign(S->FGlow);
        FInnerShadow.Assign(S->FInnerShadow);
        FBevel.Assign(S->FBevel);
        return;
    }
    TNotifyClass::Assign(Source);
}
