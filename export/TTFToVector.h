// TTTFToVectorConverter turns the outline of one character into straight strokes with integer end
// points (y up, the glyph origin at (0, 0)): straight pieces as they are, each quadratic piece cut
// into Precision segments. Cubic pieces (faces with cubic outlines) are cut the same way, so such
// faces give complete outlines too. TStrokeCollection holds the strokes of one character.
#pragma once

#include "platform/Font.h"
#include "platform/GlyphOutline.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TStroke {
    std::int32_t Contour = 0;
    std::int32_t X1 = 0, Y1 = 0;
    std::int32_t X2 = 0, Y2 = 0;
    friend bool operator==(const TStroke&, const TStroke&) = default;
};

struct TFloatPoint {
    double X = 0, Y = 0;
};

// An index outside a list ("List out of bounds.").
class EListError : public EGlyphora {
public:
    EListError(const std::string& Message, int Data) : EGlyphora(Message), FData(Data) {}
    int Data() const { return FData; }

private:
    int FData;
};

class TStrokeCollection {
public:
    TStrokeCollection() = default;
    ~TStrokeCollection() { FreeStrokes(); }
    TStrokeCollection(const TStrokeCollection&) = delete;
    TStrokeCollection& operator=(const TStrokeCollection&) = delete;

    int Count() const { return int(FStrokes.size()); }
    // Copies the stroke at Index; EListError "List out of bounds." (data 0) outside 0 .. Count - 1.
    void GetStroke(int Index, TStroke& Stroke) const;
    // Smallest and largest end-point coordinates; (0, 0, 0, 0) without strokes. Top is the lowest
    // point of the glyph (y grows upwards).
    void GetBounds(TRect& Rect) const;
    void FreeStrokes() { FStrokes.clear(); }
    void Add(const TStroke& Stroke) { FStrokes.push_back(Stroke); }

private:
    std::vector<TStroke> FStrokes;
};

class TTTFToVectorConverter {
public:
    TTTFToVectorConverter();
    virtual ~TTTFToVectorConverter() = default;

    const TFont& Font() const { return FFont; }
    // Copies name, size, style, character set and colour.
    virtual void SetFont(const TFont& Value);
    int Precision() const { return FPrecision; }
    // Takes 1 to 100; any other value is ignored.
    void SetPrecision(int Value);
    // True: a code is a UTF-16 code unit. False: a code in the font's code page (a double-byte
    // character as one value, lead byte high).
    bool UNICODE = false;

    // The strokes of the character, or none when the font has no outline for it. Leaves the font at
    // the conversion size (1024 points).
    std::unique_ptr<TStrokeCollection> GetGlyphStrokes(std::uint32_t Code);

    // The walk over outline records, exposed for fixtures built in code.
    std::unique_ptr<TStrokeCollection> StrokesFromOutline(const std::vector<std::uint8_t>& Buffer) const;

    static double FixedToFloat(TFixed F);
    static bool SamePoint(const TFloatPoint& P, const TFloatPoint& Q) { return P.X == Q.X && P.Y == Q.Y; }
    static void AddStroke(TStrokeCollection& Strokes, int Contour, const TFloatPoint& P1,
                          const TFloatPoint& P2);
    // Flattens the quadratic piece A (control B) C; C receives the last computed point.
    void AddQSpline(TStrokeCollection& Strokes, int Contour, const TFloatPoint& A, const TFloatPoint& B,
                    TFloatPoint& C) const;
    // Flattens the cubic piece A (controls B1, B2) C the same way.
    void AddCSpline(TStrokeCollection& Strokes, int Contour, const TFloatPoint& A, const TFloatPoint& B1,
                    const TFloatPoint& B2, TFloatPoint& C) const;

    // Character height in pixels of a font size in points on the 96-per-inch screen.
    static int HeightOfPointSize(int Points);

private:
    TFont FFont;
    int FPrecision = 8;
};
