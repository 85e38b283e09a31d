// The layer styles' masks.
//
// Distance: the exact Euclidean distance transform of Felzenszwalb and Huttenlocher ("Distance
// Transforms of Sampled Functions", 2012), run on the pixels whose coverage is at least one half.
// A first pass finds, for every pixel, the nearest ink pixel of its column (two sweeps of whole
// rows); a second pass takes, row by row, the lower envelope of the parabolas (x - q)^2 + f(q)
// with f the squared column distances, which gives the nearest ink pixel of the whole mask. The
// distance from centre to centre is then moved to the ink's edge by the coverage of the two pixels
// involved: an ink pixel of coverage a has its edge (a - 1/2) beyond its centre, and a space pixel
// with some coverage a is itself only (1/2 - a) from the edge. For a straight edge whose pixels are
// at least half covered this is exact, and it stays within half a pixel for any other, so a ring
// drawn from it keeps its width in every direction and gets a one-pixel anti-aliased rim.
//
// The inner shadow blurs with three box passes (a close match to a Gaussian) whose running sums
// make the cost independent of the blur; the bevel's slopes are the Sobel gradient of a height
// that rises from the edge over the bevel's size.
#include "render/AAFont/AALayerStyles.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr int NoInk = std::numeric_limits<int>::min();

std::uint8_t ToByte(double V) {
    return std::uint8_t(std::clamp(int(std::lround(V)), 0, 255));
}

// The distance field of Ink (W x H bytes, rows Stride apart) into Out at OutStride, for the
// rectangle (X0, Y0, X0 + OutW, Y0 + OutH) of Ink.
void DistanceOf(const std::uint8_t* Ink, int W, int H, int Stride, int X0, int Y0, int OutW, int OutH,
                float* Out) {
    // Nearest ink row of every pixel's column, found with whole rows at a time.
    std::vector<int> Near(std::size_t(W) * H);
    std::vector<int> Edge(static_cast<std::size_t>(W), NoInk);
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* Row = Ink + std::size_t(y) * Stride;
        int* N = Near.data() + std::size_t(y) * W;
        for (int x = 0; x < W; ++x) {
            if (Row[x] >= 128) Edge[x] = y;
            N[x] = Edge[x];
        }
    }
    std::fill(Edge.begin(), Edge.end(), NoInk);
    for (int y = H - 1; y >= 0; --y) {
        const std::uint8_t* Row = Ink + std::size_t(y) * Stride;
        int* N = Near.data() + std::size_t(y) * W;
        for (int x = 0; x < W; ++x) {
            if (Row[x] >= 128) Edge[x] = y;
            if (Edge[x] != NoInk && (N[x] == NoInk || Edge[x] - y < y - N[x])) N[x] = Edge[x];
        }
    }

    std::vector<double> F(static_cast<std::size_t>(W)), Z(static_cast<std::size_t>(W) + 1);
    std::vector<int> V(static_cast<std::size_t>(W));
    for (int y = Y0; y < Y0 + OutH; ++y) {
        const int* N = Near.data() + std::size_t(y) * W;
        const std::uint8_t* Row = Ink + std::size_t(y) * Stride;
        float* O = Out + std::size_t(y - Y0) * OutW;
        // Lower envelope of the parabolas of the columns that have ink.
        int K = -1;
        for (int q = 0; q < W; ++q) {
            if (N[q] == NoInk) continue;
            const double Dy = double(y - N[q]);
            F[q] = Dy * Dy;
            while (K >= 0) {
                const int P = V[K];
                const double S = ((F[q] + double(q) * q) - (F[P] + double(P) * P)) / (2.0 * (q - P));
                if (S > Z[K]) {
                    V[++K] = q;
                    Z[K] = S;
                    break;
                }
                --K;
            }
            if (K < 0) {
                K = 0;
                V[0] = q;
                Z[0] = -DBL_MAX;
            }
            Z[K + 1] = DBL_MAX;
        }
        if (K < 0) {
            std::fill(O, O + OutW, FLT_MAX);
            continue;
        }
        int J = 0;
        for (int x = X0; x < X0 + OutW; ++x) {
            while (Z[J + 1] < x)
                ++J;
            const int q = V[J];
            const int Sy = N[q];
            const int A = Row[x];
            if (A >= 128) {
                O[x - X0] = float(0.5 - A / 255.0);
                continue;
            }
            const double Dx = double(x - q), Dy = double(y - Sy);
            double D = std::sqrt(Dx * Dx + Dy * Dy) - (Ink[std::size_t(Sy) * Stride + q] / 255.0 - 0.5);
            if (A > 0) D = std::min(D, 0.5 - A / 255.0);
            O[x - X0] = float(D);
        }
    }
}
} // namespace

void EdgeDistance(const TAAMask& Mask, bool Invert, std::vector<float>& Out) {
    const int W = Mask.Width(), H = Mask.Height();
    Out.assign(std::size_t(W) * H, FLT_MAX);
    if (W == 0 || H == 0) return;
    if (!Invert) {
        DistanceOf(Mask.ScanLine(0), W, H, Mask.Stride(), 0, 0, W, H, Out.data());
        return;
    }
    // The space as ink, with a frame of space around the rectangle: a glyph that touches the
    // mask's side has its edge there.
    const int PW = W + 2, PH = H + 2;
    std::vector<std::uint8_t> Space(std::size_t(PW) * PH, 255);
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* Src = Mask.ScanLine(y);
        std::uint8_t* Dst = Space.data() + std::size_t(y + 1) * PW + 1;
        for (int x = 0; x < W; ++x)
            Dst[x] = std::uint8_t(255 - Src[x]);
    }
    DistanceOf(Space.data(), PW, PH, PW, 1, 1, W, H, Out.data());
}

void PaddedMask(const TAAMask& Mask, int Pad, TAAMask& Out) {
    Out.SetQuality(Mask.Quality());
    Out.SetSize(Mask.Width() + 2 * Pad, Mask.Height() + 2 * Pad);
    for (int y = 0; y < Mask.Height(); ++y)
        std::memcpy(Out.ScanLine(y + Pad) + Pad, Mask.ScanLine(y), std::size_t(Mask.Width()));
}

void WidenedCoverage(const std::vector<float>& Distance, int Width, int Height, double Reach, TAAMask& Out) {
    Out.SetSize(Width, Height);
    const float Far = float(Reach + 0.5), Near = float(Reach - 0.5);
    for (int y = 0; y < Height; ++y) {
        const float* D = Distance.data() + std::size_t(y) * Width;
        std::uint8_t* O = Out.ScanLine(y);
        for (int x = 0; x < Width; ++x) {
            const float V = D[x];
            O[x] = V <= Near ? 255 : V >= Far ? 0 : ToByte((Far - V) * 255.0);
        }
    }
}

void GlowCoverage(const std::vector<float>& Distance, int Width, int Height, double Start, double Size,
                  TAAMask& Out) {
    Out.SetSize(Width, Height);
    const double Scale = Size > 0 ? 1.0 / Size : 0;
    for (int y = 0; y < Height; ++y) {
        const float* D = Distance.data() + std::size_t(y) * Width;
        std::uint8_t* O = Out.ScanLine(y);
        for (int x = 0; x < Width; ++x) {
            const double T = (D[x] - Start) * Scale;
            O[x] = T <= 0 ? 255 : T >= 1 ? 0 : ToByte(255.0 * (1 - T) * (1 - T));
        }
    }
}

namespace {
// One box pass of radius R along the rows and then the columns of Buf (W x H), the space beyond
// the rectangle taken as Outside; averages rounded to nearest.
void BoxPass(std::vector<std::uint8_t>& Buf, int W, int H, int R, int Outside) {
    if (R <= 0) return;
    const int N = 2 * R + 1;
    std::vector<std::uint8_t> Tmp(Buf.size());
    std::vector<int> Row(std::size_t(W) + 2 * R);
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* Src = Buf.data() + std::size_t(y) * W;
        std::fill(Row.begin(), Row.end(), Outside);
        std::copy(Src, Src + W, Row.begin() + R);
        int Sum = 0;
        for (int k = 0; k < N - 1; ++k)
            Sum += Row[k];
        std::uint8_t* Dst = Tmp.data() + std::size_t(y) * W;
        for (int x = 0; x < W; ++x) {
            Sum += Row[std::size_t(x) + N - 1];
            Dst[x] = std::uint8_t((Sum + N / 2) / N);
            Sum -= Row[x];
        }
    }
    std::vector<int> Col(static_cast<std::size_t>(W), Outside * R);
    for (int y = 0; y < std::min(R, H); ++y)
        for (int x = 0; x < W; ++x)
            Col[x] += Tmp[std::size_t(y) * W + x];
    for (int y = H; y < R; ++y)
        for (int x = 0; x < W; ++x)
            Col[x] += Outside;
    for (int y = 0; y < H; ++y) {
        const int Add = y + R, Sub = y - R;
        const std::uint8_t* A = Add < H ? Tmp.data() + std::size_t(Add) * W : nullptr;
        std::uint8_t* Dst = Buf.data() + std::size_t(y) * W;
        for (int x = 0; x < W; ++x) {
            Col[x] += A ? A[x] : Outside;
            Dst[x] = std::uint8_t((Col[x] + N / 2) / N);
        }
        const std::uint8_t* S = Sub >= 0 ? Tmp.data() + std::size_t(Sub) * W : nullptr;
        for (int x = 0; x < W; ++x)
            Col[x] -= S ? S[x] : Outside;
    }
}
} // namespace

void InnerShadowCoverage(const TAAMask& Mask, int Dx, int Dy, int Blur, TAAMask& Out) {
    const int W = Mask.Width(), H = Mask.Height();
    Out.SetQuality(Mask.Quality());
    Out.SetSize(W, H);
    if (W == 0 || H == 0) return;
    // The space, moved: what lies up and to the left of the ink casts into it for a shadow that
    // falls down and to the right.
    std::vector<std::uint8_t> Space(std::size_t(W) * H, 255);
    for (int y = 0; y < H; ++y) {
        const int Sy = y - Dy;
        if (Sy < 0 || Sy >= H) continue;
        const std::uint8_t* Src = Mask.ScanLine(Sy);
        std::uint8_t* Dst = Space.data() + std::size_t(y) * W;
        for (int x = std::max(0, Dx); x < std::min(W, W + Dx); ++x)
            Dst[x] = std::uint8_t(255 - Src[x - Dx]);
    }
    const int B = std::max(Blur, 0);
    for (int Pass = 0; Pass < 3; ++Pass)
        BoxPass(Space, W, H, B / 3 + (Pass < B % 3 ? 1 : 0), 255); // the three radii add up to B
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* M = Mask.ScanLine(y);
        const std::uint8_t* S = Space.data() + std::size_t(y) * W;
        std::uint8_t* O = Out.ScanLine(y);
        for (int x = 0; x < W; ++x)
            O[x] = std::uint8_t((unsigned(S[x]) * M[x] + 127) / 255);
    }
}

void BevelCoverage(const TAAMask& Mask, int Size, int AngleDegrees, int Depth, TAAMask& Highlight,
                   TAAMask& Shadow) {
    const int W = Mask.Width(), H = Mask.Height();
    Highlight.SetQuality(Mask.Quality());
    Shadow.SetQuality(Mask.Quality());
    Highlight.SetSize(W, H);
    Shadow.SetSize(W, H);
    if (W == 0 || H == 0) return;
    const double S = std::max(Size, 1);
    std::vector<float> Height;
    EdgeDistance(Mask, true, Height);
    // A rounded rise: steepest at the edge, flat from Size inwards.
    for (float& V : Height) {
        const double T = std::clamp(double(V), 0.0, S) / S;
        V = float(S * (1 - (1 - T) * (1 - T)));
    }
    const double A = AngleDegrees * M_PI / 180.0;
    const double Lx = std::cos(A), Ly = -std::sin(A); // towards the light; rows run downwards
    const double Strength = std::clamp(Depth, 0, 100) / 100.0;
    const auto At = [&](int x, int y) {
        return double(Height[std::size_t(std::clamp(y, 0, H - 1)) * W + std::clamp(x, 0, W - 1)]);
    };
    for (int y = 0; y < H; ++y) {
        const std::uint8_t* M = Mask.ScanLine(y);
        std::uint8_t* Hi = Highlight.ScanLine(y);
        std::uint8_t* Lo = Shadow.ScanLine(y);
        for (int x = 0; x < W; ++x) {
            if (M[x] == 0) continue;
            const double Gx = (At(x + 1, y - 1) + 2 * At(x + 1, y) + At(x + 1, y + 1) - At(x - 1, y - 1) -
                               2 * At(x - 1, y) - At(x - 1, y + 1)) /
                              8;
            const double Gy = (At(x - 1, y + 1) + 2 * At(x, y + 1) + At(x + 1, y + 1) - At(x - 1, y - 1) -
                               2 * At(x, y - 1) - At(x + 1, y - 1)) /
                              8;
            // The height rises inwards, so a slope faces the light when its rise points away from it.
            const double Lit = std::clamp(-(Gx * Lx + Gy * Ly), -1.0, 1.0) * Strength * M[x];
            if (Lit > 0)
                Hi[x] = ToByte(Lit);
            else
                Lo[x] = ToByte(-Lit);
        }
    }
}
