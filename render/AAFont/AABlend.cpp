// Blending through a coverage mask. Only the part of the mask's rectangle that lies on the canvas is
// computed; it is read from the canvas (clear brush) or taken as the brush colour (solid brush),
// blended and written back, which leaves the canvas exactly as composing the whole rectangle in a
// scratch bitmap and copying it back would.
#include "render/AAFont/AABlend.h"

#include "render/AAFont/AAFont.h"
#include "render/AAFont/AAMask.h"

#include <algorithm>

namespace {
// Alpha in percent to a factor of 256. Alpha above 100 would let the coverage product pass 255 and
// wrap; it acts as 100 instead.
unsigned AlphaFactor(TAlpha Alpha) {
    return std::min(unsigned(Alpha) * 256u / 100u, 256u);
}

inline std::uint8_t Mix(int P, int C, unsigned V) {
    return std::uint8_t(P + (((C - P) * int(V)) >> 8)); // floor, also for C < P
}

// Applies Blend(Dst pixel, mask value v, mask x) to the clipped rectangle.
template <typename TInk>
void BlendRect(TCanvas& Canvas, int X, int Y, const TAAMask& Mask, TAlpha Alpha, TInk Ink) {
    TBitmap24* Target = Canvas.Target();
    if (!Target || Mask.Width() == 0 || Mask.Height() == 0) return;
    const int X0 = std::max(X, 0), Y0 = std::max(Y, 0);
    const int X1 = int(std::min<long long>((long long)X + Mask.Width(), Target->Width()));
    const int Y1 = int(std::min<long long>((long long)Y + Mask.Height(), Target->Height()));
    if (X0 >= X1 || Y0 >= Y1) return;
    const unsigned A = AlphaFactor(Alpha);
    const bool Solid = Canvas.Brush.Style == TBrushStyle::bsSolid;
    const std::uint32_t Brush = ColorToRGB(Canvas.Brush.Color);
    const std::uint8_t BrushPx[3] = {GetBValue(Brush), GetGValue(Brush), GetRValue(Brush)};
    for (int y = Y0; y < Y1; ++y) {
        const std::uint8_t* M = Mask.ScanLine(y - Y);
        std::uint8_t* D = Target->ScanLine(y) + 3 * X0;
        for (int x = X0; x < X1; ++x, D += 3) {
            if (Solid) D[0] = BrushPx[0], D[1] = BrushPx[1], D[2] = BrushPx[2];
            const unsigned V = (unsigned(M[x - X]) * A) >> 8;
            if (V == 0) continue;
            const std::uint8_t* C = Ink(x - X, y - Y);
            if (V == 255) {
                D[0] = C[0], D[1] = C[1], D[2] = C[2];
            } else {
                D[0] = Mix(D[0], C[0], V), D[1] = Mix(D[1], C[1], V), D[2] = Mix(D[2], C[2], V);
            }
        }
    }
}
} // namespace

TAABlend::TAABlend(TAAFont* Owner) : FOwner(Owner) {}

void TAABlend::BlendColor(int X, int Y, const TAAMask& Mask, TAlpha Alpha, TColor Color) {
    if (!FOwner || !FOwner->Canvas()) return;
    const std::uint32_t Rgb = ColorToRGB(Color);
    const std::uint8_t Px[3] = {GetBValue(Rgb), GetGValue(Rgb), GetRValue(Rgb)};
    BlendRect(*FOwner->Canvas(), X, Y, Mask, Alpha, [&Px](int, int) { return Px; });
}

void TAABlend::BlendBitmap(int X, int Y, const TAAMask& Mask, TAlpha Alpha) {
    if (!FOwner || !FOwner->Canvas()) return;
    if (FForeBitmap.Width() != Mask.Width() || FForeBitmap.Height() != Mask.Height()) throw EInvalidForeBmp();
    const TBitmap24& Fore = FForeBitmap;
    BlendRect(*FOwner->Canvas(), X, Y, Mask, Alpha,
              [&Fore](int x, int y) { return Fore.ScanLine(y) + 3 * x; });
}

void TAABlend::Assign(const TPersistent& Source) {
    if (const auto* S = dynamic_cast<const TAABlend*>(&Source)) {
        if (S != this) FForeBitmap = S->FForeBitmap.Clone();
        return;
    }
    TPersistent::Assign(Source);
}
