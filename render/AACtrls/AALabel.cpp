// Painting of the effect label on the screen.
#include "render/AACtrls/AALabel.h"
#include "render/AAFont/AARandom.h"
#include "render/AAEngine/ScaledPicture.h"

#include <QPainter>
#include <exception>

namespace {

// A QImage over the bitmap's own rows: painting it converts nothing on our side.
QImage WrapBitmap(TBitmap24& Bitmap) {
    return QImage(Bitmap.ScanLine(0), Bitmap.Width(), Bitmap.Height(), Bitmap.Stride(),
                  QImage::Format_BGR888);
}

} // namespace

TAALabel::TAALabel(QWidget* Parent) : TAAGraphicControl(Parent) {
    // The engine took its first size before the widget's geometry could hold it.
    SetClientSize(46, 12);
}

TAALabel::~TAALabel() {
    ReleaseEffect();
}

void TAALabel::Reset() {
    TAALabelEngine::Reset();
    update();
}

void TAALabel::PaintDirect() {
    QPainter* Painter = this->Painter();
    if (!Painter) return;
    TRenderScope Scope(*this);
    TCanvas Canvas;
    const TPoint P = PlaceText(Canvas);
    if (width() <= 0 || height() <= 0) return;
    CheckMemory(0, "The picture");
    // What the parent shows beneath the label, in the renderer's pixel format, so the text can blend
    // over it; the label's own colour and background picture play no part.
    TBitmap24 Beneath(width(), height());
    QImage Image = WrapBitmap(Beneath);
    if (QWidget* Parent = parentWidget()) {
        Image.fill(Parent->palette().color(Parent->backgroundRole()));
        Parent->render(&Image, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    } else {
        Image.fill(palette().color(backgroundRole()));
    }
    Canvas.SetTarget(&Beneath);
    Canvas.Brush.Color = Color();
    Canvas.Brush.Style = TBrushStyle::bsClear;
    Renderer().SetCanvas(&Canvas);
    AARandomRestart();
    Renderer().DrawText(P.x, P.y, Caption());
    // The renderer must not keep pointing at this short-lived canvas.
    Renderer().SetCanvas(&FCanvas);
    Painter->drawImage(0, 0, WrapBitmap(Beneath));
}

void TAALabel::PaintOnScreen() {
    if (Effect().Transparent()) {
        PaintDirect();
        return;
    }
    QPainter* Painter = this->Painter();
    if (!Painter || GetBitmap().Empty()) return;
    // On a dense screen the picture is drawn again by the engine at the screen's pixels, rather
    // than the buffer's pixels doubled; the buffer stays what exports and the clipboard take.
    const qreal Ratio = Painter->device() ? Painter->device()->devicePixelRatioF() : 1;
    if (Ratio > 1) {
        if (const QImage& Sharp = SharpPicture(Ratio); !Sharp.isNull()) {
            Painter->drawImage(QRectF(0, 0, width(), height()), Sharp, QRectF(Sharp.rect()));
            return;
        }
    }
    Painter->drawImage(QPoint(0, 0), WrapBitmap(const_cast<TBitmap24&>(GetBitmap())), QRect(0, 0, width(), height()));
}

const QImage& TAALabel::SharpPicture(qreal Ratio) {
    if (FSharpOf == RenderCount() && FSharpRatio == Ratio) return FSharp;
    FSharp = QImage();
    FSharpOf = RenderCount();
    FSharpRatio = Ratio;
    try {
        const std::unique_ptr<TAALabelEngine> Copy = ScaledEngine(*this, Ratio);
        Copy->Paint(); // a label made in code renders its buffer on its first paint
        TBitmap24& Picture = const_cast<TBitmap24&>(Copy->GetBitmap());
        if (!Picture.Empty()) FSharp = WrapBitmap(Picture).copy();
    } catch (const std::exception& E) {
        // Past the memory limit, say: the screen shows the buffer's own pixels instead.
        qWarning("%s: no picture at the screen's pixel ratio: %s", qPrintable(objectName()), E.what());
    }
    return FSharp;
}

