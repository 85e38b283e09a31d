// Label-level settings and their links into the label.
#include "render/AAFont/CustomParam.h"

#include <algorithm>
#include <cmath>

// Keeps a label's settings and passes on word of their changes. Placement, background mode and
// typography are stored here and written through WriteProperty, while an edit of the owned picture
// comes back through the handler set here, then PictureChanged and Changed. Quality, effect and
// colour are not stored: they are read from and written to the linked control, which may be null.
// The handler captures this, so it works only while the object stays where it was built.
TCustomParam::TCustomParam(IAAControl* Control, TNotifyEvent OnChange)
    : TNotifyClass(std::move(OnChange)), FControl(Control) {
    FBackGround.OnChange = [this](TPicture* Sender) { PictureChanged(Sender); };
}

void TCustomParam::SetAlignment(TAlignment Value) {
    WriteProperty(FAlignment, Value);
}
void TCustomParam::SetTransparent(bool Value) {
    WriteProperty(FTransparent, Value);
}
void TCustomParam::SetLayout(TTextLayout Value) {
    WriteProperty(FLayout, Value);
}
void TCustomParam::SetBackGround(const TPicture& Value) {
    // Changed is not called here because the picture's own OnChange handler already leads to it.
    FBackGround.Assign(Value);
}
void TCustomParam::SetBackGroundMode(TBackGroundMode Value) {
    WriteProperty(FBackGroundMode, Value);
}

void TCustomParam::PictureChanged(TPicture*) {
    Changed();
}

void TCustomParam::Assign(const TPersistent& Source) {
    if (const auto* S = dynamic_cast<const TCustomParam*>(&Source)) {
        FAlignment = S->FAlignment;
        FTransparent = S->FTransparent;
        FLayout = S->FLayout;
        FControl = S->FControl;
        FBackGround.Assign(S->FBackGround);
        FBackGroundMode = S->FBackGroundMode;
        return;
    }
    TNotifyClass::Assign(Source);
}

TAAQuality TAAFontEffect::Quality() const {
    return FControl ? FControl->Quality() : aqNormal;
}

void TAAFontEffect::SetQuality(TAAQuality Value) {
    if (!FControl || FControl->Quality() == Value) return;
    // The control sets the quality without a redraw, so Changed must follow, and only then, so
    // that a listener reads the new value.
    FControl->SetQuality(Value);
    Changed();
}

TAAEffect& TAAFontEffect::FontEffect() {
    if (!FControl) throw EGlyphora("The effect settings are not linked to a label");
    return FControl->FontEffect();
}

void TAAFontEffect::SetFontEffect(const TAAEffect& Value) {
    // Without a control FontEffect throws, so nothing is copied or reported.
    FontEffect().Assign(Value);
    Changed();
}

TColor TAAFontEffect::BackColor() const {
    return FControl ? FControl->Color() : clWindow;
}

void TAAFontEffect::SetBackColor(TColor Value) {
    // No Changed here: the label reacts to its own colour change.
    if (FControl) FControl->SetColor(Value);
}

void TAAFontEffect::SetLetterSpacing(int Value) {
    WriteProperty(FLetterSpacing, std::clamp(Value, MinLetterSpacing, MaxLetterSpacing));
}

void TAAFontEffect::SetLineSpacing(int Value) {
    WriteProperty(FLineSpacing, std::clamp(Value, MinLineSpacing, MaxLineSpacing));
}

void TAAFontEffect::SetVertical(bool Value) {
    WriteProperty(FVertical, Value);
}

void TAAFontEffect::SetWarpStyle(TWarpStyle Value) {
    // A value past the last style, such as a number cast to the enum, becomes wsNone.
    WriteProperty(FWarpStyle, Value <= wsWave ? Value : wsNone);
}

void TAAFontEffect::SetWarpAmount(int Value) {
    WriteProperty(FWarpAmount, std::clamp(Value, MinWarpAmount, MaxWarpAmount));
}

TTextLayoutOptions TAAFontEffect::TextLayout(double Scale) const {
    TTextLayoutOptions O;
    // Only letter spacing is in pixels and must grow with the picture; line spacing and warp are
    // percentages. Halves round away from zero: 3 at Scale 2.5 is 7.5 and gives 8, -3 gives -8.
    O.LetterSpacing = Scale == 1 ? FLetterSpacing : int(std::lround(FLetterSpacing * Scale));
    O.LineSpacing = FLineSpacing;
    O.Vertical = FVertical;
    O.Warp = FWarpStyle;
    O.WarpAmount = FWarpAmount;
    O.Align = Alignment() == taCenter ? TLineAlign::laCenter
              : Alignment() == taRightJustify ? TLineAlign::laEnd
                                              : TLineAlign::laStart;
    return O;
}

void TAAFontEffect::Assign(const TPersistent& Source) {
    TCustomParam::Assign(Source);
    // A source that is only a TCustomParam has no typography, so these fields keep their values.
    if (const auto* S = dynamic_cast<const TAAFontEffect*>(&Source)) {
        FLetterSpacing = S->FLetterSpacing;
        FLineSpacing = S->FLineSpacing;
        FVertical = S->FVertical;
        FWarpStyle = S->FWarpStyle;
        FWarpAmount = S->FWarpAmount;
    }
}
