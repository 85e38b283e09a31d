// Canvas operations and the picture helpers. Graphics carry straight alpha; drawing composes them
// over the opaque 24-bit target. Stretching is bilinear on premultiplied samples, so transparent
// pixels never bleed their (meaningless) colour into the edges.
#include "platform/Canvas.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
// Draws rectangles, bitmaps and graphics with alpha onto a 24-bit target, at their own size or
// stretched. The TCanvas methods do nothing without a target. Those that draw a graphic first cut
// the destination with ClipTo and then walk only the visible part, while plain bitmap copies and
// fills leave the clipping to TBitmap24. TileDraw repeats Draw across a rectangle, and
// DrawStretched passes a graphic to StretchDraw, flattening icons onto a backdrop first.
struct TClip {
    int X0, Y0, X1, Y1; // target rectangle, clipped, half-open
    bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
};

// Takes 64-bit edges so that a position plus a size cannot overflow before it is clamped. A
// rectangle wholly outside collapses to an empty one: on a target 100 wide, edges 120 and 150 both
// become 100.
TClip ClipTo(const TBitmap24& Target, long long L, long long T, long long R, long long B) {
    return {
        int(std::clamp<long long>(L, 0, Target.Width())), int(std::clamp<long long>(T, 0, Target.Height())),
        int(std::clamp<long long>(R, 0, Target.Width())), int(std::clamp<long long>(B, 0, Target.Height()))};
}

// Adding 127 rounds to the nearest value: Src 200 over Dst 100 with A 128 is (25600 + 12700 + 127)
// / 255 = 150. A = 255 gives exactly Src and A = 0 exactly Dst.
inline std::uint8_t Over(int Src, int Dst, int A) {
    return std::uint8_t((Src * A + Dst * (255 - A) + 127) / 255);
}
} // namespace

void TCanvas::FillRect(const TRect& R) {
    if (!FTarget || Brush.Style != TBrushStyle::bsSolid) return;
    FTarget->FillRect(R, ColorToRGB(Brush.Color));
}

// Fills Dst from the canvas area whose top-left corner is (X, Y). Pixels of Dst that fall outside
// the canvas keep their old content.
void TCanvas::CopyTo(int X, int Y, TBitmap24& Dst) const {
    if (!FTarget) return;
    Dst.CopyFrom(*FTarget, X, Y, 0, 0, Dst.Width(), Dst.Height());
}

void TCanvas::Draw(int X, int Y, const TBitmap24& Src) {
    if (!FTarget) return;
    FTarget->CopyFrom(Src, 0, 0, X, Y, Src.Width(), Src.Height());
}

void TCanvas::Draw(int X, int Y, const TGraphic& Graphic) {
    if (!FTarget || Graphic.Empty()) return;
    const TClip C = ClipTo(*FTarget, X, Y, (long long)X + Graphic.Width(), (long long)Y + Graphic.Height());
    if (C.Empty()) return;
    for (int y = C.Y0; y < C.Y1; ++y) {
        // When the left or top part is clipped, the source starts further in: X = -3 gives C.X0 =
        // 0 and skips 3 source pixels.
        const std::uint8_t* S = Graphic.Image.ScanLine(y - Y) + 4 * (C.X0 - X);
        std::uint8_t* D = FTarget->ScanLine(y) + 3 * C.X0;
        for (int x = C.X0; x < C.X1; ++x, S += 4, D += 3) {
            // Without HasAlpha the fourth byte is ignored and each pixel counts as opaque.
            const int A = Graphic.HasAlpha ? S[3] : 255;
            if (A == 255) {
                D[0] = S[0], D[1] = S[1], D[2] = S[2];
            } else if (A != 0) {
                D[0] = Over(S[0], D[0], A), D[1] = Over(S[1], D[1], A), D[2] = Over(S[2], D[2], A);
            }
        }
    }
}

void TCanvas::StretchDraw(const TRect& R, const TGraphic& Graphic) {
    if (!FTarget || Graphic.Empty() || R.Width() <= 0 || R.Height() <= 0) return;
    const TClip C = ClipTo(*FTarget, R.Left, R.Top, R.Right, R.Bottom);
    if (C.Empty()) return;
    const int SW = Graphic.Width(), SH = Graphic.Height();
    // The scale comes from the full rectangle, not from the clipped one, so a partly hidden
    // picture is cut and not squeezed.
    const long long DW = R.Width(), DH = R.Height();
    // Source position of a target pixel centre, in 1/65536 of a source pixel, minus half a pixel so
    // that sample centres line up.
    auto SourcePos = [](long long D, long long DLen, int SLen) {
        // Stretching 2 source pixels to 4: target pixel 1 gives 3 * 2 * 65536 / 8 - 32768 = 16384,
        // a quarter of the way from sample 0 to sample 1. Pixel 0 gives -16384, which the callers
        // clamp to 0.
        return ((2 * D + 1) * SLen * 65536LL) / (2 * DLen) - 32768;
    };
    // The two source columns and the blend fraction are the same for each row, so they are worked
    // out once here.
    std::vector<int> X0(C.X1 - C.X0), X1(C.X1 - C.X0), FX(C.X1 - C.X0);
    for (int x = C.X0; x < C.X1; ++x) {
        const long long P = std::clamp<long long>(SourcePos(x - R.Left, DW, SW), 0, (SW - 1) * 65536LL);
        X0[x - C.X0] = int(P >> 16);
        // At the right edge the second sample repeats the last column instead of reading past it;
        // Y1 does the same for the last row.
        X1[x - C.X0] = std::min(int(P >> 16) + 1, SW - 1);
        FX[x - C.X0] = int(P & 0xFFFF) >> 8; // 0..255
    }
    std::vector<std::uint32_t> Row(std::size_t(C.X1 - C.X0) * 4);
    for (int y = C.Y0; y < C.Y1; ++y) {
        const long long P = std::clamp<long long>(SourcePos(y - R.Top, DH, SH), 0, (SH - 1) * 65536LL);
        const int Y0 = int(P >> 16), Y1 = std::min(Y0 + 1, SH - 1), FY = int(P & 0xFFFF) >> 8;
        const std::uint8_t* S0 = Graphic.Image.ScanLine(Y0);
        const std::uint8_t* S1 = Graphic.Image.ScanLine(Y1);
        std::uint8_t* D = FTarget->ScanLine(y) + 3 * C.X0;
        for (int i = 0; i < C.X1 - C.X0; ++i, D += 3) {
            const std::uint8_t* Q[4] = {S0 + 4 * X0[i], S0 + 4 * X1[i], S1 + 4 * X0[i], S1 + 4 * X1[i]};
            // The four weights add up to 256 * 256 = 65536, the scale that the sums below rely on.
            const int Wt[4] = {(256 - FX[i]) * (256 - FY), FX[i] * (256 - FY), (256 - FX[i]) * FY,
                               FX[i] * FY};
            // Premultiplied accumulation: sums scaled by 65536 (weights) and 255 (alpha).
            std::uint64_t Acc[3] = {0, 0, 0}, AccA = 0;
            for (int k = 0; k < 4; ++k) {
                const std::uint32_t A = Graphic.HasAlpha ? Q[k][3] : 255;
                AccA += std::uint64_t(Wt[k]) * A;
                for (int c = 0; c < 3; ++c)
                    Acc[c] += std::uint64_t(Wt[k]) * A * Q[k][c];
            }
            // All contributing samples are transparent: the target pixel stays as it is, and the
            // division by AccA below is avoided.
            if (AccA == 0) continue;
            const int A = int((AccA + 32768) >> 16); // 0..255
            for (int c = 0; c < 3; ++c) {
                // Dividing by the summed alpha keeps the colour true. An opaque sample of 200 and
                // a transparent one of 0, at equal weight, give colour 200 with A = 128, where a
                // plain average would give colour 100.
                const int Src = int((Acc[c] + AccA / 2) / AccA); // un-premultiplied colour
                D[c] = A >= 255 ? std::uint8_t(Src) : Over(Src, D[c], A);
            }
        }
    }
}

void TileDraw(TCanvas& Canvas, const TRect& R, const TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty() || !Canvas.Target()) return;
    const int GW = Graphic->Width(), GH = Graphic->Height();
    // The extra tile covers the remainder: a height of 100 with tiles of 30 gives 4 rows, reaching
    // 120. Tiles are cut at the canvas edge, not at the edge of R.
    const int Rows = R.Height() / GH + 1, Cols = R.Width() / GW + 1;
    for (int i = 0; i < Rows; ++i) {
        const long long Y = (long long)R.Top + (long long)GH * i;
        if (Y >= Canvas.Height()) break;
        // Tiles wholly above or left of the canvas are skipped, while the first one past its far
        // edge ends the loop. What remains lies near the canvas, so the casts to int below lose
        // nothing.
        if (Y + GH <= 0) continue;
        for (int j = 0; j < Cols; ++j) {
            const long long X = (long long)R.Left + (long long)GW * j;
            if (X >= Canvas.Width()) break;
            if (X + GW <= 0) continue;
            Canvas.Draw(int(X), int(Y), *Graphic);
        }
    }
}

void DrawStretched(TCanvas& Canvas, const TRect& R, const TGraphic* Graphic, TColor Backdrop) {
    if (!Graphic || Graphic->Empty()) return;
    if (Graphic->Kind != TGraphicKind::gkIcon) {
        Canvas.StretchDraw(R, *Graphic);
        return;
    }
    // An icon is first composed over the backdrop at its own size, and that opaque picture stretched.
    TBitmap24 Flat(Graphic->Width(), Graphic->Height());
    Flat.Fill(ColorToRGB(Backdrop));
    TCanvas FlatCanvas(&Flat);
    FlatCanvas.Draw(0, 0, *Graphic);
    // StretchDraw takes only a TGraphic, so the flattened 24-bit rows are widened to 4 bytes a
    // pixel. With alpha 255 throughout, the result is opaque whatever HasAlpha holds.
    TGraphic Opaque;
    Opaque.Image = TImage32(Flat.Width(), Flat.Height());
    for (int y = 0; y < Flat.Height(); ++y) {
        const std::uint8_t* S = Flat.ScanLine(y);
        std::uint8_t* D = Opaque.Image.ScanLine(y);
        for (int x = 0; x < Flat.Width(); ++x) {
            D[4 * x] = S[3 * x], D[4 * x + 1] = S[3 * x + 1], D[4 * x + 2] = S[3 * x + 2], D[4 * x + 3] = 255;
        }
    }
    Canvas.StretchDraw(R, Opaque);
}
