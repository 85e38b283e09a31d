// Rendering and placement of the effect label, without the toolkit.
#include "render/AAEngine/AALabelEngine.h"
#include "render/AAFont/AARandom.h"

#include "platform/ImageLimits.h"
#include "platform/TextRasterizer.h"

#include <algorithm>
#include <cstdint>

TAALabelEngine::TAALabelEngine() {
    FEffect = std::make_unique<TAAFontEffect>(this, [this](TNotifyClass* Sender) { ParamChanged(Sender); });
    SetClientSize(46, 12);
}

TAALabelEngine::~TAALabelEngine() {
    ReleaseEffect();
}

void TAALabelEngine::ReleaseEffect() {
    // Tearing down the settings must not render into a half-destroyed label.
    MarkDestroying();
    FEffect.reset();
}

void TAALabelEngine::SetCaption(std::u16string Value) {
    FCaption = std::move(Value);
    Changed();
}

void TAALabelEngine::SaveToFile(const std::string& FileName) const {
    FBuffer.SaveToBMP(FileName);
}

void TAALabelEngine::Reset() {
    if (!FEffect->Transparent()) RenderBuffer();
}

TPoint TAALabelEngine::PlaceText(TCanvas& Canvas) {
    Renderer().SetTextLayout(FEffect->TextLayout(Renderer().DrawScale()));
    Renderer().SetCanvas(&Canvas);
    Canvas.Font = Font();
    const TSize Extent = Renderer().TextExtent(FCaption);
    FTextSize = Extent;
    const int TH = Extent.cy, TW = Extent.cx;
    // Sizes and positions are summed wide: a border or a text near the int range must give a clear
    // size error from the buffer, not wrap round to a small picture.
    const auto Fit = [](std::int64_t V) { return int(std::clamp<std::int64_t>(V, 0, AAControlSizeMax)); };
    const auto Pos = [](std::int64_t V) {
        return int(std::clamp<std::int64_t>(V, -AAControlSizeMax, AAControlSizeMax));
    };
    const std::int64_t B = Border();
    if (AutoSize()) {
        int W = Width(), H = Height();
        if (Align() == alNone || Align() == alLeft || Align() == alRight) W = Fit(TW + 2 * B);
        if (Align() == alNone || Align() == alTop || Align() == alBottom) H = Fit(TH + 2 * B);
        // A real change passes through Resize(). Inside a render it is only remembered (the render
        // in progress draws at the new size); in PaintTo or AdjustSize it renders the buffer of a
        // loaded label, which re-targets the renderer, so point it back at this canvas.
        SetClientSize(W, H);
        Renderer().SetCanvas(&Canvas);
        Canvas.Font = Font();
    }
    const std::int64_t CW = Width(), CH = Height();
    TPoint P;
    switch (FEffect->Alignment()) {
    case taRightJustify:
        P.x = Pos(CW - B - TW);
        break;
    case taCenter:
        P.x = Pos((CW - TW) / 2);
        break;
    default:
        P.x = Pos(B);
        break;
    }
    switch (FEffect->Layout()) {
    case tlCenter:
        P.y = Pos((CH - TH) / 2);
        break;
    case tlBottom:
        P.y = Pos(CH - B - TH);
        break;
    default:
        P.y = Pos(B);
        break;
    }
    return P;
}

void TAALabelEngine::CheckMemory(std::uint64_t Extra, std::string_view What, bool ForBuffer) const {
    // The buffer at the size it is about to take, or as it is now (a job that only paints elsewhere).
    std::uint64_t Bytes = ForBuffer ? ImageBytes(Width(), Height(), 3) : ImageBytes(FBuffer.Width(), FBuffer.Height(), 3);
    Bytes += Extra + Renderer().DrawBytes(FTextSize);
    const TPicture& Back = FEffect->BackGround();
    if (!FEffect->IsBackGroundEmpty()) {
        Bytes += Back.Bytes();
        const TGraphic& G = *Back.Graphic();
        if (G.Kind == TGraphicKind::gkIcon && FEffect->BackGroundMode() == bmStretched)
            Bytes += ImageBytes(G.Width(), G.Height(), 3) + ImageBytes(G.Width(), G.Height(), 4);
    }
    CheckJobMemory(Bytes, std::string(What) + " of " + std::to_string(Width()) + " x " +
                              std::to_string(Height()) + " pixels");
}

void TAALabelEngine::RenderBuffer() {
    TRenderScope Scope(*this);
    ++FRenderCount;
    const TPoint P = PlaceText(FBufferCanvas);
    CheckMemory(0, "The picture", true);
    if (FBuffer.Height() != Height() || FBuffer.Width() != Width()) FBuffer.SetSize(Width(), Height());
    FBufferCanvas.Brush.Color = Color();
    FBufferCanvas.Brush.Style = TBrushStyle::bsSolid;
    const TRect Client{0, 0, FBuffer.Width(), FBuffer.Height()};
    if (FEffect->IsBackGroundEmpty())
        FBufferCanvas.FillRect(Client);
    else
        DrawBackground(FBufferCanvas, Client, FEffect->BackGroundMode(),
                       FEffect->BackGround().Graphic().get());
    FBufferCanvas.Brush.Style = TBrushStyle::bsClear;
    AARandomRestart();
    Renderer().DrawText(P.x, P.y, FCaption);
}

void TAALabelEngine::PaintTo(TCanvas& Canvas) {
    const TPoint P = PlaceText(Canvas);
    CheckMemory(0, "The picture");
    Canvas.Brush.Color = Color();
    Canvas.Brush.Style = TBrushStyle::bsClear;
    AARandomRestart();
    Renderer().DrawText(P.x, P.y, FCaption);
    // The caller's canvas may not outlive this call.
    Renderer().SetCanvas(&FCanvas);
}

void TAALabelEngine::AdjustSize() {
    TCanvas Scratch;
    PlaceText(Scratch);
    Renderer().SetCanvas(&FCanvas);
}

TPoint TAALabelEngine::TextPosition() {
    TCanvas Scratch;
    const TPoint P = PlaceText(Scratch);
    Renderer().SetCanvas(&FCanvas);
    return P;
}

std::vector<std::vector<std::vector<std::array<double, 2>>>> TAALabelEngine::CaptionOutlines(double Tolerance) {
    TCanvas Scratch;
    const TPoint P = PlaceText(Scratch);
    TAAFontEx& R = Renderer();
    const TPoint TextAt{P.x + R.TextOffset().x, P.y + R.TextOffset().y};
    // As DrawText measures and draws: the font turned by the effect's angle, the mask's raster at its
    // supersampling scale, the run started at the turned cell's corner.
    Scratch.Font.Escapement = int(FEffect->FontEffect().Angle()) * 10;
    TPoint Turned;
    const TSize Mask = R.Mask().TextExtentAndOrigin(FCaption, Turned);
    const int S = R.Mask().Scale();
    TFont Font = Scratch.Font;
    Font.Height *= S;
    Font.Width *= S;
    const bool Turns = Font.Escapement != 0;
    // The renderer must not keep pointing at the scratch canvas, whatever happens.
    Renderer().SetCanvas(&FCanvas);
    auto Glyphs = TTextRasterizer::Instance().PlacedOutlines(
        Font, FCaption, Turns ? TPoint{Turned.x * S, Turned.y * S} : TPoint{0, 0}, Tolerance * S,
        R.TextLayout().Scaled(S));
    const TAAEffect& E = R.Effect();
    for (auto& Glyph : Glyphs)
        for (auto& Polygon : Glyph)
            for (auto& Point : Polygon) {
                double X = Point[0] / S, Y = Point[1] / S;
                if (E.HorzMirror()) X = Mask.cx - X;
                if (E.VertMirror()) Y = Mask.cy - Y;
                Point = {X + TextAt.x, Y + TextAt.y};
            }
    return Glyphs;
}

void TAALabelEngine::DrawBackground(TCanvas& Canvas, const TRect& R, TBackGroundMode Mode,
                              const TGraphic* Graphic) {
    const TBrushStyle Saved = Canvas.Brush.Style;
    Canvas.Brush.Style = TBrushStyle::bsSolid;
    Canvas.FillRect(R);
    Canvas.Brush.Style = Saved;
    if (!Graphic || Graphic->Empty()) return;
    switch (Mode) {
    case bmTiled:
        TileDraw(Canvas, R, Graphic);
        break;
    case bmStretched:
        DrawStretched(Canvas, R, Graphic, Canvas.Brush.Color);
        break;
    case bmCenter:
        Canvas.Draw((R.Right + R.Left - Graphic->Width()) / 2, (R.Bottom + R.Top - Graphic->Height()) / 2,
                    *Graphic);
        break;
    case bmNormal:
        Canvas.Draw(R.Left, R.Top, *Graphic);
        break;
    }
}
