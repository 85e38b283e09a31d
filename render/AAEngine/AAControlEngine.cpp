// The change cycle and the settings of the effect controls.
#include "render/AAEngine/AAControlEngine.h"

#include <algorithm>

// ---- proxies -------------------------------------------------------------------------------------

void TPackParam::Assign(const TPersistent& Source) {
    // Assigning from another proxy re-points this one at that proxy's control; no setting is
    // copied. Other sources go to the base class.
    if (auto* Pack = dynamic_cast<const TPackParam*>(&Source)) {
        FControl = Pack->FControl;
        return;
    }
    TPersistent::Assign(Source);
}

TDragKind TDrag::DragKind() const {
    return FControl->DragKind();
}
void TDrag::SetDragKind(TDragKind Value) {
    FControl->SetDragKind(Value);
}
TCursor TDrag::DragCursor() const {
    return FControl->DragCursor();
}
void TDrag::SetDragCursor(TCursor Value) {
    FControl->SetDragCursor(Value);
}
TDragMode TDrag::DragMode() const {
    return FControl->DragMode();
}
void TDrag::SetDragMode(TDragMode Value) {
    FControl->SetDragMode(Value);
}

bool TParentEffect::ParentColor() const {
    return FControl->ParentColor();
}
void TParentEffect::SetParentColor(bool Value) {
    FControl->SetParentColor(Value);
}
bool TParentEffect::ParentFont() const {
    return FControl->ParentFont();
}
void TParentEffect::SetParentFont(bool Value) {
    FControl->SetParentFont(Value);
}
bool TParentEffect::ParentShowHint() const {
    return FControl->ParentShowHint();
}
void TParentEffect::SetParentShowHint(bool Value) {
    FControl->SetParentShowHint(Value);
}

// ---- the control ---------------------------------------------------------------------------------

TAAControlEngine::TAAControlEngine() {
    // The renderer keeps the address of FCanvas and the handler captures this, so both rely on the
    // engine staying where it was built.
    FRenderer = std::make_unique<TAAFontEx>(&FCanvas);
    FRenderer->Effect().OnChange = [this](TNotifyClass* Sender) { ParamChanged(Sender); };
}

TAAControlEngine::~TAAControlEngine() {
    FDestroying = true;
}

void TAAControlEngine::Changed() {
    DesignChanging();
    // A change dropped here is not queued. Loaded() or the outermost EndUpdate() calls Changed()
    // again, and Reset() then works from the settings as they stand.
    if (FLoaded && !FDestroying && FUpdateCount == 0 && !FRendering) Reset();
}

void TAAControlEngine::ParamChanged(TNotifyClass*) {
    Changed();
}

void TAAControlEngine::Loaded() {
    // The flag has to be set before DoLoaded(), whose default calls Changed(), and that renders
    // only when FLoaded is true.
    FLoaded = true;
    DoLoaded();
}

void TAAControlEngine::Paint() {
    if (FDestroying || FUpdateCount > 0) return;
    if (!FLoaded) {
        // The first paint does the loading itself, without going through the virtual Loaded().
        FLoaded = true;
        DoLoaded();
    }
    PaintCanvas();
}

void TAAControlEngine::EndUpdate() {
    // With two nested BeginUpdate() calls the count goes 2, 1, 0 and only the last step calls
    // Changed(), even if no setting was touched. An unmatched call leaves the count at 0.
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TAAControlEngine::Resize() {
    if (Height() != FLastHeight || Width() != FLastWidth) {
        // The new size is stored before Changed(), so a Resize() that comes out of the render
        // finds no difference and stops there.
        FLastHeight = Height();
        FLastWidth = Width();
        Changed();
    }
}

void TAAControlEngine::SetAutoSize(bool Value) {
    FAutoSize = Value;
    Changed();
}

void TAAControlEngine::SetBorder(int Value) {
    if (Value != FBorder) {
        FBorder = Value;
        Changed();
    }
}

void TAAControlEngine::SetAlign(TAlign Value) {
    if (Value != FAlign) {
        FAlign = Value;
        // The alignment is applied first, so the render sees the size it leaves.
        ApplyAlign();
        Changed();
    }
}

void TAAControlEngine::SetColor(TColor Value) {
    // Cleared before the comparison: writing the colour the control already has still detaches it
    // from its parent.
    FParentColor = false;
    if (Value != FColor) {
        FColor = Value;
        Changed();
    }
}

void TAAControlEngine::SetParentColor(bool Value) {
    if (Value != FParentColor) {
        FParentColor = Value;
        // Runs for both values of the flag. Changed() is not called here, so a render comes only
        // from what the hook does.
        AdoptParentColor();
    }
}

void TAAControlEngine::SetFont(const TFont& Value) {
    FParentFont = false;
    if (!(Value == FFont)) {
        FFont = Value;
        Changed();
    }
}

void TAAControlEngine::SetParentFont(bool Value) {
    if (Value != FParentFont) {
        FParentFont = Value;
        AdoptParentFont();
    }
}

void TAAControlEngine::SetShowHint(bool Value) {
    FShowHint = Value;
    FParentShowHint = false;
}

void TAAControlEngine::SetParentShowHint(bool Value) {
    FParentShowHint = Value;
}

namespace {
// Positions past the size limit would make the right and bottom edge wrap round, so they stop at it
// (sizes are limited there too).
int ControlPos(int Value) {
    // For example, 2147483647 becomes 16777215, and adding the largest width gives 33554430, which
    // still fits an int.
    return std::clamp(Value, -AAControlSizeMax, AAControlSizeMax);
}
} // namespace

void TAAControlEngine::SetLeft(int Value) {
    FLeft = ControlPos(Value);
}

void TAAControlEngine::SetTop(int Value) {
    FTop = ControlPos(Value);
}

void TAAControlEngine::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // The position is stored first because SetClientSize() may render before it returns.
    FLeft = ControlPos(ALeft);
    FTop = ControlPos(ATop);
    SetClientSize(AWidth, AHeight);
}

void TAAControlEngine::SetClientSize(int AWidth, int AHeight) {
    FWidth = std::clamp(AWidth, 0, AAControlSizeMax);
    FHeight = std::clamp(AHeight, 0, AAControlSizeMax);
    Resize();
}
