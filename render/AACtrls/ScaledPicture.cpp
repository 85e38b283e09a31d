// The print-size copy of a label.
#include "render/AACtrls/ScaledPicture.h"

#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/DesignState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::unique_ptr<TAALabel> ScaledLabel(TAALabel& Source, double Scale) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(Scale > 0 && Scale <= 100)) throw EGlyphora("The picture's scale must lie above 0 and up to 100");
    Source.AdjustSize();
    auto L = std::make_unique<TAALabel>();
    L->BeginUpdate();
    TDesignState::Capture(Source).ApplyTo(*L);
    // Rounds halves away from zero and keeps the sign, which font heights need: -133 at 1.5 is
    // -199.5 and becomes -200.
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

TBitmap24 SmallPicture(const TAALabel& Source, const std::function<void(TAALabel&)>& Change, int TextHeight) {
    TAALabel Look;
    Look.BeginUpdate(); // drawn only at the small size
    TDesignState::Capture(Source).ApplyTo(Look);
    if (Change) Change(Look);
    Look.SetAutoSize(true);
    // Font heights may be negative or 0; the absolute value, at least 1, keeps the division valid.
    // The scale only shrinks: a height of -133 with TextHeight 20 gives about 0.15, while
    // TextHeight 200 stays at 1.
    const int Height = std::max(1, std::abs(Look.Font().Height));
    const double Scale = std::min(1.0, double(std::max(1, TextHeight)) / Height);
    std::unique_ptr<TAALabel> Small = ScaledLabel(Look, Scale);
    Small->Paint();
    // The bitmap belongs to Small, which is destroyed on return, so the caller gets a clone.
    return Small->GetBitmap().Clone();
}
