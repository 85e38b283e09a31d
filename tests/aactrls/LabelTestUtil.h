// Helpers shared by the label tests: an application on the offscreen platform, fixtures built in
// code and an independent rendering of where the label should have drawn.
#pragma once

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "render/AACtrls/AALabel.h"

#include <QApplication>
#include <memory>
#include <string>

// Runs the Qt Test class T inside a QApplication on the offscreen platform.
#define GLYPHORA_QTEST_MAIN(T)                                                                               \
    int main(int argc, char** argv) {                                                                        \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");         \
        QApplication App(argc, argv);                                                                        \
        T Test;                                                                                              \
        return QTest::qExec(&Test, argc, argv);                                                              \
    }

// A font every test machine has, at a size that gives several pixels of ink.
inline TFont TestFont(int Height = -40) {
    TFont F;
    F.Name = "DejaVu Sans";
    F.Height = Height;
    F.Color = clBlack;
    return F;
}

// What the label's renderer draws at (X, Y) over a Width x Height bitmap filled with Fill, made with a
// separate renderer holding a copy of the label's effect, quality and font.
inline TBitmap24 DrawnAt(TAALabel& Label, int Width, int Height, std::uint32_t Fill, int X, int Y) {
    TBitmap24 B(Width, Height);
    B.Fill(Fill);
    TCanvas C(&B);
    C.Font = Label.Font();
    C.Brush.Color = Label.Color();
    C.Brush.Style = TBrushStyle::bsClear;
    TAAFontEx R(&C);
    R.Effect().Assign(Label.Renderer().Effect());
    R.SetQuality(Label.Quality());
    R.DrawText(X, Y, Label.Caption());
    return B;
}

// The extent the label's text takes with its effects, measured by a separate renderer.
inline TSize MeasuredExtent(TAALabel& Label) {
    TCanvas C;
    C.Font = Label.Font();
    TAAFontEx R(&C);
    R.Effect().Assign(Label.Renderer().Effect());
    R.SetQuality(Label.Quality());
    return R.TextExtent(Label.Caption());
}

// First differing pixel as "(x, y): got #.., want #..", or "" when equal.
inline std::string FirstDifference(const TBitmap24& Got, const TBitmap24& Want) {
    if (Got.Width() != Want.Width() || Got.Height() != Want.Height())
        return "size " + std::to_string(Got.Width()) + "x" + std::to_string(Got.Height()) + ", want " +
               std::to_string(Want.Width()) + "x" + std::to_string(Want.Height());
    for (int Y = 0; Y < Got.Height(); ++Y)
        for (int X = 0; X < Got.Width(); ++X)
            if (Got.Pixel(X, Y) != Want.Pixel(X, Y))
                return "(" + std::to_string(X) + ", " + std::to_string(Y) + "): got " +
                       std::to_string(Got.Pixel(X, Y)) + ", want " + std::to_string(Want.Pixel(X, Y));
    return "";
}

inline int CountPixelsNot(const TBitmap24& B, std::uint32_t Rgb) {
    int N = 0;
    for (int Y = 0; Y < B.Height(); ++Y)
        for (int X = 0; X < B.Width(); ++X)
            N += B.Pixel(X, Y) != Rgb;
    return N;
}
