// The coverage mask: supersampled drawing with block reduction, and the mask effects.
//
// The supersampling raster is Scale times the mask in each direction (at 20 characters of 1400
// pixels and factor 4 that is over 600 MB), so it is never held whole: it is drawn in bands of
// whole block rows and each band is reduced into its mask rows at once. The text run is laid out
// once and then rasterised band by band; the rasteriser gives every band exactly the rows a whole
// raster would have, so the mask does not depend on the band height.
//
// The blur is a 5 x 5 box average with edge pixels repeated, computed with running column and row
// sums (constant work per pixel), then blended with the unblurred value.
#include "render/AAFont/AAMask.h"

#include "platform/ImageLimits.h"
#include "platform/TextRasterizer.h"
#include "render/AAFont/AAFont.h"
#include "render/AAFont/AARandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr std::size_t BandBytes = std::size_t(256) << 10; // raster bytes per band: stays in L2

int ScaleOf(TAAQuality Q) {
    switch (Q) {
    case aqHigh:
        return 4;
    case aqNormal:
        return 3;
    case aqLow:
        return 2;
    case aqNone:
        return 1;
    default:
        return 1;
    }
}

int Stride4(int Width) {
    return (Width + 3) & ~3;
}

// Num / Den rounded half to even, for non-negative Num and positive Den.
std::int64_t DivRoundEven(std::int64_t Num, std::int64_t Den) {
    const std::int64_t Q = Num / Den, R = Num % Den;
    if (2 * R > Den || (2 * R == Den && (Q & 1))) return Q + 1;
    return Q;
}

int RoundEven(double V) {
    return int(std::nearbyint(V)); // the default rounding mode is to nearest, ties to even
}

// The font at Scale times its size for the supersampling raster. A height or width whose picture
// could never fit the size limit is refused here, before the product could leave the int range.
TFont ScaledFont(const TFont& Font, int Scale) {
    const std::int64_t Limit = std::int64_t(ImageLimits().MaxSide);
    const auto Check = [&](std::int64_t V, const char* What) {
        if (V > Limit || V < -Limit)
            throw EResourceLimit("Font " + std::string(What) + " of " + std::to_string(V) +
                                 " pixels exceeds the limit of " + std::to_string(Limit) + " pixels a side");
        return int(V * Scale);
    };
    TFont Scaled = Font;
    Scaled.Height = Check(Font.Height, "height");
    Scaled.Width = Check(Font.Width, "width");
    return Scaled;
}
} // namespace

TAAMask::TAAMask(TAAFont* Owner) : FOwner(Owner) {
    SetQuality(aqNormal);
}

void TAAMask::SetQuality(TAAQuality Value) {
    FQuality = Value;
    FScale = ScaleOf(Value);
}

void TAAMask::SetSize(int Width, int Height) {
    CheckImageSize(Width, Height, 1);
    FWidth = Width;
    FHeight = Height;
    FStride = Stride4(Width);
    FData.assign(std::size_t(FStride) * std::size_t(Height), 0);
}

std::uint8_t* TAAMask::ScanLine(int Row) {
    if (Row < 0 || Row >= FHeight) throw EInvalidLine();
    return FData.data() + std::size_t(Row) * FStride;
}

const std::uint8_t* TAAMask::ScanLine(int Row) const {
    if (Row < 0 || Row >= FHeight) throw EInvalidLine();
    return FData.data() + std::size_t(Row) * FStride;
}

// ---- measuring ----

TSize TAAMask::TextExtent(std::u16string_view Text) const {
    TPoint Unused;
    return TextExtentAndOrigin(Text, Unused);
}

TSize TAAMask::TextExtentAndOrigin(std::u16string_view Text, TPoint& Origin) const {
    if (!FOwner || !FOwner->Canvas()) return {0, 0};
    const TFont Font = ScaledFont(FOwner->Canvas()->Font, FScale);
    const double Angle = Font.Escapement * M_PI / 1800.0;
    TSize Size = TTextRasterizer::Instance().TextExtent(Font, Text, FOwner->TextLayout().Scaled(FScale));
    Size.cx = (Size.cx + FScale - 1) / FScale;
    Size.cy = (Size.cy + FScale - 1) / FScale;
    if (Font.Italic && !Text.empty()) {
        // The slant reaches past the last advance; 0.3 of an average character covers it. Over lines
        // the longest line's characters share the width.
        std::size_t Length = Text.size();
        if (HasLineBreak(Text)) {
            Length = 1;
            for (const std::u16string_view Line : SplitLines(Text))
                Length = std::max(Length, Line.size());
        }
        Size.cx += int(DivRoundEven(std::int64_t(Size.cx) * 3, std::int64_t(Length) * 10));
    }
    if (Angle != 0) return RotatedExtent(Size, Angle, Origin);
    return Size;
}

TSize TAAMask::RotatedExtent(TSize Size, double Angle, TPoint& Origin) {
    const double S = std::sin(-Angle), C = std::cos(-Angle);
    const double Hw = Size.cx / 2.0, Hh = Size.cy / 2.0;
    const double A = Hw * C, B = Hh * C, Cc = Hw * S, D = Hh * S;
    const TPoint P[4] = {
        {RoundEven(-A + D), RoundEven(-Cc - B)}, // the text cell's top-left corner
        {RoundEven(A + D), RoundEven(Cc - B)},
        {RoundEven(-A - D), RoundEven(-Cc + B)},
        {RoundEven(A - D), RoundEven(Cc + B)},
    };
    int MinX = P[0].x, MaxX = P[0].x, MinY = P[0].y, MaxY = P[0].y;
    for (const TPoint& Q : P) {
        MinX = std::min(MinX, Q.x), MaxX = std::max(MaxX, Q.x);
        MinY = std::min(MinY, Q.y), MaxY = std::max(MaxY, Q.y);
    }
    const TSize Result{MaxX - MinX, MaxY - MinY};
    Origin = {Result.cx / 2 + P[0].x, Result.cy / 2 + P[0].y};
    return Result;
}

// ---- drawing ----

void TAAMask::DrawMask(std::u16string_view Text) {
    DrawMaskAt(Text, TextExtent(Text), {0, 0});
}

void TAAMask::ReduceRow(TAAQuality Quality, const std::uint8_t* Raster, int RasterStride, int Width,
                        std::uint8_t* Dst) {
    const std::uint8_t* R0 = Raster;
    switch (Quality) {
    case aqHigh: {
        const std::uint8_t *R1 = R0 + RasterStride, *R2 = R1 + RasterStride, *R3 = R2 + RasterStride;
        for (int x = 0; x < Width; ++x) {
            const int j = 4 * x;
            unsigned Sum = 0;
            for (int k = 0; k < 4; ++k)
                Sum += unsigned(R0[j + k]) + R1[j + k] + R2[j + k] + R3[j + k];
            Dst[x] = std::uint8_t(Sum >> 4);
        }
        break;
    }
    case aqNormal: {
        const std::uint8_t *R1 = R0 + RasterStride, *R2 = R1 + RasterStride;
        for (int x = 0; x < Width; ++x) {
            const int j = 3 * x;
            // The top-right and bottom-left samples count half, so the weights add up to 8.
            const unsigned Sum = unsigned(R0[j]) + R0[j + 1] + (R0[j + 2] >> 1) + R1[j] + R1[j + 1] +
                                 R1[j + 2] + (R2[j] >> 1) + R2[j + 1] + R2[j + 2];
            Dst[x] = std::uint8_t(Sum >> 3);
        }
        break;
    }
    case aqLow: {
        const std::uint8_t* R1 = R0 + RasterStride;
        for (int x = 0; x < Width; ++x) {
            const int j = 2 * x;
            Dst[x] = std::uint8_t((unsigned(R0[j]) + R0[j + 1] + R1[j] + R1[j + 1]) >> 2);
        }
        break;
    }
    default: // aqNone, and a raw value outside the four: factor 1, the raster itself
        std::memcpy(Dst, R0, std::size_t(Width));
        break;
    }
}

void TAAMask::DrawMaskAt(std::u16string_view Text, TSize Size, TPoint Origin) {
    if (!FOwner || !FOwner->Canvas()) return;
    const int S = FScale;
    const int W = std::max(Size.cx, 0), H = std::max(Size.cy, 0);
    CheckImageSize(W, H, 1);

    const TFont Font = ScaledFont(FOwner->Canvas()->Font, S);
    TPoint Start{Origin.x * S, Origin.y * S};
    if (Font.Escapement != 0) {
        TPoint Turned{0, 0};
        TextExtentAndOrigin(Text, Turned);
        Start.x += Turned.x * S;
        Start.y += Turned.y * S;
    }

    FWidth = W;
    FHeight = H;
    FStride = Stride4(W);
    FRasterStride = Stride4(W * S);
    FData.assign(std::size_t(FStride) * std::size_t(H), 0);
    if (W == 0 || H == 0 || Text.empty()) return;

    const std::unique_ptr<TPreparedRun> Run =
        TTextRasterizer::Instance().Prepare(Font, Text, Start, FOwner->TextLayout().Scaled(S));
    const TRect Ink = Run->Bounds();
    const int RasterW = W * S, RasterH = H * S;

    int BandRows = FBandRows > 0 ? FBandRows : int(BandBytes / std::size_t(FRasterStride));
    BandRows = std::clamp((BandRows + S - 1) / S * S, S, (RasterH + S - 1) / S * S);
    TBitmap8 Band;
    Band.SetBandSize(RasterW, BandRows);
    for (int Top = 0; Top < RasterH; Top += BandRows) {
        const int Rows = std::min(BandRows, RasterH - Top);
        if (Ink.Bottom <= Top || Ink.Top >= Top + Rows || Ink.Right <= 0 || Ink.Left >= RasterW)
            continue; // no ink here: the mask rows stay 0
        Band.Fill(0);
        Run->RenderBand(Band, Top);
        for (int r = 0; r < Rows; r += S)
            ReduceRow(FQuality, Band.ScanLine(r), Band.Stride(), W,
                      FData.data() + std::size_t((Top + r) / S) * FStride);
    }
}

std::uint64_t TAAMask::BandBytesFor(TSize Size) const {
    const std::int64_t S = FScale;
    const std::int64_t RasterW = std::int64_t(std::max(Size.cx, 0)) * S;
    const std::int64_t RasterH = std::int64_t(std::max(Size.cy, 0)) * S;
    if (RasterW == 0 || RasterH == 0) return 0;
    const std::int64_t Stride = (RasterW + 3) & ~std::int64_t(3);
    std::int64_t Rows = FBandRows > 0 ? FBandRows : std::int64_t(BandBytes) / Stride;
    Rows = std::clamp((Rows + S - 1) / S * S, S, (RasterH + S - 1) / S * S);
    return std::uint64_t(Stride) * std::uint64_t(Rows);
}

// ---- mask effects ----

void TAAMask::OutlineMask() {
    if (FWidth < 3 || FHeight < 3) return;
    const int W = FWidth;
    // Three rows of the original are enough: row y reads y - 1, y and y + 1.
    std::vector<std::uint8_t> Up(FData.begin(), FData.begin() + FStride);
    std::vector<std::uint8_t> Mid(FStride), Down(FStride);
    std::memcpy(Mid.data(), ScanLine(1), std::size_t(FStride));
    for (int y = 1; y < FHeight - 1; ++y) {
        std::memcpy(Down.data(), ScanLine(y + 1), std::size_t(FStride));
        std::uint8_t* __restrict Out = ScanLine(y);
        const std::uint8_t* __restrict U = Up.data();
        const std::uint8_t* __restrict M = Mid.data();
        const std::uint8_t* __restrict D = Down.data();
        for (int x = 1; x < W - 1; ++x) {
            // Four differences of at most 255 each: the quarter of their sum fits a byte.
            const int V = std::abs(D[x] - U[x]) + std::abs(M[x + 1] - M[x - 1]) +
                          std::abs(D[x - 1] - U[x + 1]) + std::abs(D[x + 1] - U[x - 1]);
            Out[x] = std::uint8_t(V >> 2);
        }
        std::swap(Up, Mid);
        std::swap(Mid, Down);
    }
}

void TAAMask::BlurMask(std::uint8_t Amount) {
    // Beyond 100 the factor would pass 255 and carry pixels past the average, wrapping round as a
    // byte; such amounts act as 100, as alphas beyond 100 do in the blender.
    const int A = int(DivRoundEven(std::int64_t(std::min<int>(Amount, 100)) * 255, 100));
    if (A == 0 || FWidth == 0 || FHeight == 0) return;
    const int W = FWidth, H = FHeight;
    auto ClampY = [H](int y) { return std::clamp(y, 0, H - 1); };
    // Original rows y-3 .. y are overwritten by the time they are read again; keep them in a ring.
    std::vector<std::uint8_t> Ring(std::size_t(FStride) * 4);
    auto Original = [&](int Row, int Current) -> const std::uint8_t* {
        return Row <= Current ? Ring.data() + std::size_t(Row % 4) * FStride : ScanLine(Row);
    };
    std::vector<int> Col(static_cast<std::size_t>(W), 0);
    // Columns sums of rows -2..2 for row 0 (clamped), read before anything is written.
    for (int dy = -2; dy <= 2; ++dy) {
        const std::uint8_t* R = ScanLine(ClampY(dy));
        for (int x = 0; x < W; ++x)
            Col[x] += R[x];
    }
    std::vector<std::uint8_t> Out(static_cast<std::size_t>(W));
    for (int y = 0; y < H; ++y) {
        if (y > 0) {
            const std::uint8_t* Add = Original(ClampY(y + 2), y - 1);
            const std::uint8_t* Sub = Original(ClampY(y - 3), y - 1);
            for (int x = 0; x < W; ++x)
                Col[x] += int(Add[x]) - int(Sub[x]);
        }
        std::uint8_t* Row = ScanLine(y);
        std::memcpy(Ring.data() + std::size_t(y % 4) * FStride, Row, std::size_t(FStride));
        int Sum = 0;
        for (int dx = -2; dx <= 2; ++dx)
            Sum += Col[std::clamp(dx, 0, W - 1)];
        auto Emit = [&](int x) {
            const int Avg = (Sum + 12) / 25; // sum / 25 never ends in exactly one half
            const int V = Row[x];
            Out[x] = std::uint8_t(A == 255 ? Avg : V + (((Avg - V) * A) >> 8));
        };
        // Clamped reads only near the two ends; the middle slides without them.
        const int Lo = std::min(3, W), Hi = std::max(Lo, W - 2);
        Emit(0);
        for (int x = 1; x < Lo; ++x) {
            Sum += Col[std::min(x + 2, W - 1)] - Col[0];
            Emit(x);
        }
        for (int x = Lo; x < Hi; ++x) {
            Sum += Col[x + 2] - Col[x - 3];
            Emit(x);
        }
        for (int x = Hi; x < W; ++x) {
            Sum += Col[std::min(x + 2, W - 1)] - Col[std::max(x - 3, 0)];
            Emit(x);
        }
        std::memcpy(Row, Out.data(), std::size_t(W));
    }
}

void TAAMask::OutlineMask(int Distance) {
    if (Distance <= 1) {
        OutlineMask();
        return;
    }
    const int D = Distance, W = FWidth;
    if (W < 2 * D + 1 || FHeight < 2 * D + 1) return;
    const TPixelBytes Original = FData;
    for (int y = D; y < FHeight - D; ++y) {
        const std::uint8_t* U = Original.data() + std::size_t(y - D) * FStride;
        const std::uint8_t* M = Original.data() + std::size_t(y) * FStride;
        const std::uint8_t* Dn = Original.data() + std::size_t(y + D) * FStride;
        std::uint8_t* Out = ScanLine(y);
        for (int x = D; x < W - D; ++x) {
            const int V = std::abs(Dn[x] - U[x]) + std::abs(M[x + D] - M[x - D]) + std::abs(Dn[x - D] - U[x + D]) +
                          std::abs(Dn[x + D] - U[x - D]);
            Out[x] = std::uint8_t(V >> 2);
        }
    }
}

void TAAMask::BlurMask(std::uint8_t Amount, int Radius) {
    if (Radius == 2) {
        BlurMask(Amount);
        return;
    }
    const int A = int(DivRoundEven(std::int64_t(std::min<int>(Amount, 100)) * 255, 100));
    if (A == 0 || FWidth == 0 || FHeight == 0 || Radius < 1) return;
    const int W = FWidth, H = FHeight, R = Radius;
    // Row sums of the (2R + 1)-wide window, edge pixels repeated, then running column sums of them.
    std::vector<std::uint32_t> Rows(std::size_t(W) * H);
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* Src = ScanLine(y);
        std::uint32_t* Dst = Rows.data() + std::size_t(y) * W;
        std::uint32_t Sum = 0;
        for (int dx = -R; dx <= R; ++dx) Sum += Src[std::clamp(dx, 0, W - 1)];
        for (int x = 0; x < W; ++x) {
            Dst[x] = Sum;
            Sum += Src[std::min(x + R + 1, W - 1)];
            Sum -= Src[std::max(x - R, 0)];
        }
    }
    const std::uint64_t N = std::uint64_t(2 * R + 1) * std::uint64_t(2 * R + 1);
    std::vector<std::uint64_t> Col(std::size_t(W), 0);
    for (int dy = -R; dy <= R; ++dy) {
        const std::uint32_t* Src = Rows.data() + std::size_t(std::clamp(dy, 0, H - 1)) * W;
        for (int x = 0; x < W; ++x) Col[x] += Src[x];
    }
    for (int y = 0; y < H; ++y) {
        std::uint8_t* Row = ScanLine(y);
        for (int x = 0; x < W; ++x) {
            const int Avg = int((Col[x] + N / 2) / N);
            const int V = Row[x];
            Row[x] = std::uint8_t(A == 255 ? Avg : V + (((Avg - V) * A) >> 8));
        }
        const std::uint32_t* Add = Rows.data() + std::size_t(std::min(y + R + 1, H - 1)) * W;
        const std::uint32_t* Sub = Rows.data() + std::size_t(std::max(y - R, 0)) * W;
        for (int x = 0; x < W; ++x) Col[x] += std::uint64_t(Add[x]) - Sub[x];
    }
}

void TAAMask::SprayMask(std::uint8_t Amount) {
    TAARandomBatch Random;
    const std::uint64_t RFrom = TAARandomBatch::NonZeroFrom(Amount + 1);
    std::uint8_t* Data = FData.data();
    for (int y = 0; y < FHeight; ++y) {
        std::uint8_t* Row = Data + std::size_t(y) * FStride;
        for (int x = 0; x < FWidth; ++x) {
            // A pixel draws R and, unless R is 0, two offsets in 0..2R-1. Whether R is 0 is random,
            // so a branch on it mispredicts often; all three are peeked and the count chosen after.
            Random.Reserve(3);
            const int R = Random.Peek(0, Amount + 1);
            const int Sx = std::clamp(x + R - Random.Peek(1, 2 * R), 0, FWidth - 1);
            const int Sy = std::clamp(y + R - Random.Peek(2, 2 * R), 0, FHeight - 1);
            Random.Skip(Random.PeekNonZero(0, RFrom) ? 3 : 1);
            Row[x] = Data[std::size_t(Sy) * FStride + std::size_t(Sx)];
        }
    }
}

void TAAMask::MirrorHorz() {
    for (int y = 0; y < FHeight; ++y) {
        std::uint8_t* Row = ScanLine(y);
        std::reverse(Row, Row + FWidth);
    }
}

void TAAMask::MirrorVert() {
    for (int i = 0; i < FHeight / 2; ++i)
        std::swap_ranges(ScanLine(i), ScanLine(i) + FStride, ScanLine(FHeight - 1 - i));
}

void TAAMask::Assign(const TPersistent& Source) {
    if (const auto* S = dynamic_cast<const TAAMask*>(&Source)) {
        if (S == this) return;
        FWidth = S->FWidth;
        FHeight = S->FHeight;
        SetQuality(S->FQuality);
        FStride = S->FStride;
        FRasterStride = S->FRasterStride;
        FData = S->FData;
        FData.resize(std::size_t(FStride) * std::size_t(FHeight));
        return;
    }
    TPersistent::Assign(Source);
}
