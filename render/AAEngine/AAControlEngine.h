// TAAControlEngine: the settings and the change cycle of an effect control, without any toolkit. It
// owns the renderer, turns every setting change into one synchronous Reset() once the control is
// loaded, and keeps the control's size, place and published flags. The widget (render/AACtrls) and
// the headless commands share it; the widget overrides the hooks that reach the screen. TDrag and
// TParentEffect are the small proxies that publish some of the control's own settings as sub-objects.
//
// An engine belongs to one thread at a time; several engines render at once on several threads.
#pragma once

#include "platform/Canvas.h"
#include "platform/Font.h"
#include "platform/Persistent.h"
#include "platform/Types.h"
#include "render/AAFont/AAFont.h"

#include <cstdint>
#include <memory>
#include <string>

enum TAlign : std::uint8_t { alNone = 0, alTop = 1, alBottom = 2, alLeft = 3, alRight = 4, alClient = 5 };
enum TDragKind : std::uint8_t { dkDrag = 0, dkDock = 1 };
enum TDragMode : std::uint8_t { dmManual = 0, dmAutomatic = 1 };
using TCursor = std::int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crDrag = -12;

// The widget's own limit on positions and sizes; the engine keeps to it so both agree.
constexpr int AAControlSizeMax = (1 << 24) - 1;

class TAAControlEngine;

// A proxy holding only the control it serves; its properties are that control's.
class TPackParam : public TPersistent {
public:
    explicit TPackParam(TAAControlEngine* Control) : FControl(Control) {}
    TAAControlEngine* Control() const { return FControl; }
    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TPackParam"; }

protected:
    TAAControlEngine* FControl;
};

class TDrag : public TPackParam {
public:
    using TPackParam::TPackParam;
    TDragKind DragKind() const;
    void SetDragKind(TDragKind Value);
    TCursor DragCursor() const;
    void SetDragCursor(TCursor Value);
    TDragMode DragMode() const;
    void SetDragMode(TDragMode Value);
    const char* ClassName() const override { return "TDrag"; }
};

class TParentEffect : public TPackParam {
public:
    using TPackParam::TPackParam;
    bool ParentColor() const;
    void SetParentColor(bool Value);
    bool ParentFont() const;
    void SetParentFont(bool Value);
    bool ParentShowHint() const;
    void SetParentShowHint(bool Value);
    const char* ClassName() const override { return "TParentEffect"; }
};

class TAAControlEngine {
public:
    TAAControlEngine();
    virtual ~TAAControlEngine();
    TAAControlEngine(const TAAControlEngine&) = delete;
    TAAControlEngine& operator=(const TAAControlEngine&) = delete;

    // Re-renders through Reset() once loaded; nothing while not loaded, destroyed, updating or
    // rendering (a render in progress already works from the current settings and size).
    void Changed();
    // The change handler of the renderer's effect and of the label's settings.
    void ParamChanged(TNotifyClass* Sender);
    // End of construction by the owner: from now on changes render.
    virtual void Loaded();
    // The paint cycle: loads (and so renders) a control made in code, then PaintCanvas() puts the
    // picture wherever the control shows it (nowhere for the engine alone).
    void Paint();
    bool IsLoaded() const { return FLoaded; }

    // Changes made between BeginUpdate and EndUpdate render once, at the outermost EndUpdate.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool Value);
    int Border() const { return FBorder; }
    void SetBorder(int Value);
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);

    // The control's colour: the background fill of the label. Writing it ends ParentColor.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    // The font of the text; its Color is the text colour. Writing it ends ParentFont.
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    virtual std::string Hint() const { return FHint; }
    virtual void SetHint(const std::string& Value) { FHint = Value; }
    // The published visibility flag; a control without a parent never opens a window because of it.
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value) { FVisible = Value; }
    // Whether the control takes input (the widget's own flag; kept for the scripts otherwise).
    virtual bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool Value) { FEnabled = Value; }

    // The control's place on its parent and its size (the picture's size).
    virtual int Left() const { return FLeft; }
    virtual int Top() const { return FTop; }
    virtual int Width() const { return FWidth; }
    virtual int Height() const { return FHeight; }
    virtual void SetLeft(int Value);
    virtual void SetTop(int Value);
    void SetWidth(int Value) { SetClientSize(Value, Height()); }
    void SetHeight(int Value) { SetClientSize(Width(), Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    TDragKind DragKind() const { return FDragKind; }
    void SetDragKind(TDragKind Value) { FDragKind = Value; }
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { FDragCursor = Value; }
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode Value) { FDragMode = Value; }

    TDrag& Drag() { return FDrag; }
    TParentEffect& ParentEffect() { return FParentEffect; }
    const TParentEffect& ParentEffect() const { return FParentEffect; }

    TAAFontEx& Renderer() { return *FRenderer; }
    const TAAFontEx& Renderer() const { return *FRenderer; }

protected:
    // Any setting, the caption or the size changed (also inside BeginUpdate/EndUpdate, where the
    // render waits): the widget tells its listeners.
    virtual void DesignChanging() {}
    virtual void PaintCanvas() {}
    virtual void DoLoaded() { Changed(); }
    virtual void Reset() {}
    // Size bookkeeping: a real change of width or height is a change of the picture.
    virtual void Resize();
    // What a parent gives to a control that takes its colour or font from it (the widget's parent).
    virtual void AdoptParentColor() {}
    virtual void AdoptParentFont() {}
    // Keeps an aligned control in its place on its parent (the widget's parent).
    virtual void ApplyAlign() {}

    // Sets the size at once and runs Resize() synchronously.
    virtual void SetClientSize(int AWidth, int AHeight);
    bool Destroying() const { return FDestroying; }
    void MarkDestroying() { FDestroying = true; }

    // Held while the control renders: a size change made by the render itself (auto-size during
    // text placement) must not start a second, nested render of the same picture.
    class TRenderScope {
    public:
        explicit TRenderScope(TAAControlEngine& Control) : FControl(Control), FOuter(Control.FRendering) {
            FControl.FRendering = true;
        }
        ~TRenderScope() { FControl.FRendering = FOuter; }
        TRenderScope(const TRenderScope&) = delete;
        TRenderScope& operator=(const TRenderScope&) = delete;

    private:
        TAAControlEngine& FControl;
        bool FOuter;
    };
    bool Rendering() const { return FRendering; }

    // The stored values behind the accessors, for a widget that keeps its own geometry.
    void StoreColor(TColor Value) { FColor = Value; }
    void StoreFont(const TFont& Value) { FFont = Value; }
    void StoreBounds(int ALeft, int ATop, int AWidth, int AHeight) {
        FLeft = ALeft, FTop = ATop, FWidth = AWidth, FHeight = AHeight;
    }

    // The canvas the renderer is created with; placement re-targets the renderer per draw.
    TCanvas FCanvas;

private:
    std::unique_ptr<TAAFontEx> FRenderer;
    TDrag FDrag{this};
    TParentEffect FParentEffect{this};
    int FBorder = 0;
    bool FAutoSize = true;
    TAlign FAlign = alNone;
    bool FLoaded = false;
    bool FDestroying = false;
    bool FRendering = false;
    int FUpdateCount = 0;
    int FLastHeight = 0, FLastWidth = 0;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TColor FColor = clWindow;
    bool FParentColor = true;
    TFont FFont;
    bool FParentFont = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    bool FVisible = true;
    bool FEnabled = true;
    std::string FHint;
    TDragKind FDragKind = dkDrag;
    TCursor FDragCursor = crDrag;
    TDragMode FDragMode = dmManual;
};
