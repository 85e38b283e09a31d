// The renderers and the effect pipeline: mask, mask effects, shadow layer, text layer.
#include "render/AAFont/AAFont.h"

#include "platform/ImageLimits.h"
#include "render/AAFont/AALayerStyles.h"
#include "render/AAFont/AARandom.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <cstdlib>
#include <vector>

namespace {
// Gives the canvas font the effect's angle for one scope and puts the previous font back on the way
// out, also when the scope is left by an exception.
class TAngleScope {
public:
    TAngleScope(TCanvas* Canvas, TAngle Angle) : FCanvas(Angle != 0 ? Canvas : nullptr) {
        if (!FCanvas) return;
        FSaved = FCanvas->Font;
        FCanvas->Font.Escapement = int(Angle) * 10;
    }
    ~TAngleScope() {
        if (FCanvas) FCanvas->Font = FSaved;
    }
    TAngleScope(const TAngleScope&) = delete;
    TAngleScope& operator=(const TAngleScope&) = delete;

private:
    TCanvas* FCanvas;
    TFont FSaved;
};

inline std::uint8_t ClampByte(int V) {
    return std::uint8_t(std::clamp(V, 0, 255));
}

// Splits a mask row of W bytes into runs: Gap(x0, x1) for the uncovered (zero) bytes x0..x1-1,
// Covered(x0, x1) for covered ones. Uncovered stretches are passed over eight bytes at a time.
template <class TCovered, class TGap>
void ForEachRun(const std::uint8_t* M, int W, TCovered Covered, TGap Gap) {
    int X = 0;
    while (X < W) {
        const int Start = X;
        for (std::uint64_t Eight; X + 8 <= W; X += 8) {
            std::memcpy(&Eight, M + X, 8);
            if (Eight != 0) break;
        }
        while (X < W && M[X] == 0) ++X;
        if (X > Start) Gap(Start, X);
        const int Ink = X;
        while (X < W && M[X] != 0) ++X;
        if (X > Ink) Covered(Ink, X);
    }
}
} // namespace

// ---- TAAFont ----

TAAFont::TAAFont(TCanvas* Canvas) : FCanvas(Canvas), FMask(this), FBlend(this) {}

TAAFont::~TAAFont() = default;

TSize TAAFont::TextExtent(std::u16string_view Text) {
    return FMask.TextExtent(Text);
}

// ---- TAAFontEx ----

TAAFontEx::TAAFontEx(TCanvas* Canvas) : TAAFont(Canvas) {}

TSize TAAFontEx::TextExtent(std::u16string_view Text) {
    TSize Size;
    {
        TAngleScope Angle(Canvas(), FEffect.Angle());
        Size = Mask().TextExtent(Text);
    }
    const int Margin = StyleMargin();
    if (Margin > 0 && Size.cx > 0 && Size.cy > 0) {
        Size.cx += 2 * Margin;
        Size.cy += 2 * Margin;
    }
    if (FEffect.Shadow().Enabled()) {
        Size.cx += std::abs(Scaled(FEffect.Shadow().OffsetX()));
        Size.cy += std::abs(Scaled(FEffect.Shadow().OffsetY()));
    }
    return Size;
}

int TAAFontEx::StrokeReach() const {
    return StrokeWidth(FEffect.Stroke()) + StrokeWidth(FEffect.Stroke2());
}

int TAAFontEx::StyleMargin() const {
    const TAAGlow& G = FEffect.Glow();
    return StrokeReach() + (G.Enabled() ? StyleLength(G.Size(), 1, 100) : 0);
}

TPoint TAAFontEx::ShadowOffset() const {
    const TAAShadow& S = FEffect.Shadow();
    if (!S.Enabled()) return {0, 0};
    const int M = StyleMargin();
    return {std::max(Scaled(S.OffsetX()), 0) + M, std::max(Scaled(S.OffsetY()), 0) + M};
}

TPoint TAAFontEx::TextOffset() const {
    const int M = StyleMargin();
    const TAAShadow& S = FEffect.Shadow();
    if (!S.Enabled()) return {M, M};
    return {std::max(-Scaled(S.OffsetX()), 0) + M, std::max(-Scaled(S.OffsetY()), 0) + M};
}

namespace {
// Only the GUI thread draws; the counter is atomic so a test thread may read it all the same.
std::atomic<long> GDrawCount{0};
} // namespace

long TAAFontEx::DrawCount() {
    return GDrawCount.load(std::memory_order_relaxed);
}

std::uint64_t TAAFontEx::DrawBytes(TSize Extent) const {
    const std::int64_t W = std::max(Extent.cx, 0), H = std::max(Extent.cy, 0);
    const std::uint64_t MaskBytes = ImageBytes(W, H, 1);
    std::uint64_t Bytes = MaskBytes + Mask().BandBytesFor(TSize{int(W), int(H)});
    const bool Blurs = FEffect.Blur() > 0 || (FEffect.Shadow().Enabled() && FEffect.Shadow().Blur() > 0);
    if (Blurs) Bytes += ImageBytes(W, 5, 1) + std::uint64_t(W) * 5; // row ring, column sums, one row
    if (FEffect.Outline()) Bytes += ImageBytes(W, 3, 1);
    if (FEffect.Shadow().Enabled()) Bytes += MaskBytes;
    // Layer styles: the padded copy, its distance field and nearest-row table, one layer at a time;
    // the inner shadow's moved and blurred space; the bevel's height and its two layers.
    if (StyleMargin() > 0) Bytes += MaskBytes + ImageBytes(W, H, 8) + std::uint64_t(W) * 4;
    if (FEffect.InnerShadow().Enabled()) Bytes += 3 * MaskBytes + std::uint64_t(W) * 4;
    if (FEffect.Bevel().Enabled()) Bytes += 2 * MaskBytes + ImageBytes(W + 2, H + 2, 9) + std::uint64_t(W) * 24;
    const TAATexture& Texture = FEffect.Texture();
    const bool Textured = Texture.Enabled() && !Texture.Picture().Empty();
    if (Textured || FEffect.Gradual().Enabled() || FEffect.Noise() > 0) {
        Bytes += ImageBytes(W, H, 3);
        Bytes += std::uint64_t(std::max(W, H)) * 3 + std::uint64_t(W) * 12; // gradient ramp, noise draws
    }
    if (Textured) {
        const TGraphic& G = *Texture.Picture().Graphic();
        Bytes += Texture.Picture().Bytes();
        if (G.Kind == TGraphicKind::gkIcon && Texture.Mode() == tmStretched)
            Bytes += ImageBytes(G.Width(), G.Height(), 3) + ImageBytes(G.Width(), G.Height(), 4);
    }
    return Bytes;
}

namespace {
// A layer style's opacity: its own percent (clamped to 0..100) times the effect's, saturated as the
// shadow's product is.
TAlpha LayerAlpha(int Percent, TAlpha EffectAlpha) {
    return TAlpha(std::min(unsigned(std::clamp(Percent, 0, 100)) * EffectAlpha / 100, 255u));
}
} // namespace

void TAAFontEx::DrawText(int X, int Y, std::u16string_view Text) {
    TCanvas* C = Canvas();
    if (!C || Text.empty()) return;
    GDrawCount.fetch_add(1, std::memory_order_relaxed);
    TAngleScope Angle(C, FEffect.Angle());
    const TAAShadow& Shadow = FEffect.Shadow();
    const TPoint TextAt{X + TextOffset().x, Y + TextOffset().y};
    const TPoint ShadowAt{X + ShadowOffset().x, Y + ShadowOffset().y};

    TAAMask& M = Mask();
    M.DrawMask(Text);
    const int BlurRadius = std::max(Scaled(2), 1);
    if (FEffect.Outline()) M.OutlineMask(std::max(Scaled(1), 1));
    if (FEffect.Spray() > 0) M.SprayMask(std::uint8_t(std::min(Scaled(FEffect.Spray()), 255)));
    if (FEffect.HorzMirror()) M.MirrorHorz();
    if (FEffect.VertMirror()) M.MirrorVert();

    // Strokes and glow grow out of the ink by its distance field, measured once over the mask with
    // the margin they reach into.
    const int Margin = StyleMargin(), Reach = StrokeReach();
    std::vector<float> Distance;
    TAAMask Layer(this);
    if (Margin > 0) {
        PaddedMask(M, Margin, Layer);
        EdgeDistance(Layer, false, Distance);
    }
    const int PW = M.Width() + 2 * Margin, PH = M.Height() + 2 * Margin;
    const TPoint StyleAt{TextAt.x - Margin, TextAt.y - Margin};

    const TBrushStyle BrushStyle = C->Brush.Style;
    const TAlpha Alpha = FEffect.Alpha();
    // Every layer after the first blends over the ones before it.
    const auto Paint = [&](TPoint At, const TAAMask& L, TAlpha A, TColor Color) {
        Blend().BlendColor(At.x, At.y, L, A, Color);
        C->Brush.Style = TBrushStyle::bsClear;
    };
    if (Shadow.Enabled()) {
        // Cast by the glyphs with their strokes, the whole outline a viewer sees.
        TAAMask ShadowMask(this);
        TPoint At = ShadowAt;
        if (Reach > 0) {
            WidenedCoverage(Distance, PW, PH, Reach, ShadowMask);
            At = {At.x - Margin, At.y - Margin};
        } else {
            ShadowMask.Assign(M);
        }
        if (Shadow.Blur() > 0) ShadowMask.BlurMask(Shadow.Blur(), BlurRadius);
        // Saturated before narrowing: out-of-range alphas act as 100 in the blender, and a product
        // above 255 must not wrap round to a faint shadow on the way there.
        const unsigned ShadowAlpha = std::min(unsigned(Shadow.Alpha()) * FEffect.Alpha() / 100, 255u);
        Paint(At, ShadowMask, TAlpha(ShadowAlpha), Shadow.Color());
    }
    if (const TAAGlow& G = FEffect.Glow(); G.Enabled()) {
        GlowCoverage(Distance, PW, PH, Reach, StyleLength(G.Size(), 1, 100), Layer);
        Paint(StyleAt, Layer, LayerAlpha(G.Alpha(), Alpha), G.Color());
    }
    // The outer ring is drawn whole and the inner one over it, so no seam opens between them.
    if (const TAAStroke& S = FEffect.Stroke2(); S.Enabled()) {
        WidenedCoverage(Distance, PW, PH, Reach, Layer);
        Paint(StyleAt, Layer, LayerAlpha(S.Alpha(), Alpha), S.Color());
    }
    if (const TAAStroke& S = FEffect.Stroke(); S.Enabled()) {
        WidenedCoverage(Distance, PW, PH, StrokeWidth(S), Layer);
        Paint(StyleAt, Layer, LayerAlpha(S.Alpha(), Alpha), S.Color());
    }
    if (!Distance.empty()) std::vector<float>().swap(Distance);

    // The inner shadow and the bevel follow the sharp glyphs, before the text's own blur.
    const TAAInnerShadow& Inner = FEffect.InnerShadow();
    const TAABevel& Bevel = FEffect.Bevel();
    TAAMask InnerMask(this), Highlight(this), Lowlight(this);
    if (Inner.Enabled())
        InnerShadowCoverage(M, Scaled(std::clamp(Inner.OffsetX(), -20, 20)), Scaled(std::clamp(Inner.OffsetY(), -20, 20)),
                            Scaled(std::clamp(Inner.Blur(), 0, 50)), InnerMask);
    if (Bevel.Enabled())
        BevelCoverage(M, StyleLength(Bevel.Size(), 1, 50), Bevel.Angle(), std::clamp(Bevel.Depth(), 0, 100),
                      Highlight, Lowlight);

    if (FEffect.Blur() > 0) M.BlurMask(FEffect.Blur(), BlurRadius);

    const TAATexture& Texture = FEffect.Texture();
    if (Texture.Enabled() && !Texture.Picture().Empty()) {
        PrepareTexture();
        if (FEffect.Noise() > 0) AddNoise(FEffect.Noise(), M);
        Blend().BlendBitmap(TextAt.x, TextAt.y, M, FEffect.Alpha());
    } else if (FEffect.Gradual().Enabled()) {
        PrepareGradual();
        if (FEffect.Noise() > 0) AddNoise(FEffect.Noise(), M);
        Blend().BlendBitmap(TextAt.x, TextAt.y, M, FEffect.Alpha());
    } else if (FEffect.Noise() > 0) {
        PrepareNoiseColor(M);
        Blend().BlendBitmap(TextAt.x, TextAt.y, M, FEffect.Alpha());
    } else {
        Blend().BlendColor(TextAt.x, TextAt.y, M, FEffect.Alpha(), C->Font.Color);
    }
    C->Brush.Style = TBrushStyle::bsClear;

    if (Inner.Enabled()) Paint(TextAt, InnerMask, LayerAlpha(Inner.Alpha(), Alpha), Inner.Color());
    if (Bevel.Enabled()) {
        Paint(TextAt, Highlight, Alpha, Bevel.Highlight());
        Paint(TextAt, Lowlight, Alpha, Bevel.ShadowColor());
    }
    C->Brush.Style = BrushStyle;
}

void TAAFontEx::PrepareGradual() {
    if (!Canvas() || !FEffect.Gradual().Enabled()) return;
    const TAAGradual& G = FEffect.Gradual();
    const int W = Mask().Width(), H = Mask().Height();
    TBitmap24& Fore = Blend().ForeBitmap();
    Fore.SetSizeForOverwrite(W, H); // every pixel is a ramp entry
    const TGradualStyle Style = G.Style();
    const bool Vertical = Style == gsTopToBottom || Style == gsBottomToTop || Style == gsCenterToTB;
    const bool Centre = Style == gsCenterToLR || Style == gsCenterToTB;
    const int L = Vertical ? H : W;
    const int N = Centre ? (L + 1) / 2 : L;
    const bool Forward = Style == gsLeftToRight || Style == gsTopToBottom;
    const std::uint32_t From = ColorToRGB(Forward ? G.StartColor() : G.EndColor());
    const std::uint32_t To = ColorToRGB(Forward ? G.EndColor() : G.StartColor());
    const int F[3] = {GetBValue(From), GetGValue(From), GetRValue(From)};
    const int T[3] = {GetBValue(To), GetGValue(To), GetRValue(To)};

    // The ramp as ready pixels (B, G, R per entry); division truncates toward zero.
    std::vector<std::uint8_t> Ramp(std::size_t(L) * 3);
    for (int i = 0; i < N; ++i)
        for (int c = 0; c < 3; ++c) {
            Ramp[std::size_t(i) * 3 + c] = std::uint8_t(F[c] + (T[c] - F[c]) * i / N);
            if (Centre) Ramp[std::size_t(L - 1 - i) * 3 + c] = Ramp[std::size_t(i) * 3 + c];
        }
    for (int y = 0; y < H; ++y) {
        std::uint8_t* Row = Fore.ScanLine(y);
        if (!Vertical) {
            std::copy(Ramp.begin(), Ramp.end(), Row);
        } else {
            const std::uint8_t* P = &Ramp[std::size_t(y) * 3];
            for (int x = 0; x < W; ++x)
                Row[3 * x] = P[0], Row[3 * x + 1] = P[1], Row[3 * x + 2] = P[2];
        }
    }
}

void TAAFontEx::PrepareNoiseColor() {
    if (!Canvas()) return;
    const int W = Mask().Width(), H = Mask().Height();
    TBitmap24& Fore = Blend().ForeBitmap();
    Fore.SetSizeForOverwrite(W, H); // every pixel is drawn below
    const std::uint32_t Rgb = ColorToRGB(Canvas()->Font.Color);
    const int R = GetRValue(Rgb), G = GetGValue(Rgb), B = GetBValue(Rgb);
    const int N = FEffect.Noise(), Half = N / 2;
    TAARandomBatch Random;
    for (int y = 0; y < H; ++y) {
        std::uint8_t* P = Fore.ScanLine(y);
        for (int x = 0; x < W; ++x, P += 3) {
            // Drawn in the order red, green, blue, so a seeded render repeats exactly.
            const std::uint8_t Red = ClampByte(R + Random(N) - Half);
            const std::uint8_t Green = ClampByte(G + Random(N) - Half);
            const std::uint8_t Blue = ClampByte(B + Random(N) - Half);
            P[0] = Blue, P[1] = Green, P[2] = Red;
        }
    }
}

void TAAFontEx::AddNoise(int Amount) {
    TBitmap24& Fore = Blend().ForeBitmap();
    const int Half = Amount / 2, Bytes = Fore.Width() * 3;
    TAARandomBatch Random;
    std::vector<std::uint32_t> Draws(static_cast<std::size_t>(Bytes));
    for (int y = 0; y < Fore.Height(); ++y) {
        std::uint8_t* P = Fore.ScanLine(y);
        if (Amount > 0) Random.Draw(Amount, Bytes, Draws.data()); // else no draws: all 0
        for (int i = 0; i < Bytes; ++i)
            P[i] = ClampByte(P[i] + int(Draws[i]) - Half);
    }
}

// Noise is seen only through the mask, so it is drawn only where the mask has ink: most of a
// symbol's rectangle is background. The numbers of the uncovered pixels are passed over by a jump of
// the generator instead of being drawn (three a pixel, fixed), so every covered pixel gets the very
// numbers the whole-rectangle loop gives it and the sequence ends at the same place.
void TAAFontEx::PrepareNoiseColor(const TAAMask& Where) {
    const int W = Mask().Width(), H = Mask().Height();
    const int N = FEffect.Noise(), Half = N / 2;
    if (!Canvas() || N <= 0 || Where.Width() != W || Where.Height() != H) return PrepareNoiseColor();
    TBitmap24& Fore = Blend().ForeBitmap();
    Fore.SetSizeForOverwrite(W, H);
    const std::uint32_t Rgb = ColorToRGB(Canvas()->Font.Color);
    const int R = GetRValue(Rgb), G = GetGValue(Rgb), B = GetBValue(Rgb);
    const std::uint8_t Plain[3] = {std::uint8_t(B), std::uint8_t(G), std::uint8_t(R)};
    TAARandomBatch Random;
    std::vector<std::uint32_t> Draws(std::size_t(W) * 3);
    std::uint64_t Pending = 0;
    for (int y = 0; y < H; ++y) {
        std::uint8_t* Row = Fore.ScanLine(y);
        ForEachRun(
            Where.ScanLine(y), W,
            [&](int X0, int X1) {
                if (Pending) Random.Discard(Pending), Pending = 0;
                Random.Draw(N, 3 * (X1 - X0), Draws.data());
                const std::uint32_t* D = Draws.data();
                for (std::uint8_t* P = Row + 3 * X0; P != Row + 3 * X1; P += 3, D += 3) {
                    // Drawn red, green, blue, stored blue, green, red.
                    P[0] = ClampByte(B + int(D[2]) - Half);
                    P[1] = ClampByte(G + int(D[1]) - Half);
                    P[2] = ClampByte(R + int(D[0]) - Half);
                }
            },
            [&](int X0, int X1) {
                Pending += 3 * std::uint64_t(X1 - X0);
                for (std::uint8_t* P = Row + 3 * X0; P != Row + 3 * X1; P += 3)
                    P[0] = Plain[0], P[1] = Plain[1], P[2] = Plain[2];
            });
    }
    if (Pending) Random.Discard(Pending);
}

void TAAFontEx::AddNoise(int Amount, const TAAMask& Where) {
    TBitmap24& Fore = Blend().ForeBitmap();
    const int W = Fore.Width(), H = Fore.Height(), Half = Amount / 2;
    if (Amount <= 0 || Where.Width() != W || Where.Height() != H) return AddNoise(Amount);
    TAARandomBatch Random;
    std::vector<std::uint32_t> Draws(std::size_t(W) * 3);
    std::uint64_t Pending = 0;
    for (int y = 0; y < H; ++y) {
        std::uint8_t* Row = Fore.ScanLine(y);
        ForEachRun(
            Where.ScanLine(y), W,
            [&](int X0, int X1) {
                if (Pending) Random.Discard(Pending), Pending = 0;
                const int Bytes = 3 * (X1 - X0);
                Random.Draw(Amount, Bytes, Draws.data());
                std::uint8_t* P = Row + 3 * X0;
                for (int i = 0; i < Bytes; ++i)
                    P[i] = ClampByte(P[i] + int(Draws[i]) - Half);
            },
            [&](int X0, int X1) { Pending += 3 * std::uint64_t(X1 - X0); });
    }
    if (Pending) Random.Discard(Pending);
}

namespace {
// The picture Scale times as large, each pixel repeated: a texture keeps its look at a print size.
std::shared_ptr<const TGraphic> ScaledGraphic(const TGraphic& G, double Scale) {
    auto Out = std::make_shared<TGraphic>();
    Out->Kind = G.Kind;
    Out->HasAlpha = G.HasAlpha;
    const int W = std::max(1, int(std::lround(G.Width() * Scale))), H = std::max(1, int(std::lround(G.Height() * Scale)));
    CheckImageSize(W, H, 4);
    Out->Image = TImage32(W, H);
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* Src = G.Image.ScanLine(std::min(int(y / Scale), G.Height() - 1));
        std::uint8_t* Dst = Out->Image.ScanLine(y);
        for (int x = 0; x < W; ++x) std::memcpy(Dst + 4 * x, Src + 4 * std::min(int(x / Scale), G.Width() - 1), 4);
    }
    return Out;
}
} // namespace

void TAAFontEx::PrepareTexture() {
    if (!Canvas() || !FEffect.Texture().Enabled()) return;
    const int W = Mask().Width(), H = Mask().Height();
    TBitmap24& Fore = Blend().ForeBitmap();
    Fore.SetSizeForOverwrite(W, H);
    Fore.Fill(ColorToRGB(Canvas()->Font.Color));
    std::shared_ptr<const TGraphic> Graphic = FEffect.Texture().Picture().Graphic();
    if (!Graphic || Graphic->Empty()) return;
    if (FDrawScale != 1 && FEffect.Texture().Mode() != tmStretched) Graphic = ScaledGraphic(*Graphic, FDrawScale);
    TCanvas ForeCanvas(&Fore);
    switch (FEffect.Texture().Mode()) {
    case tmTiled:
        TileDraw(ForeCanvas, {0, 0, W, H}, Graphic.get());
        break;
    case tmStretched:
        // Nothing sets this canvas's font, so an icon is composed over the default text colour.
        DrawStretched(ForeCanvas, {0, 0, W, H}, Graphic.get(), ForeCanvas.Font.Color);
        break;
    case tmCenter:
        ForeCanvas.Draw((W - Graphic->Width()) / 2, (H - Graphic->Height()) / 2, *Graphic);
        break;
    case tmNormal:
    default:
        ForeCanvas.Draw(0, 0, *Graphic);
        break;
    }
}
