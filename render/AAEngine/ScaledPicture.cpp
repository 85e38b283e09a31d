// The print-size copy of a label.
#include "render/AACtrls/ScaledPicture.h"

#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/DesignState.h"

#include <cmath>

std::unique_ptr<TAALabel> ScaledLabel(TAALabel& Source, double Scale) {
    if (!(Scale > 0 && Scale <= 100)) throw EGlyphora("The picture's scale must lie above 0 and up to 100");
    Source.AdjustSize();
    auto L = std::make_unique<TAALabel>();
    L->BeginUpdate();
    TDesignState::Capture(Source).ApplyTo(*L);
    auto Grow = [Scale](int V) { return int(std::lround(V * Scale)); };
    L->SetAutoSize(Source.AutoSize());
    L->SetBorder(Grow(Source.Border()));
    if (!Source.AutoSize()) L->SetBounds(0, 0, Grow(Source.width()), Grow(Source.height()));
    TFont F = L->Font();
    F.Height = Grow(F.Height);
    F.Width = Grow(F.Width);
    L->SetFont(F);
    // The copy keeps its own picture whatever the source shows on screen.
    L->Effect().SetTransparent(false);
    L->Renderer().SetDrawScale(Scale);
    L->EndUpdate();
    return L;
}
