// The print-size copy of a label, for the engine and the widget alike (see ScaledPicture.h).
#pragma once

#include "render/AAEngine/AALabelEngine.h"
#include "render/AAEngine/DesignState.h"

#include <cmath>
#include <memory>

template <class TLabel> inline std::unique_ptr<TLabel> ScaledCopy(TAALabelEngine& Source, double Scale) {
    if (!(Scale > 0 && Scale <= 100)) throw EGlyphora("The picture's scale must lie above 0 and up to 100");
    Source.AdjustSize();
    auto L = std::make_unique<TLabel>();
    L->BeginUpdate();
    TDesignState::Capture(Source).ApplyTo(*L);
    auto Grow = [Scale](int V) { return int(std::lround(V * Scale)); };
    L->SetAutoSize(Source.AutoSize());
    L->SetBorder(Grow(Source.Border()));
    if (!Source.AutoSize()) L->SetBounds(0, 0, Grow(Source.Width()), Grow(Source.Height()));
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

