// The outline walk: contours in order, line records point by point, quadratic records piece by piece
// with their implied on-curve midpoints, each contour closed back to its start.
#include "export/TTFToVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iconv.h>
#include <limits>
#include <string>

namespace {
constexpr int ConversionPointSize = 1024;

std::int32_t RoundHalfEven(double V) {
    // nearbyint rounds in the current mode, which is to nearest with ties to even.
    const double R = std::nearbyint(V);
    if (!(R >= double(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (!(R <= double(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(R);
}

const char* CodePageOf(std::uint8_t Charset) {
    switch (Charset) {
    case 128:
        return "CP932";
    case 129:
        return "CP949";
    case GB2312_CHARSET:
        return "CP936";
    case CHINESEBIG5_CHARSET:
        return "CP950";
    default:
        return "CP1252";
    }
}

// A code in the font's code page as a Unicode character; 0 when the code page has no such code.
char32_t DecodeAnsi(std::uint32_t Code, std::uint8_t Charset) {
    if (Code < 0x80) return Code;
    char In[2];
    std::size_t InLen = 0;
    if (Code > 0xFF) In[InLen++] = char(Code >> 8);
    In[InLen++] = char(Code & 0xFF);
    iconv_t Cd = iconv_open("UTF-32LE", CodePageOf(Charset));
    if (Cd == iconv_t(-1)) return 0;
    unsigned char Out[8] = {};
    char* InP = In;
    char* OutP = reinterpret_cast<char*>(Out);
    std::size_t OutLeft = sizeof Out;
    const std::size_t R = iconv(Cd, &InP, &InLen, &OutP, &OutLeft);
    iconv_close(Cd);
    if (R == std::size_t(-1) || InLen != 0 || OutLeft != 4) return 0;
    return char32_t(Out[0] | Out[1] << 8 | Out[2] << 16 | std::uint32_t(Out[3]) << 24);
}

TFixed FixedOf(std::uint16_t Fract, std::int16_t Value) {
    TFixed F;
    F.fract = Fract;
    F.value = Value;
    return F;
}
} // namespace

void TStrokeCollection::GetStroke(int Index, TStroke& Stroke) const {
    if (Index < 0 || Index >= Count()) throw EListError("List out of bounds.", 0);
    Stroke = FStrokes[std::size_t(Index)];
}

void TStrokeCollection::GetBounds(TRect& Rect) const {
    if (FStrokes.empty()) {
        Rect = {0, 0, 0, 0};
        return;
    }
    Rect = {2147483647, 2147483647, -2147483647, -2147483647};
    for (const TStroke& S : FStrokes) {
        Rect.Left = std::min({Rect.Left, S.X1, S.X2});
        Rect.Top = std::min({Rect.Top, S.Y1, S.Y2});
        Rect.Right = std::max({Rect.Right, S.X1, S.X2});
        Rect.Bottom = std::max({Rect.Bottom, S.Y1, S.Y2});
    }
}

TTTFToVectorConverter::TTTFToVectorConverter() {
    FFont.Name = "Arial";
    FFont.Height = -HeightOfPointSize(28);
}

int TTTFToVectorConverter::HeightOfPointSize(int Points) {
    // MulDiv(Points, 96, 72): rounded to the nearest, halves away from zero.
    const long long N = static_cast<long long>(Points) * 96;
    return int(N >= 0 ? (N + 36) / 72 : -((-N + 36) / 72));
}

void TTTFToVectorConverter::SetFont(const TFont& Value) {
    AssignFontKeepingLayout(FFont, Value);
}

void TTTFToVectorConverter::SetPrecision(int Value) {
    if (Value >= 1 && Value <= 100) FPrecision = Value;
}

double TTTFToVectorConverter::FixedToFloat(TFixed F) {
    return double(F.value) + double(F.fract) / 65536.0;
}

void TTTFToVectorConverter::AddStroke(TStrokeCollection& Strokes, int Contour, const TFloatPoint& P1,
                                      const TFloatPoint& P2) {
    TStroke S;
    S.Contour = Contour;
    S.X1 = RoundHalfEven(P1.X);
    S.Y1 = RoundHalfEven(P1.Y);
    S.X2 = RoundHalfEven(P2.X);
    S.Y2 = RoundHalfEven(P2.Y);
    Strokes.Add(S);
}

namespace {

// Steps t by 1/Precision along a curve piece from A, adding a stroke between successive distinct
// points, and returns the last point. The last step snaps to the piece's end whatever the
// accumulated t carries. The loop runs while t <= 1 and also when the sum of n steps has come out a
// little above 1 (1/49 and 1/100 do): stopping there would end the piece one step short of its end.
template <class TPointAt>
TFloatPoint FlattenPiece(TStrokeCollection& Strokes, int Contour, int Precision, const TFloatPoint& A,
                         TPointAt PointAt) {
    const double Step = 1.0 / Precision;
    double T = Step;
    TFloatPoint P = A;
    while (T - Step / 2 <= 1) {
        if (T - Step / 2 > 1 - Step) T = 1;
        const TFloatPoint Q = P;
        P = PointAt(T);
        if (!TTTFToVectorConverter::SamePoint(Q, P)) TTTFToVectorConverter::AddStroke(Strokes, Contour, Q, P);
        T = T + Step;
    }
    return P;
}

} // namespace

void TTTFToVectorConverter::AddQSpline(TStrokeCollection& Strokes, int Contour, const TFloatPoint& A,
                                       const TFloatPoint& B, TFloatPoint& C) const {
    C = FlattenPiece(Strokes, Contour, FPrecision, A, [&](double T) {
        return TFloatPoint{A.X + T * T * (A.X - 2 * B.X + C.X) + T * (2 * B.X - 2 * A.X),
                           A.Y + T * T * (A.Y - 2 * B.Y + C.Y) + T * (2 * B.Y - 2 * A.Y)};
    });
}

void TTTFToVectorConverter::AddCSpline(TStrokeCollection& Strokes, int Contour, const TFloatPoint& A,
                                       const TFloatPoint& B1, const TFloatPoint& B2, TFloatPoint& C) const {
    C = FlattenPiece(Strokes, Contour, FPrecision, A, [&](double T) {
        const double U = 1 - T;
        return TFloatPoint{U * U * U * A.X + 3 * T * U * U * B1.X + 3 * T * T * U * B2.X + T * T * T * C.X,
                           U * U * U * A.Y + 3 * T * U * U * B1.Y + 3 * T * T * U * B2.Y + T * T * T * C.Y};
    });
}

std::unique_ptr<TStrokeCollection> TTTFToVectorConverter::GetGlyphStrokes(std::uint32_t Code) {
    FFont.Height = -HeightOfPointSize(ConversionPointSize);
    // One 65536th away from the identity in every element, as the outline service is asked.
    const TMat2 Mat{FixedOf(1, 1), FixedOf(1, 0), FixedOf(1, 0), FixedOf(1, 1)};
    char32_t Char;
    if (UNICODE) {
        Char = char32_t(Code & 0xFFFF);
        // A lone surrogate half names no character.
        if (Char >= 0xD800 && Char <= 0xDFFF) return nullptr;
    } else {
        Char = DecodeAnsi(Code & 0xFFFF, FFont.Charset);
        if (!Char) return nullptr;
    }
    std::vector<std::uint8_t> Buffer;
    try {
        Buffer = GetGlyphOutlineNative(FFont, Char, Mat);
    } catch (const EResourceLimit&) {
        throw;
    } catch (const EGlyphora&) {
        return nullptr; // the font cannot be realised
    }
    if (Buffer.size() < PolygonHeaderSize || ReadU32(Buffer.data() + 4) != TT_POLYGON_TYPE) return nullptr;
    return StrokesFromOutline(Buffer);
}

std::unique_ptr<TStrokeCollection>
TTTFToVectorConverter::StrokesFromOutline(const std::vector<std::uint8_t>& Buffer) const {
    auto Strokes = std::make_unique<TStrokeCollection>();
    const std::size_t Size = Buffer.size();
    const std::uint8_t* Data = Buffer.data();
    auto PointAt = [&](std::size_t At) {
        const TPointFX P = ReadPointFX(Data + At);
        return TFloatPoint{FixedToFloat(P.x), FixedToFloat(P.y)};
    };
    std::size_t Consumed = 0;
    int Contour = 0;
    // Records are checked against the buffer's end, so a short or damaged buffer ends the walk.
    while (Size - Consumed >= PolygonHeaderSize) {
        const std::size_t Header = Consumed;
        const std::size_t Cb = ReadU32(Data + Header);
        if (Cb < PolygonHeaderSize || Cb > Size - Header) break;
        const TFloatPoint Start = PointAt(Header + 8);
        TFloatPoint Cur = Start;
        const std::size_t CurveBytes = Cb - PolygonHeaderSize;
        std::size_t Walked = 0;
        while (Walked < CurveBytes) {
            const std::size_t Rec = Header + PolygonHeaderSize + Walked;
            if (CurveBytes - Walked < PolyCurveHeaderSize) break;
            const std::uint16_t Type = ReadU16(Data + Rec);
            const std::size_t Cpfx = ReadU16(Data + Rec + 2);
            const std::size_t RecSize = PolyCurveHeaderSize + PointFXSize * Cpfx;
            if (RecSize > CurveBytes - Walked) break;
            auto Pt = [&](std::size_t i) { return PointAt(Rec + PolyCurveHeaderSize + PointFXSize * i); };
            if (Type == TT_PRIM_LINE) {
                for (std::size_t i = 0; i < Cpfx; ++i) {
                    const TFloatPoint Prev = Cur;
                    Cur = Pt(i);
                    if (!SamePoint(Prev, Cur)) AddStroke(*Strokes, Contour, Prev, Cur);
                }
            } else if (Type == TT_PRIM_QSPLINE && Cpfx >= 2) {
                TFloatPoint A = Cur, C = Cur;
                for (std::size_t i = 0; i + 2 <= Cpfx; ++i) {
                    const TFloatPoint B = Pt(i);
                    if (i + 2 < Cpfx) {
                        const TFloatPoint N = Pt(i + 1);
                        C = {(B.X + N.X) / 2, (B.Y + N.Y) / 2};
                    } else {
                        C = Pt(i + 1);
                    }
                    AddQSpline(*Strokes, Contour, A, B, C);
                    A = C;
                }
                Cur = C;
            } else if (Type == TT_PRIM_CSPLINE) {
                TFloatPoint A = Cur;
                for (std::size_t i = 0; i + 3 <= Cpfx; i += 3) {
                    TFloatPoint C = Pt(i + 2);
                    AddCSpline(*Strokes, Contour, A, Pt(i), Pt(i + 1), C);
                    A = C;
                }
                Cur = A;
            }
            Walked += RecSize;
        }
        if (!SamePoint(Cur, Start)) AddStroke(*Strokes, Contour, Cur, Start);
        Consumed += Cb;
        ++Contour;
        if (Consumed + PolygonHeaderSize >= Size) break; // consumed at least the size minus 16
    }
    return Strokes;
}
