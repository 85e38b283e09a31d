// Label-level settings: placement, transparency and background picture (TCustomParam), and the
// published face of them that also reaches into the label's renderer (TAAFontEffect).
//
// The settings know the label only through IAAControl, so this module stays free of any toolkit.
#pragma once

#include "platform/Picture.h"
#include "platform/TextLayout.h"
#include "platform/Types.h"
#include "render/AAFont/AAEffect.h"
#include "render/AAFont/AATypes.h"

// What a label offers its settings object. Quality and FontEffect are those of the label's own
// renderer (TAAFontEx: Mask().Quality(), Effect()); Color is the label's background colour.
class IAAControl {
public:
    virtual ~IAAControl() = default;
    virtual TAAQuality Quality() const = 0;
    virtual void SetQuality(TAAQuality Value) = 0; // sets the renderer mask's quality; no redraw
    virtual TAAEffect& FontEffect() = 0;
    virtual TColor Color() const = 0;
    virtual void SetColor(TColor Value) = 0; // the label reacts to its own colour change
};

class TCustomParam : public TNotifyClass {
public:
    explicit TCustomParam(IAAControl* Control, TNotifyEvent OnChange = {});

    IAAControl* Control() const { return FControl; }

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    // The owned background picture; every change to it is reported.
    TPicture& BackGround() { return FBackGround; }
    const TPicture& BackGround() const { return FBackGround; }
    void SetBackGround(const TPicture& Value);
    TBackGroundMode BackGroundMode() const { return FBackGroundMode; }
    void SetBackGroundMode(TBackGroundMode Value);

    bool IsBackGroundEmpty() const { return FBackGround.Empty(); }

    // Copies the settings and the Control link; afterwards this object serves Source's control.
    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TCustomParam"; }

protected:
    IAAControl* FControl;

private:
    void PictureChanged(TPicture* Sender);
    TAlignment FAlignment = taLeftJustify;
    bool FTransparent = false;
    TTextLayout FLayout = tlTop;
    TPicture FBackGround;
    TBackGroundMode FBackGroundMode = bmCenter;
};

class TAAFontEffect : public TCustomParam {
public:
    using TCustomParam::TCustomParam;

    // The renderer mask's quality; aqNormal when no control is linked.
    TAAQuality Quality() const;
    void SetQuality(TAAQuality Value);
    // The label renderer's effect object itself. Requires a control.
    TAAEffect& FontEffect();
    void SetFontEffect(const TAAEffect& Value); // copies into the renderer's effect, then reports
    // The label's colour; clWindow when no control is linked.
    TColor BackColor() const;
    void SetBackColor(TColor Value);

    // Typography: how the label lays its caption out. Writers clamp to the ranges below (a spacing
    // of millions of pixels would only ever end in a refused picture).
    static constexpr int MinLetterSpacing = -100, MaxLetterSpacing = 1000; // pixels
    static constexpr int MinLineSpacing = 10, MaxLineSpacing = 1000;       // percent of the cell height
    static constexpr int MinWarpAmount = -100, MaxWarpAmount = 100;        // percent
    int LetterSpacing() const { return FLetterSpacing; }
    void SetLetterSpacing(int Value);
    int LineSpacing() const { return FLineSpacing; }
    void SetLineSpacing(int Value);
    bool Vertical() const { return FVertical; }
    void SetVertical(bool Value);
    TWarpStyle WarpStyle() const { return FWarpStyle; }
    void SetWarpStyle(TWarpStyle Value);
    int WarpAmount() const { return FWarpAmount; }
    void SetWarpAmount(int Value);
    // The layout the renderer follows for a picture Scale times the design's size (spacing grows
    // with it), lines aligned by Alignment.
    TTextLayoutOptions TextLayout(double Scale = 1) const;

    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TAAFontEffect"; }

private:
    int FLetterSpacing = 0;
    int FLineSpacing = 100;
    bool FVertical = false;
    TWarpStyle FWarpStyle = wsNone;
    int FWarpAmount = 0;
};
