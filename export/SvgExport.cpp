// The SVG writer. It mirrors the renderer's pipeline (TAAFontEx::DrawText) layer by layer instead of
// tracing its pixels:
//
//   mask      the run's outlines from the text rasteriser (TTextRasterizer::CellOutline, the same
//             points the raster path rasterises) at the supersampling size divided back down, so
//             advances are rounded exactly as the mask rounds them; turned by the escapement about
//             the point the mask starts the cell at, then mirrored inside the mask's box. FreeType's
//             quadratic and cubic pieces become Q and C commands. The outline effect (an edge
//             filter of about two pixels at three quarters strength) is a stroke of that width; the
//             spray scatters pixels by up to its range, here a turbulence-driven displacement.
//   shadow    the mask blurred (a 5 x 5 box mixed with the sharp mask by the strength: a Gaussian of
//             the box's deviation, mixed the same way), offset, in its colour at its opacity.
//   glow, strokes   the layer styles behind the text: a stroke is the glyphs filled and stroked
//             with round joins at twice its reach (the set of points within that distance of the
//             ink, as the renderer's distance field gives it), the second one over both rings; the
//             glow spreads and blurs that outline (feMorphology, feGaussianBlur) in its colour.
//             A shadow is then cast by the stroked outline.
//   text      the mask blurred by the effect's own blur, painted with the text colour, the gradient
//             (the renderer's ramp runs over the mask's box, unturned and unmirrored, as here), the
//             texture (a pattern holding the picture) or noise (turbulence added to the paint), at
//             the effect's opacity.
//
//   inner shadow, bevel   filters on the glyphs: the space around them inverted from the alpha,
//             moved, blurred and kept inside; the bevel a diffuse light on the blurred alpha, its
//             brighter and darker parts in the highlight and shadow colours.
//
// Everything is placed in picture pixels; the document's size is the label's.
#include "export/SvgExport.h"

#include "export/PngExport.h"
#include "platform/AtomicFile.h"
#include "platform/Picture.h"
#include "platform/TextRasterizer.h"
#include "render/AAEngine/AALabelEngine.h"
#include "render/AAFont/AALayerStyles.h"
#include "render/AAFont/AARandom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Numbers as SVG wants them: no exponent, at most Digits decimals, no trailing zeros.
void Num(std::string& Out, double V, int Digits = 2) {
    char Buf[48];
    if (std::abs(V) < 0.5 * std::pow(10.0, -Digits)) V = 0;
    int N = std::snprintf(Buf, sizeof Buf, "%.*f", Digits, V);
    if (N <= 0 || N >= int(sizeof Buf)) {
        Out += '0';
        return;
    }
    if (std::memchr(Buf, '.', std::size_t(N))) {
        while (N > 0 && Buf[N - 1] == '0')
            --N;
        if (N > 0 && Buf[N - 1] == '.') --N;
    }
    Out.append(Buf, std::size_t(N));
}

std::string Num(double V, int Digits = 2) {
    std::string S;
    Num(S, V, Digits);
    return S;
}

std::string ColorText(TColor Color) {
    const std::uint32_t Rgb = ColorToRGB(Color);
    char Buf[8];
    std::snprintf(Buf, sizeof Buf, "#%02x%02x%02x", GetRValue(Rgb), GetGValue(Rgb), GetBValue(Rgb));
    return Buf;
}

// The caption as XML character data: markup characters escaped; control characters, lone
// surrogates and non-characters (which XML does not allow) left out.
std::string XmlText(std::u16string_view Text) {
    std::u16string Kept;
    Kept.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char16_t C = Text[i];
        if (C >= 0xD800 && C <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
            Kept += Text.substr(i, 2);
            ++i;
            continue;
        }
        if ((C >= 0xD800 && C <= 0xDFFF) || (C < 0x20 && C != '\t' && C != '\n') || C == 0xFFFE || C == 0xFFFF)
            continue;
        Kept += C;
    }
    // The markup characters are ASCII, so they are found byte by byte in the UTF-8.
    std::string Out;
    for (const char B : Utf16ToUtf8(Kept)) {
        switch (B) {
        case '<':
            Out += "&lt;";
            break;
        case '>':
            Out += "&gt;";
            break;
        case '&':
            Out += "&amp;";
            break;
        default:
            Out += B;
        }
    }
    return Out;
}

std::string Base64(std::string_view Bytes) {
    static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string Out;
    Out.reserve((Bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < Bytes.size(); i += 3) {
        const std::uint32_t V = std::uint32_t(std::uint8_t(Bytes[i])) << 16 |
                                std::uint32_t(std::uint8_t(Bytes[i + 1])) << 8 | std::uint8_t(Bytes[i + 2]);
        Out += Digits[V >> 18];
        Out += Digits[(V >> 12) & 63];
        Out += Digits[(V >> 6) & 63];
        Out += Digits[V & 63];
    }
    if (i < Bytes.size()) {
        std::uint32_t V = std::uint32_t(std::uint8_t(Bytes[i])) << 16;
        if (i + 1 < Bytes.size()) V |= std::uint32_t(std::uint8_t(Bytes[i + 1])) << 8;
        Out += Digits[V >> 18];
        Out += Digits[(V >> 12) & 63];
        Out += i + 1 < Bytes.size() ? Digits[(V >> 6) & 63] : '=';
        Out += '=';
    }
    return Out;
}

// A picture as a data: URI. PNG and JPEG files go in as they were read; anything else (BMP, icons,
// pictures made in code) is encoded as PNG from the decoded pixels.
std::string PictureUri(const TGraphic& G) {
    const bool Png = G.Kind == TGraphicKind::gkPng, Jpeg = G.Kind == TGraphicKind::gkJpeg;
    if ((Png || Jpeg) && !G.SourceData.empty())
        return std::string("data:image/") + (Png ? "png" : "jpeg") + ";base64," +
               Base64(
                   std::string_view(reinterpret_cast<const char*>(G.SourceData.data()), G.SourceData.size()));
    const int W = G.Width();
    const std::string Bytes = EncodePng(W, G.Height(), [&](int Y, std::uint8_t* Rgba) {
        const std::uint8_t* Bgra = G.Image.ScanLine(Y);
        for (int X = 0; X < W; ++X, Bgra += 4, Rgba += 4) {
            Rgba[0] = Bgra[2];
            Rgba[1] = Bgra[1];
            Rgba[2] = Bgra[0];
            Rgba[3] = G.HasAlpha ? Bgra[3] : 255;
        }
    });
    return "data:image/png;base64," + Base64(Bytes);
}

void Image(std::string& Out, const std::string& Uri, double X, double Y, double W, double H, bool Stretch) {
    Out +=
        "<image x=\"" + Num(X) + "\" y=\"" + Num(Y) + "\" width=\"" + Num(W) + "\" height=\"" + Num(H) + "\"";
    if (Stretch) Out += " preserveAspectRatio=\"none\"";
    Out += " xlink:href=\"" + Uri + "\"/>\n";
}

// One glyph's contours as path data, FreeType's decomposition rules: two quadratic controls in a
// row have an implied on-curve point between them, and a contour may start off the curve.
void GlyphPath(std::string& D, const TTextRasterizer::TCellGlyph& G, double Scale) {
    auto Pt = [&](double X, double Y) {
        Num(D, X * Scale);
        D += ' ';
        Num(D, Y * Scale);
    };
    int First = 0;
    for (const int Last : G.ContourEnds) {
        if (Last < First || std::size_t(Last) >= G.X.size()) break;
        const int N = Last - First + 1;
        auto Tag = [&](int K) { return G.Tags[std::size_t(First + (K % N + N) % N)] & 3; };
        auto X = [&](int K) { return G.X[std::size_t(First + (K % N + N) % N)]; };
        auto Y = [&](int K) { return G.Y[std::size_t(First + (K % N + N) % N)]; };
        // The start: the first on-curve point, or the middle of two leading quadratic controls.
        double SX, SY;
        int K = 0, End = N; // points K .. End-1 follow the start, then the contour closes on it
        if (Tag(0) == 1) {
            SX = X(0), SY = Y(0);
            K = 1;
        } else if (Tag(0) == 0) {
            if (Tag(N - 1) == 1) {
                SX = X(N - 1), SY = Y(N - 1);
                End = N - 1;
            } else {
                SX = (X(0) + X(N - 1)) / 2, SY = (Y(0) + Y(N - 1)) / 2;
            }
            K = 0;
        } else {
            First = Last + 1; // a contour cannot start on a cubic control
            continue;
        }
        D += 'M';
        Pt(SX, SY);
        while (K < End) {
            const int T = Tag(K);
            if (T == 1) {
                D += 'L';
                Pt(X(K), Y(K));
                ++K;
            } else if (T == 0) {
                // A quadratic piece ends on the next on-curve point, the midpoint to the next
                // control, or the start when the contour ends.
                double EX, EY;
                int Next = K + 1;
                if (Next >= End) {
                    EX = SX, EY = SY;
                } else if (Tag(Next) == 1) {
                    EX = X(Next), EY = Y(Next);
                    ++Next;
                } else {
                    EX = (X(K) + X(Next)) / 2, EY = (Y(K) + Y(Next)) / 2;
                }
                D += 'Q';
                Pt(X(K), Y(K));
                D += ' ';
                Pt(EX, EY);
                K = Next;
            } else {
                // Two cubic controls, then an on-curve point (or the start).
                if (K + 1 >= End) break; // a lone cubic control: the contour is malformed
                const int C2 = K + 1;
                const bool Closes = K + 2 >= End;
                const double EX = Closes ? SX : X(K + 2), EY = Closes ? SY : Y(K + 2);
                D += 'C';
                Pt(X(K), Y(K));
                D += ' ';
                Pt(X(C2), Y(C2));
                D += ' ';
                Pt(EX, EY);
                K += 3;
            }
        }
        D += 'Z';
        First = Last + 1;
    }
}

// The SVG attributes of a fill or outline in Color, the outline as the renderer's edge filter
// draws it: two pixels across the edge, three quarters strong.
std::string InkPaint(const std::string& Color, bool Outline) {
    if (!Outline) return "fill=\"" + Color + "\"";
    return "fill=\"none\" stroke=\"" + Color + "\" stroke-width=\"2\" stroke-opacity=\"0.75\"";
}

// The glyphs widened by Reach pixels all round: their fill with a round-joined stroke twice as
// wide (an outline effect's edge stroke grows the same way).
std::string SilhouettePaint(const std::string& Color, bool Outline, int Reach) {
    if (Reach <= 0) return InkPaint(Color, Outline);
    const std::string Join = "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
    if (Outline) return "fill=\"none\" stroke=\"" + Color + "\" stroke-width=\"" + Num(2 + 2 * Reach) + Join;
    return "fill=\"" + Color + "\" stroke=\"" + Color + "\" stroke-width=\"" + Num(2 * Reach) + Join;
}

// A filter's region in the mask's frame, Pad pixels beyond the mask's box.
std::string FilterRegion(const char* Id, TSize Mask, int Pad) {
    return std::string("<filter id=\"") + Id + "\" filterUnits=\"userSpaceOnUse\" x=\"" + Num(-Pad) + "\" y=\"" +
           Num(-Pad) + "\" width=\"" + Num(Mask.cx + 2 * Pad) + "\" height=\"" + Num(Mask.cy + 2 * Pad) +
           "\" color-interpolation-filters=\"sRGB\">\n";
}

struct TLayout {
    int Width = 0, Height = 0; // the picture
    TPoint TextAt, ShadowAt;   // top-left of the text's and the shadow's mask box
    TSize Mask;                // the mask's box
};

// The blur of the renderer (a 5 x 5 box mixed with the sharp mask by Strength percent) and, when
// Spray is set, the spray before it; in the mask's frame.
void MaskFilter(std::string& Out, const char* Id, const TLayout& L, int Spray, int Strength) {
    const int Pad = 4 + Spray;
    Out += std::string("<filter id=\"") + Id + "\" filterUnits=\"userSpaceOnUse\" x=\"" + Num(-Pad) +
           "\" y=\"" + Num(-Pad) + "\" width=\"" + Num(L.Mask.cx + 2 * Pad) + "\" height=\"" +
           Num(L.Mask.cy + 2 * Pad) + "\" color-interpolation-filters=\"sRGB\">\n";
    std::string In = "SourceGraphic";
    if (Spray > 0) {
        // Every pixel of the mask is taken from up to Spray pixels away, independently: fine noise
        // displacing the shape. The same seed in the same frame scatters shadow and text alike.
        Out += "<feTurbulence type=\"fractalNoise\" baseFrequency=\"0.7\" numOctaves=\"2\" seed=\"3\" "
               "result=\"scatter\"/>\n<feDisplacementMap in=\"SourceGraphic\" in2=\"scatter\" scale=\"" +
               Num(4.0 * Spray) + "\" xChannelSelector=\"R\" yChannelSelector=\"G\" result=\"sprayed\"/>\n";
        In = "sprayed";
    }
    const double A = std::min(Strength, 100) / 100.0;
    if (A > 0) {
        // A 5 x 5 box has a deviation of sqrt(2) pixels.
        Out += "<feGaussianBlur in=\"" + In + "\" stdDeviation=\"1.41\" result=\"soft\"/>\n";
        Out += "<feComposite in=\"soft\" in2=\"" + In + "\" operator=\"arithmetic\" k1=\"0\" k2=\"" +
               Num(A, 3) + "\" k3=\"" + Num(1 - A, 3) + "\" k4=\"0\"/>\n";
    } else {
        Out += "<feOffset in=\"" + In + "\" dx=\"0\" dy=\"0\"/>\n";
    }
    Out += "</filter>\n";
}

// The renderer's gradient ramp over the mask's box: from one colour to the other along x or y, or
// out from the middle to both edges.
void Gradient(std::string& Out, const TAAGradual& G, const TLayout& L) {
    const TGradualStyle Style = G.Style();
    const bool Vertical = Style == gsTopToBottom || Style == gsBottomToTop || Style == gsCenterToTB;
    const bool Centre = Style == gsCenterToLR || Style == gsCenterToTB;
    const bool Forward = Style == gsLeftToRight || Style == gsTopToBottom;
    const std::string From = ColorText(Forward ? G.StartColor() : G.EndColor());
    const std::string To = ColorText(Forward ? G.EndColor() : G.StartColor());
    // Entry i of the ramp is at pixel i's centre; the last entry stops one step short of To.
    const double X0 = L.TextAt.x + 0.5, Y0 = L.TextAt.y + 0.5;
    const double Len = Vertical ? L.Mask.cy : L.Mask.cx;
    Out += "<linearGradient id=\"paint\" gradientUnits=\"userSpaceOnUse\" x1=\"" + Num(X0) + "\" y1=\"" +
           Num(Y0) + "\" x2=\"" + Num(Vertical ? X0 : X0 + Len) + "\" y2=\"" + Num(Vertical ? Y0 + Len : Y0) +
           "\">\n";
    Out += "<stop offset=\"0\" stop-color=\"" + From + "\"/>\n";
    if (Centre) Out += "<stop offset=\"0.5\" stop-color=\"" + To + "\"/>\n";
    Out += "<stop offset=\"1\" stop-color=\"" + (Centre ? From : To) + "\"/>\n</linearGradient>\n";
}

// The texture as the renderer lays it in the mask's box: over the text colour, tiled from the box's
// corner, stretched over it, centred in it, or at its corner.
void Texture(std::string& Out, const TAATexture& T, const std::string& TextColor, const TLayout& L) {
    const TGraphic& G = *T.Picture().Graphic();
    const std::string Uri = PictureUri(G);
    const int W = L.Mask.cx, H = L.Mask.cy, GW = G.Width(), GH = G.Height();
    const bool Tiled = T.Mode() == tmTiled;
    Out += "<pattern id=\"paint\" patternUnits=\"userSpaceOnUse\" x=\"" + Num(L.TextAt.x) + "\" y=\"" +
           Num(L.TextAt.y) + "\" width=\"" + Num(Tiled ? GW : W) + "\" height=\"" + Num(Tiled ? GH : H) +
           "\">\n";
    Out += "<rect width=\"" + Num(Tiled ? GW : W) + "\" height=\"" + Num(Tiled ? GH : H) + "\" fill=\"" +
           TextColor + "\"/>\n";
    switch (T.Mode()) {
    case tmTiled:
        Image(Out, Uri, 0, 0, GW, GH, false);
        break;
    case tmStretched:
        Image(Out, Uri, 0, 0, W, H, true);
        break;
    case tmCenter:
        Image(Out, Uri, (W - GW) / 2, (H - GH) / 2, GW, GH, false);
        break;
    default:
        Image(Out, Uri, 0, 0, GW, GH, false);
        break;
    }
    Out += "</pattern>\n";
}

// Noise: every channel of the paint moved by up to half of Amount either way. Fine turbulence
// (its channels spread about a tenth around the middle) scaled to the renderer's uniform spread.
void NoiseFilter(std::string& Out, int Amount, const TLayout& L) {
    const double K = 2.9 * Amount / 255.0;
    Out +=
        "<filter id=\"noise\" filterUnits=\"userSpaceOnUse\" x=\"" + Num(L.TextAt.x) + "\" y=\"" +
        Num(L.TextAt.y) + "\" width=\"" + Num(L.Mask.cx) + "\" height=\"" + Num(L.Mask.cy) +
        "\" color-interpolation-filters=\"sRGB\">\n"
        "<feTurbulence type=\"fractalNoise\" baseFrequency=\"0.9\" numOctaves=\"2\" seed=\"7\" "
        "result=\"grain\"/>\n"
        "<feColorMatrix in=\"grain\" type=\"matrix\" values=\"1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 0 1\" "
        "result=\"opaque\"/>\n"
        "<feComposite in=\"SourceGraphic\" in2=\"opaque\" operator=\"arithmetic\" k1=\"0\" k2=\"1\" k3=\"" +
        Num(K, 4) + "\" k4=\"" + Num(-K / 2, 4) + "\"/>\n</filter>\n";
}

void Background(std::string& Out, TAALabelEngine& Label, const TLayout& L) {
    const TAAFontEffect& E = Label.Effect();
    Out += "<rect width=\"" + Num(L.Width) + "\" height=\"" + Num(L.Height) + "\" fill=\"" +
           ColorText(Label.Color()) + "\"/>\n";
    if (E.IsBackGroundEmpty()) return;
    const TGraphic& G = *E.BackGround().Graphic();
    const std::string Uri = PictureUri(G);
    const int GW = G.Width(), GH = G.Height();
    switch (E.BackGroundMode()) {
    case bmTiled:
        Out += "<defs><pattern id=\"backdrop\" patternUnits=\"userSpaceOnUse\" width=\"" + Num(GW) +
               "\" height=\"" + Num(GH) + "\">\n";
        Image(Out, Uri, 0, 0, GW, GH, false);
        Out += "</pattern></defs>\n<rect width=\"" + Num(L.Width) + "\" height=\"" + Num(L.Height) +
               "\" fill=\"url(#backdrop)\"/>\n";
        break;
    case bmStretched:
        Image(Out, Uri, 0, 0, L.Width, L.Height, true);
        break;
    case bmCenter:
        Image(Out, Uri, (L.Width - GW) / 2, (L.Height - GH) / 2, GW, GH, false);
        break;
    case bmNormal:
        Image(Out, Uri, 0, 0, GW, GH, false);
        break;
    }
}

} // namespace

TSvgDocument LabelToSvg(TAALabelEngine& Label) {
    const TPoint At = Label.TextPosition();
    // The document needs no pixels, but whoever draws it does (the PDF export among them): a design
    // the renderer would refuse is refused here too, with the same message.
    Label.CheckMemory(0, "The picture", true);
    TAAFontEx& Renderer = Label.Renderer();
    const TAAEffect& E = Renderer.Effect();
    const std::u16string& Text = Label.Caption();

    TLayout L;
    L.Width = std::max(Label.Width(), 1);
    L.Height = std::max(Label.Height(), 1);
    L.TextAt = {At.x + Renderer.TextOffset().x, At.y + Renderer.TextOffset().y};
    L.ShadowAt = {At.x + Renderer.ShadowOffset().x, At.y + Renderer.ShadowOffset().y};

    // The mask's geometry, measured as DrawText measures it: the label's font turned by the angle.
    TCanvas Canvas;
    Canvas.Font = Label.Font();
    if (E.Angle() != 0) Canvas.Font.Escapement = int(E.Angle()) * 10;
    TAAFont Measure(&Canvas);
    Measure.SetQuality(Renderer.Quality());
    Measure.SetTextLayout(Renderer.TextLayout());
    TPoint Turned{0, 0};
    L.Mask = Measure.Mask().TextExtentAndOrigin(Text, Turned);
    const int Scale = Measure.Mask().Scale();

    TSvgDocument Doc;
    Doc.Width = L.Width;
    Doc.Height = L.Height;
    std::string& Out = Doc.Text;
    Out.reserve(64 << 10);
    Out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"" +
           Num(L.Width) + "\" height=\"" + Num(L.Height) + "\" viewBox=\"0 0 " + Num(L.Width) + " " +
           Num(L.Height) + "\">\n<title>" + XmlText(Text) + "</title>\n";
    if (!Label.Effect().Transparent()) {
        Out += "<g id=\"background\">\n";
        Background(Out, Label, L);
        Out += "</g>\n";
        Doc.Layers.push_back({"background", false});
    }

    // The glyphs at the supersampling size, as the mask lays them out, scaled back to pixels.
    std::vector<TTextRasterizer::TCellGlyph> Glyphs;
    if (!Text.empty() && L.Mask.cx > 0 && L.Mask.cy > 0) {
        TFont Big = Canvas.Font;
        Big.Height *= Scale;
        Big.Width *= Scale;
        Glyphs = TTextRasterizer::Instance().CellOutline(Big, Text, Renderer.TextLayout().Scaled(Scale));
    }
    if (Glyphs.empty()) {
        Out += "</svg>\n";
        return Doc;
    }

    const bool Outline = E.Outline();
    const int Spray = E.Spray();
    const TAAShadow& Shadow = E.Shadow();
    const TAATexture& Tex = E.Texture();
    const bool Textured = Tex.Enabled() && !Tex.Picture().Empty();
    const bool Graded = !Textured && E.Gradual().Enabled();
    const bool Painted = Textured || Graded || E.Noise() > 0;
    const std::string TextColor = ColorText(Label.Font().Color);

    Out += "<defs>\n";
    // The mask's shape: the cell turned about the point the mask starts it at, then mirrored in the
    // mask's box (the mirrors flip the mask, not the paint).
    std::string Place;
    if (E.HorzMirror()) Place += "translate(" + Num(L.Mask.cx) + " 0) scale(-1 1) ";
    if (E.VertMirror()) Place += "translate(0 " + Num(L.Mask.cy) + ") scale(1 -1) ";
    Place += "translate(" + Num(Turned.x) + " " + Num(Turned.y) + ")";
    const int Escapement = Canvas.Font.Escapement;
    if (Escapement % 3600 != 0) Place += " rotate(" + Num(-Escapement / 10.0, 3) + ")";
    Out += "<g id=\"glyphs\" transform=\"" + Place + "\">\n";
    for (std::size_t I = 0; I < Glyphs.size(); ++I) {
        Out += "<path id=\"glyph" + std::to_string(I) + "\"";
        if (Glyphs[I].Flags & 2 /* FT_OUTLINE_EVEN_ODD_FILL */)
            Out += " fill-rule=\"evenodd\" clip-rule=\"evenodd\"";
        Out += " d=\"";
        GlyphPath(Out, Glyphs[I], 1.0 / Scale);
        Out += "\"/>\n";
    }
    Out += "</g>\n";
    const bool ShadowBlurs = Shadow.Enabled() && (Shadow.Blur() > 0 || Spray > 0);
    if (ShadowBlurs) MaskFilter(Out, "shadowblur", L, Spray, Shadow.Blur());
    const bool TextBlurs = E.Blur() > 0 || Spray > 0;
    // A filled shape cuts the paint out as a clip path (vector in PDF too); a stroke or a blurred
    // shape needs a soft mask.
    const bool Clipped = !Outline && !TextBlurs;
    if (TextBlurs) MaskFilter(Out, "textblur", L, Spray, E.Blur());
    if (Painted) {
        if (Textured)
            Texture(Out, Tex, TextColor, L);
        else if (Graded)
            Gradient(Out, E.Gradual(), L);
        if (E.Noise() > 0) NoiseFilter(Out, E.Noise(), L);
        if (Clipped) {
            // A clip path takes shapes, not groups: each glyph with the group's placement.
            Out += "<clipPath id=\"textclip\">\n";
            for (std::size_t I = 0; I < Glyphs.size(); ++I)
                Out += "<use xlink:href=\"#glyph" + std::to_string(I) + "\" transform=\"translate(" +
                       Num(L.TextAt.x) + " " + Num(L.TextAt.y) + ") " + Place + "\"/>\n";
            Out += "</clipPath>\n";
        } else {
            Out += "<mask id=\"textmask\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"" +
                   Num(L.Width) + "\" height=\"" + Num(L.Height) + "\">\n<g transform=\"translate(" +
                   Num(L.TextAt.x) + " " + Num(L.TextAt.y) + ")\"><use xlink:href=\"#glyphs\" " +
                   InkPaint("#ffffff", Outline) + (TextBlurs ? " filter=\"url(#textblur)\"" : "") +
                   "/></g>\n</mask>\n";
        }
    }
    const int Margin = Renderer.StyleMargin(), Reach = Renderer.StrokeReach();
    const TAAGlow& Glow = E.Glow();
    const TAAInnerShadow& Inner = E.InnerShadow();
    const TAABevel& Bevel = E.Bevel();
    if (Glow.Enabled()) {
        const double Size = Margin - Reach; // the glow's own reach at the draw scale
        Out += FilterRegion("glowfilter", L.Mask, Margin + 2) +
               "<feMorphology in=\"SourceAlpha\" operator=\"dilate\" radius=\"" + Num(Size / 4, 2) +
               "\" result=\"spread\"/>\n<feGaussianBlur in=\"spread\" stdDeviation=\"" + Num(Size / 4, 2) +
               "\" result=\"soft\"/>\n<feFlood flood-color=\"" + ColorText(Glow.Color()) +
               "\"/>\n<feComposite in2=\"soft\" operator=\"in\"/>\n</filter>\n";
    }
    if (Inner.Enabled()) {
        const int Dx = std::clamp(Inner.OffsetX(), -20, 20), Dy = std::clamp(Inner.OffsetY(), -20, 20);
        const int Blur = std::clamp(Inner.Blur(), 0, 50);
        // Beyond the glyphs' box the inverted alpha is space too, as the renderer counts it.
        Out += FilterRegion("innershadowfilter", L.Mask, std::abs(Dx) + std::abs(Dy) + Blur + 2) +
               "<feComponentTransfer in=\"SourceAlpha\" result=\"space\"><feFuncA type=\"table\" "
               "tableValues=\"1 0\"/></feComponentTransfer>\n<feOffset in=\"space\" dx=\"" + Num(Dx) + "\" dy=\"" +
               Num(Dy) + "\" result=\"moved\"/>\n<feGaussianBlur in=\"moved\" stdDeviation=\"" + Num(Blur / 3.0, 2) +
               "\" result=\"soft\"/>\n<feFlood flood-color=\"" + ColorText(Inner.Color()) +
               "\"/>\n<feComposite in2=\"soft\" operator=\"in\"/>\n<feComposite in2=\"SourceAlpha\" "
               "operator=\"in\"/>\n</filter>\n";
    }
    if (Bevel.Enabled()) {
        const int Size = std::clamp(Bevel.Size(), 1, 50);
        // A light 45 degrees high gives a flat surface sin 45 = 0.707: brighter is highlight, darker
        // shadow, each stretched to full strength.
        Out += FilterRegion("bevelfilter", L.Mask, 2) + "<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"" +
               Num(Size / 2.0, 2) + "\" result=\"bump\"/>\n<feDiffuseLighting in=\"bump\" surfaceScale=\"" +
               Num(Size) + "\" diffuseConstant=\"1\" lighting-color=\"#ffffff\" result=\"light\"><feDistantLight "
               "azimuth=\"" + Num(-Bevel.Angle()) + "\" elevation=\"45\"/></feDiffuseLighting>\n"
               "<feColorMatrix in=\"light\" type=\"matrix\" values=\"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3.41 0 0 0 -2.41\" "
               "result=\"lit\"/>\n<feFlood flood-color=\"" + ColorText(Bevel.Highlight()) +
               "\"/>\n<feComposite in2=\"lit\" operator=\"in\" result=\"hi\"/>\n"
               "<feColorMatrix in=\"light\" type=\"matrix\" values=\"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 -1.41 0 0 0 1\" "
               "result=\"shade\"/>\n<feFlood flood-color=\"" + ColorText(Bevel.ShadowColor()) +
               "\"/>\n<feComposite in2=\"shade\" operator=\"in\" result=\"lo\"/>\n<feMerge><feMergeNode "
               "in=\"hi\"/><feMergeNode in=\"lo\"/></feMerge>\n<feComposite in2=\"SourceAlpha\" "
               "operator=\"in\"/>\n</filter>\n";
    }
    Out += "</defs>\n";

    const auto Opacity = [](unsigned Percent) {
        return Percent >= 100 ? std::string() : " opacity=\"" + Num(Percent / 100.0, 3) + "\"";
    };
    if (Shadow.Enabled()) {
        const unsigned Alpha = unsigned(Shadow.Alpha()) * E.Alpha() / 100;
        Doc.Layers.push_back({"shadow", ShadowBlurs});
        Out += "<g id=\"shadow\" transform=\"translate(" + Num(L.ShadowAt.x) + " " + Num(L.ShadowAt.y) +
               ")\"" + Opacity(Alpha) + "><use xlink:href=\"#glyphs\" " +
               SilhouettePaint(ColorText(Shadow.Color()), Outline, Reach) +
               (ShadowBlurs ? " filter=\"url(#shadowblur)\"" : "") + "/></g>\n";
    }
    const auto StyleLayer = [&](const char* Id, bool Raster, int Percent, const std::string& Use) {
        Doc.Layers.push_back({Id, Raster});
        Out += std::string("<g id=\"") + Id + "\" transform=\"translate(" + Num(L.TextAt.x) + " " + Num(L.TextAt.y) +
               ")\"" + Opacity(unsigned(std::clamp(Percent, 0, 100)) * E.Alpha() / 100) + "><use xlink:href=\"#glyphs\" " +
               Use + "/></g>\n";
    };
    if (Glow.Enabled())
        StyleLayer("glow", true, Glow.Alpha(), SilhouettePaint("#000000", Outline, Reach) + " filter=\"url(#glowfilter)\"");
    if (E.Stroke2().Enabled())
        StyleLayer("stroke2", false, E.Stroke2().Alpha(), SilhouettePaint(ColorText(E.Stroke2().Color()), Outline, Reach));
    if (E.Stroke().Enabled())
        StyleLayer("stroke", false, E.Stroke().Alpha(),
                   SilhouettePaint(ColorText(E.Stroke().Color()), Outline, Renderer.StrokeWidth(E.Stroke())));
    if (Painted) {
        const std::string Fill = Textured || Graded ? "url(#paint)" : TextColor;
        // The filter paints the whole box first; the mask then cuts the text out of it.
        Doc.Layers.push_back({"text", !Clipped || E.Noise() > 0});
        Out += std::string("<g id=\"text\" ") +
               (Clipped ? "clip-path=\"url(#textclip)\"" : "mask=\"url(#textmask)\"") + Opacity(E.Alpha()) +
               "><rect x=\"" + Num(L.TextAt.x) + "\" y=\"" + Num(L.TextAt.y) + "\" width=\"" +
               Num(L.Mask.cx) + "\" height=\"" + Num(L.Mask.cy) + "\" fill=\"" + Fill + "\"" +
               (E.Noise() > 0 ? " filter=\"url(#noise)\"" : "") + "/></g>\n";
    } else {
        Doc.Layers.push_back({"text", TextBlurs});
        Out += "<g id=\"text\" transform=\"translate(" + Num(L.TextAt.x) + " " + Num(L.TextAt.y) + ")\"" +
               Opacity(E.Alpha()) + "><use xlink:href=\"#glyphs\" " + InkPaint(TextColor, Outline) +
               (TextBlurs ? " filter=\"url(#textblur)\"" : "") + "/></g>\n";
    }
    if (Inner.Enabled())
        StyleLayer("innershadow", true, Inner.Alpha(), InkPaint("#000000", Outline) + " filter=\"url(#innershadowfilter)\"");
    if (Bevel.Enabled())
        StyleLayer("bevel", true, Bevel.Depth(), InkPaint("#000000", Outline) + " filter=\"url(#bevelfilter)\"");
    Out += "</svg>\n";
    return Doc;
}

void SaveAsSvg(TAALabelEngine& Label, const std::string& FileName) {
    WriteFileAtomically(FileName, LabelToSvg(Label).Text);
}

TCoverageLayer ShadowCoverage(TAALabelEngine& Label) {
    TCoverageLayer Layer;
    TAAFontEx& Renderer = Label.Renderer();
    const TAAEffect& E = Renderer.Effect();
    const TAAShadow& Shadow = E.Shadow();
    if (!Shadow.Enabled() || Label.Caption().empty()) return Layer;
    const TPoint At = Label.TextPosition();
    Layer.At = {At.x + Renderer.ShadowOffset().x, At.y + Renderer.ShadowOffset().y};
    Layer.Color = Shadow.Color();
    // The steps of DrawText up to the shadow, with the same seeded random draws.
    TCanvas Canvas;
    Canvas.Font = Label.Font();
    if (E.Angle() != 0) Canvas.Font.Escapement = int(E.Angle()) * 10;
    TAAFont Font(&Canvas);
    Font.SetQuality(Renderer.Quality());
    Font.SetTextLayout(Renderer.TextLayout());
    TAAMask& M = Font.Mask();
    AARandomRestart();
    M.DrawMask(Label.Caption());
    if (E.Outline()) M.OutlineMask();
    if (E.Spray() > 0) M.SprayMask(E.Spray());
    if (E.HorzMirror()) M.MirrorHorz();
    if (E.VertMirror()) M.MirrorVert();
    // With strokes the shadow is cast by the stroked outline, drawn from the margin's corner.
    if (const int Reach = Renderer.StrokeReach(); Reach > 0) {
        const int Margin = Renderer.StyleMargin();
        TAAMask Padded(&Font);
        PaddedMask(M, Margin, Padded);
        std::vector<float> Distance;
        EdgeDistance(Padded, false, Distance);
        WidenedCoverage(Distance, Padded.Width(), Padded.Height(), Reach, M);
        Layer.At = {Layer.At.x - Margin, Layer.At.y - Margin};
    }
    if (Shadow.Blur() > 0) M.BlurMask(Shadow.Blur());
    // The blender's opacity: percent to a factor of 256, at most 256.
    const unsigned Percent = std::min(unsigned(Shadow.Alpha()) * E.Alpha() / 100, 255u);
    const unsigned Factor = std::min(Percent * 256u / 100u, 256u);
    Layer.Coverage.SetSize(M.Width(), M.Height());
    for (int y = 0; y < M.Height(); ++y) {
        const std::uint8_t* Src = M.ScanLine(y);
        std::uint8_t* Dst = Layer.Coverage.ScanLine(y);
        for (int x = 0; x < M.Width(); ++x)
            Dst[x] = std::uint8_t((unsigned(Src[x]) * Factor) >> 8);
    }
    return Layer;
}
