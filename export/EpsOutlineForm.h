// TfrmEpsOutline: the outline window. Hidden from start-up to the end, it writes the outline EPS
// for the main window (its font dialog's font, its precision bar's position, its paint area's
// bounds); shown, it is a small viewer that draws the test text U+6D4B U+8BD5 on every repaint.
#pragma once

#include "export/OutlineEps.h"

#include <QImage>
#include <QWidget>
#include <string>

class QLabel;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTimer;
class TfrmEpsOutline;

// The paint area: white, its strokes drawn by the window on every repaint; an export's drawing stays
// on it until the next repaint.
class TOutlinePaintBox : public QWidget {
    Q_OBJECT
public:
    TOutlinePaintBox(TfrmEpsOutline& Form, QWidget* Parent);
    void DrawLine(int X1, int Y1, int X2, int Y2);
    // Bounds rectangle within its panel (right = left + width, bottom = top + height).
    TRect BoundsRect() const;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    TfrmEpsOutline& FForm;
    QImage FExportDrawing;
};

class TfrmEpsOutline : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEpsOutline(QWidget* Parent = nullptr);
    ~TfrmEpsOutline() override;

    // FontDialog's font: copies name, style, character set, size and colour.
    void SetFont(const TFont& Font);
    const TFont& DialogFont() const { return FDialogFont; }

    void ExportEps(const std::u16string& Text, const std::string& FileName);
    void DrawTextOutline(const std::u16string& Text, const std::string& FileName, const TRect& R);
    void GetTextOutlines(std::u16string_view Text, TGlyphList& List) const;
    void Button1Click();

    int CharCode() const { return FCharCode; }

    QPushButton* FontBtn = nullptr;
    QPushButton* ColorBtn = nullptr;
    QPushButton* PrevCharBtn = nullptr;
    QPushButton* NextCharBtn = nullptr;
    QPushButton* TheChar = nullptr;
    QPushButton* AutoBtn = nullptr;
    QPushButton* QuitBtn = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnExport = nullptr;
    QScrollBar* PrecisionBar = nullptr;
    QLabel* PrecisionValue = nullptr;
    TOutlinePaintBox* PaintBox = nullptr;
    QWidget* PaintPanel = nullptr;
    QStatusBar* StatusBar = nullptr;
    QTimer* Timer = nullptr;

private:
    friend class TOutlinePaintBox;
    // Draws the strokes of Text on Painter's device as the writer places them, without a file.
    void DrawStrokes(std::u16string_view Text, const TRect& R, const TDrawLine& Draw) const;
    void ShowChar();
    void FontBtnClick();
    void ColorBtnClick();
    void PrevCharBtnClick();
    void NextCharBtnClick();

    TFont FDialogFont;
    int FCharCode = 65;
    class QPainter* FPainter = nullptr; // the paint area's painter while it repaints
};
