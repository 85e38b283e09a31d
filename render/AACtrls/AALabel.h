// TAALabel: the effect label as a widget. The engine side (settings, placement, the 24-bit buffer,
// PaintTo, GetBitmap, SaveToFile) is TAALabelEngine, shared with the headless commands; the widget
// re-renders that buffer on every change, copies it to the screen on paint and, in transparent mode,
// draws straight over its parent instead.
#pragma once

#include "render/AACtrls/AAGraphicControl.h"
#include "render/AAEngine/AALabelEngine.h"

#include <QImage>

class TAALabel : public TAAGraphicControl, public TAALabelEngine {
    Q_OBJECT
public:
    explicit TAALabel(QWidget* Parent = nullptr);
    ~TAALabel() override;

    // The colour is the engine's, whichever base asks.
    TColor Color() const override { return TAALabelEngine::Color(); }
    void SetColor(TColor Value) override { TAALabelEngine::SetColor(Value); }

protected:
    void Reset() override;
    void PaintOnScreen() override;

    void PaintDirect();
    // The picture drawn by the engine at Ratio times the label's size (for a dense screen), made
    // once per rendered buffer; null when it cannot be made.
    const QImage& SharpPicture(qreal Ratio);

private:
    QImage FSharp;
    int FSharpOf = -1;
    qreal FSharpRatio = 0;
};
