// TAAGraphicControl: the Qt widget under the effect label. It owns the renderer, turns every
// setting change into one synchronous Reset() once the control is loaded, and runs the paint cycle
// (Paint -> PaintCanvas) with a guard against recursion. TDrag and TParentEffect are the small
// proxies that publish some of the control's own settings as sub-objects.
#pragma once

#include "platform/Canvas.h"
#include "platform/Font.h"
#include "platform/Persistent.h"
#include "platform/Types.h"
#include "render/AAFont/AAFont.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QPainter;

enum TAlign : std::uint8_t { alNone = 0, alTop = 1, alBottom = 2, alLeft = 3, alRight = 4, alClient = 5 };
enum TDragKind : std::uint8_t { dkDrag = 0, dkDock = 1 };
enum TDragMode : std::uint8_t { dmManual = 0, dmAutomatic = 1 };
using TCursor = std::int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crDrag = -12;

class TAAGraphicControl;
using TControlEvent = std::function<void(TAAGraphicControl* Sender)>;

// A proxy holding only the control it serves; its properties are that control's.
class TPackParam : public TPersistent {
public:
    explicit TPackParam(TAAGraphicControl* Control) : FControl(Control) {}
    TAAGraphicControl* Control() const { return FControl; }
    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TPackParam"; }

protected:
    TAAGraphicControl* FControl;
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

class TAAGraphicControl : public QWidget {
    Q_OBJECT
public:
    explicit TAAGraphicControl(QWidget* Parent = nullptr);
    ~TAAGraphicControl() override;

    // Re-renders through Reset() once loaded; nothing while not loaded, destroyed, updating or
    // rendering (a render in progress already works from the current settings and size).
    void Changed();
    // The change handler of the renderer's effect and of the label's settings.
    void ParamChanged(TNotifyClass* Sender);
    // End of construction by the owner: from now on changes render.
    virtual void Loaded();
    // The paint cycle; callable outside a paint event too (a hidden label made in code loads and
    // renders once, but only a paint event can put pixels on the screen).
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
    std::string Hint() const;
    void SetHint(const std::string& Value);
    // The published visibility flag; a control without a parent never opens a window because of it.
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    int Left() const { return x(); }
    int Top() const { return y(); }
    void SetLeft(int Value);
    void SetTop(int Value);
    void SetWidth(int Value) { SetClientSize(Value, height()); }
    void SetHeight(int Value) { SetClientSize(width(), Value); }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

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

Q_SIGNALS:
    // Any setting, the caption or the size changed (also inside BeginUpdate/EndUpdate, where the
    // render waits): what an undo history or a document's modified mark listens to.
    void DesignChanged();

public:
    TControlEvent OnMouseEnter;
    TControlEvent OnMouseLeave;

protected:
    virtual void PaintCanvas() {}
    virtual void DoLoaded() { Changed(); }
    virtual void Reset();
    // Size bookkeeping: a real change of width or height is a change of the picture.
    virtual void Resize();

    // Sets the size at once and runs Resize() synchronously (Qt would only queue a resize event
    // for a hidden widget), then keeps an aligned control in its place.
    void SetClientSize(int AWidth, int AHeight);
    // The painter of the paint event in progress, or null outside one.
    QPainter* Painter() const { return FPainter; }
    bool Destroying() const { return FDestroying; }
    void MarkDestroying() { FDestroying = true; }

    // Held while the control renders: a size change made by the render itself (auto-size during
    // text placement) must not start a second, nested render of the same picture.
    class TRenderScope {
    public:
        explicit TRenderScope(TAAGraphicControl& Control) : FControl(Control), FOuter(Control.FRendering) {
            FControl.FRendering = true;
        }
        ~TRenderScope() { FControl.FRendering = FOuter; }
        TRenderScope(const TRenderScope&) = delete;
        TRenderScope& operator=(const TRenderScope&) = delete;

    private:
        TAAGraphicControl& FControl;
        bool FOuter;
    };
    bool Rendering() const { return FRendering; }

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    // The canvas the renderer is created with; placement re-targets the renderer per draw.
    TCanvas FCanvas;

private:
    void ApplyAlign();
    void AdoptParentColor();
    void AdoptParentFont();
    void WatchParent();

    std::unique_ptr<TAAFontEx> FRenderer;
    TDrag FDrag{this};
    TParentEffect FParentEffect{this};
    QPainter* FPainter = nullptr;
    QWidget* FWatchedParent = nullptr;
    int FBorder = 0;
    bool FAutoSize = true;
    TAlign FAlign = alNone;
    bool FLoaded = false;
    bool FPainting = false;
    bool FDestroying = false;
    bool FRendering = false;
    int FUpdateCount = 0;
    int FLastHeight = 0, FLastWidth = 0;
    TColor FColor = clWindow;
    bool FParentColor = true;
    TFont FFont;
    bool FParentFont = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    bool FVisible = true;
    TDragKind FDragKind = dkDrag;
    TCursor FDragCursor = crDrag;
    TDragMode FDragMode = dmManual;
};
