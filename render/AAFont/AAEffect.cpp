// Writers and assignment of the effect settings.
#include "render/AAFont/AAEffect.h"

// ---- TNotifyClass ----

TNotifyClass::TNotifyClass(TNotifyEvent OnChange) : OnChange(std::move(OnChange)) {}

void TNotifyClass::Changed() {
    if (OnChange) OnChange(this);
}

void TNotifyClass::ChildChanged(TNotifyClass*) {
    Changed();
}

void TNotifyClass::Assign(const TPersistent& Source) {
    if (dynamic_cast<const TNotifyClass*>(&Source)) return; // the handler is never copied
    TPersistent::Assign(Source);
}

// ---- TEnabledClass ----

void TEnabledClass::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    if (OnChange) OnChange(this);
}

void TEnabledClass::Changed() {
    if (FEnabled) TNotifyClass::Changed();
}

void TEnabledClass::Assign(const TPersistent& Source) {
    if (const auto* S = dynamic_cast<const TEnabledClass*>(&Source)) {
        FEnabled = S->FEnabled;
        return;
    }
    TNotifyClass::Assign(Source);
}

// ---- TAAShadow ----

void TAAShadow::SetBlur(TBlurStrength Value) {
    WriteProperty(FBlur, Value);
}
void TAAShadow::SetAlpha(TAlpha Value) {
    WriteProperty(FAlpha, Value);
}
void TAAShadow::SetColor(TColor Value) {
    WriteProperty(FColor, Value);
}
void TAAShadow::SetOffsetX(TOffset Value) {
    WriteProperty(FOffsetX, Value);
}
void TAAShadow::SetOffsetY(TOffset Value) {
    WriteProperty(FOffsetY, Value);
}

void TAAShadow::Assign(const TPersistent& Source) {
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
    FPicture.OnChange = [this](TPicture* Sender) { PictureChanged(Sender); };
}

void TAATexture::SetMode(TTextureMode Value) {
    WriteProperty(FMode, Value);
}

void TAATexture::SetPicture(const TPicture& Value) {
    FPicture.Assign(Value);
}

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

// ---- TAAEffect ----

TAAEffect::TAAEffect(TNotifyEvent OnChange)
    : TNotifyClass(std::move(OnChange)), FShadow([this](TNotifyClass* S) { ChildChanged(S); }),
      FGradual([this](TNotifyClass* S) { ChildChanged(S); }),
      FTexture([this](TNotifyClass* S) { ChildChanged(S); }) {}

void TAAEffect::SetShadow(const TAAShadow& Value) {
    FShadow.Assign(Value);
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
void TAAEffect::SetAngle(TAngle Value) {
    WriteProperty(FAngle, Value);
}
void TAAEffect::SetNoise(std::uint8_t Value) {
    WriteProperty(FNoise, Value);
}
void TAAEffect::SetSpray(TSprayRange Value) {
    WriteProperty(FSpray, Value);
}
void TAAEffect::SetOutline(bool Value) {
    WriteProperty(FOutline, Value);
}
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
        FShadow.Assign(S->FShadow);
        FGradual.Assign(S->FGradual);
        FTexture.Assign(S->FTexture);
        return;
    }
    TNotifyClass::Assign(Source);
}
