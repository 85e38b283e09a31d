// Outline records from FreeType's unscaled outline: each contour starts at its first on-curve point
// (or, for a contour of control points only, at the midpoint of its last and first points), straight
// runs become one line record, each run of quadratic control points with the on-curve point that
// ends it one spline record, and cubic pieces a cubic record. A line record never repeats the start
// point: a walker closes the contour itself; a curve that ends on the start point keeps it.
#include "platform/GlyphOutline.h"

#include "platform/TextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

TFixed ToFixed(double V) {
    const double Scaled = std::nearbyint(V * 65536.0);
    const double Lo = double(std::numeric_limits<std::int32_t>::min());
    const double Hi = double(std::numeric_limits<std::int32_t>::max());
    const auto Raw = std::uint32_t(std::int32_t(std::clamp(Scaled, Lo, Hi)));
    TFixed F;
    F.fract = std::uint16_t(Raw & 0xFFFF);
    F.value = std::int16_t(std::uint16_t(Raw >> 16));
    return F;
}

void PutU16(std::vector<std::uint8_t>& B, std::uint16_t V) {
    B.push_back(std::uint8_t(V));
    B.push_back(std::uint8_t(V >> 8));
}
void PutU32(std::vector<std::uint8_t>& B, std::uint32_t V) {
    PutU16(B, std::uint16_t(V));
    PutU16(B, std::uint16_t(V >> 16));
}
void PutPoint(std::vector<std::uint8_t>& B, const TPointFX& P) {
    PutU16(B, P.x.fract);
    PutU16(B, std::uint16_t(P.x.value));
    PutU16(B, P.y.fract);
    PutU16(B, std::uint16_t(P.y.value));
}
void SetU32(std::vector<std::uint8_t>& B, std::size_t At, std::uint32_t V) {
    for (int i = 0; i < 4; ++i)
        B[At + std::size_t(i)] = std::uint8_t(V >> (8 * i));
}

struct TRecordWriter {
    std::vector<std::uint8_t>& Buf;
    std::size_t RecordAt = 0;
    std::uint16_t RecordType = 0; // 0: no open record
    std::uint16_t Count = 0;

    void Close() {
        if (!RecordType) return;
        Buf[RecordAt + 2] = std::uint8_t(Count);
        Buf[RecordAt + 3] = std::uint8_t(Count >> 8);
        RecordType = 0;
    }
    // Opens a record of Type unless the open one is of that type and may take more points.
    void Begin(std::uint16_t Type, bool Merge) {
        if (RecordType == Type && Merge && Count < 0xFFF0) return;
        Close();
        RecordAt = Buf.size();
        PutU16(Buf, Type);
        PutU16(Buf, 0);
        RecordType = Type;
        Count = 0;
    }
    void Add(const TPointFX& P) {
        PutPoint(Buf, P);
        ++Count;
    }
};

} // namespace

std::vector<std::uint8_t> GetGlyphOutlineNative(const TFont& Font, char32_t Code, const TMat2& Mat) {
    TTextRasterizer::TRawOutline Raw;
    std::vector<std::uint8_t> Buf;
    if (!TTextRasterizer::Instance().RawOutline(Font, Code, Raw) || Raw.X.empty()) return Buf;

    const double M11 = DoubleFromFixed(Mat.eM11), M12 = DoubleFromFixed(Mat.eM12);
    const double M21 = DoubleFromFixed(Mat.eM21), M22 = DoubleFromFixed(Mat.eM22);
    struct TPt {
        double X, Y;
    };
    auto Transformed = [&](std::size_t i) {
        double U = Raw.X[i], V = Raw.Y[i];
        if (Raw.Oblique) U += V * TTextRasterizer::ObliqueShear;
        U *= Raw.Scale;
        V *= Raw.Scale;
        return TPt{M11 * U + M21 * V, M12 * U + M22 * V};
    };
    auto Fx = [](TPt P) { return TPointFX{ToFixed(P.X), ToFixed(P.Y)}; };

    std::size_t First = 0;
    for (const int EndIndex : Raw.ContourEnds) {
        const std::size_t Last = std::size_t(EndIndex);
        if (Last < First || Last >= Raw.X.size()) break;
        const std::size_t N = Last - First + 1;
        std::size_t Start = N;
        for (std::size_t k = 0; k < N; ++k)
            if (Raw.OnCurve[First + k] == 1) {
                Start = k;
                break;
            }
        TPointFX StartPoint;
        if (Start < N) {
            StartPoint = Fx(Transformed(First + Start));
        } else {
            const TPt A = Transformed(Last), B = Transformed(First);
            StartPoint = Fx({(A.X + B.X) / 2, (A.Y + B.Y) / 2});
        }

        const std::size_t HeaderAt = Buf.size();
        PutU32(Buf, 0);
        PutU32(Buf, TT_POLYGON_TYPE);
        PutPoint(Buf, StartPoint);
        TRecordWriter W{Buf};
        std::vector<TPointFX> Conic, Cubic;
        // The points after the start, once round, then the start itself again as the closing point.
        const std::size_t Steps = Start < N ? N : N + 1;
        for (std::size_t s = 1; s <= Steps; ++s) {
            const bool Closing = s == Steps;
            const std::size_t k = Start < N ? (Start + s) % N : s - 1;
            const int Kind = Closing ? 1 : Raw.OnCurve[First + k];
            const TPointFX P = Closing ? StartPoint : Fx(Transformed(First + k));
            if (Kind == 0) {
                Conic.push_back(P);
            } else if (Kind == 2) {
                Cubic.push_back(P);
            } else if (!Conic.empty()) {
                W.Begin(TT_PRIM_QSPLINE, false);
                for (const TPointFX& C : Conic)
                    W.Add(C);
                W.Add(P);
                Conic.clear();
            } else if (!Cubic.empty()) {
                W.Begin(TT_PRIM_CSPLINE, true);
                // A well-formed cubic piece has two control points; one is taken for both.
                W.Add(Cubic.front());
                W.Add(Cubic.back());
                W.Add(P);
                Cubic.clear();
            } else if (!Closing) {
                W.Begin(TT_PRIM_LINE, true);
                W.Add(P);
            }
        }
        W.Close();
        SetU32(Buf, HeaderAt, std::uint32_t(Buf.size() - HeaderAt));
        First = Last + 1;
    }
    return Buf;
}
