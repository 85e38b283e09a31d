// SVG and PDF of the design, checked by real renderers: librsvg's rsvg-convert draws the SVG and
// poppler's pdftocairo the PDF (pdfimages lists its pictures), both at four times the size, and
// their ink must cover the same shape as the effect renderer's own picture at four times the size.
#include "PngReader.h"
#include "export/PdfExport.h"
#include "export/PngExport.h"
#include "export/SvgExport.h"
#include "platform/AtomicFile.h"
#include "platform/TextRasterizer.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"
#include "render/AACtrls/PreviewSettings.h"

#include <QApplication>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

fs::path TempDir() {
    static const fs::path D = [] {
        fs::path P = fs::temp_directory_path() / ("glyphora-vector-" + std::to_string(::getpid()));
        fs::remove_all(P);
        fs::create_directories(P);
        return P;
    }();
    return D;
}

using TSettings = std::vector<std::pair<std::string, std::string>>;

std::unique_ptr<TAALabel> MakeLabel(const std::string& Text, int Size, const TSettings& Settings) {
    auto Label = std::make_unique<TAALabel>();
    ApplyStartupLook(*Label);
    Label->SetCaption(Utf8ToUtf16(Text));
    SetLabelPropertyFromText(*Label, "Font.Height", std::to_string(-Size));
    for (const auto& [Path, Value] : Settings)
        SetLabelPropertyFromText(*Label, Path, Value);
    return Label;
}

// A picture as RGB rows, whoever drew it.
struct TPicture3 {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgb;
};

TPicture3 FromPng(const TReadPng& P) {
    TPicture3 R{P.Width, P.Height, {}};
    R.Rgb.resize(std::size_t(P.Width) * P.Height * 3);
    for (int y = 0; y < P.Height; ++y)
        for (int x = 0; x < P.Width; ++x) {
            const std::uint8_t* S = P.At(x, y);
            // Over white, as the picture's background is.
            for (int c = 0; c < 3; ++c)
                R.Rgb[(std::size_t(y) * P.Width + x) * 3 + c] =
                    std::uint8_t((S[c] * S[3] + 255 * (255 - S[3])) / 255);
        }
    return R;
}

TPicture3 EngineRender(TAALabel& Label) {
    Label.Paint();
    const TBitmap24& B = Label.GetBitmap();
    TPicture3 R{B.Width(), B.Height(), {}};
    R.Rgb.resize(std::size_t(B.Width()) * B.Height() * 3);
    for (int y = 0; y < B.Height(); ++y) {
        const std::uint8_t* S = B.ScanLine(y);
        for (int x = 0; x < B.Width(); ++x)
            for (int c = 0; c < 3; ++c)
                R.Rgb[(std::size_t(y) * B.Width() + x) * 3 + c] = S[3 * x + 2 - c];
    }
    return R;
}

std::string Shell(const std::string& Command) {
    const int Status = std::system((Command + " 2>&1").c_str());
    return Status == 0 ? std::string() : "failed: " + Command;
}

TPicture3 DrawSvg(const std::string& Svg, int Zoom, const std::string& Name) {
    const fs::path In = TempDir() / (Name + ".svg"), Out = TempDir() / (Name + ".svg.png");
    WriteFileAtomically(In.string(), Svg);
    EXPECT_EQ(
        Shell("rsvg-convert -z " + std::to_string(Zoom) + " -o '" + Out.string() + "' '" + In.string() + "'"),
        "");
    const TReadPng P = ReadPng(Out.string());
    EXPECT_TRUE(P.Ok) << Name;
    return FromPng(P);
}

// Poppler reads the PDF and draws it through its cairo back end (its own Splash rasteriser smooths
// pictures it enlarges, which would blur a raster layer's edges beyond the layer itself).
TPicture3 DrawPdf(const std::string& Pdf, int Zoom, const std::string& Name) {
    const fs::path Out = TempDir() / (Name + ".pdf");
    EXPECT_EQ(Shell("pdftocairo -png -singlefile -r " + std::to_string(96 * Zoom) + " '" + Pdf + "' '" +
                    Out.string() + "'"),
              "");
    const TReadPng P = ReadPng(Out.string() + ".png");
    EXPECT_TRUE(P.Ok) << Name;
    return FromPng(P);
}

// Ink: a pixel at least about half covered by the text, the shadow or their paint.
bool Ink(const TPicture3& P, int X, int Y) {
    if (X < 0 || Y < 0 || X >= P.Width || Y >= P.Height) return false;
    const std::uint8_t* C = &P.Rgb[(std::size_t(Y) * P.Width + X) * 3];
    return (255 - C[0]) + (255 - C[1]) + (255 - C[2]) > 200;
}

// Intersection over union of the two inks, at the best shift of up to a pixel of the design (the
// two pictures round the text's position at different sizes).
double InkOverlap(const TPicture3& A, const TPicture3& B, int Slack) {
    double Best = 0;
    for (int Dy = -Slack; Dy <= Slack; ++Dy)
        for (int Dx = -Slack; Dx <= Slack; ++Dx) {
            long Both = 0, Either = 0;
            const int W = std::max(A.Width, B.Width + Dx), H = std::max(A.Height, B.Height + Dy);
            for (int y = std::min(0, Dy); y < H; ++y)
                for (int x = std::min(0, Dx); x < W; ++x) {
                    const bool InA = Ink(A, x, y), InB = Ink(B, x - Dx, y - Dy);
                    Both += InA && InB;
                    Either += InA || InB;
                }
            if (Either > 0) Best = std::max(Best, double(Both) / double(Either));
        }
    return Best;
}

// The mean colour of the ink in each third of the picture, across and down: where a gradient runs
// and which way, whether the texture and the noise keep the paint's colour.
std::vector<std::array<double, 3>> InkColours(const TPicture3& P) {
    std::vector<std::array<double, 3>> Sum(6, {0, 0, 0});
    std::vector<long> Count(6, 0);
    for (int y = 0; y < P.Height; ++y)
        for (int x = 0; x < P.Width; ++x) {
            if (!Ink(P, x, y)) continue;
            const std::uint8_t* C = &P.Rgb[(std::size_t(y) * P.Width + x) * 3];
            for (const int Band : {x * 3 / P.Width, 3 + y * 3 / P.Height}) {
                for (int c = 0; c < 3; ++c)
                    Sum[std::size_t(Band)][std::size_t(c)] += C[c];
                ++Count[std::size_t(Band)];
            }
        }
    for (std::size_t B = 0; B < 6; ++B)
        for (double& V : Sum[B])
            V /= std::max(Count[B], 1L);
    return Sum;
}

double ColourDistance(const TPicture3& A, const TPicture3& B) {
    const auto CA = InkColours(A), CB = InkColours(B);
    double Worst = 0;
    for (std::size_t Band = 0; Band < CA.size(); ++Band)
        for (int c = 0; c < 3; ++c)
            Worst = std::max(Worst, std::abs(CA[Band][std::size_t(c)] - CB[Band][std::size_t(c)]));
    return Worst;
}

const std::string Fx = "Effect.FontEffect.";

// An 8 x 8 two-colour check as the texture picture.
std::string TextureFile() {
    const std::string Path = (TempDir() / "check.png").string();
    WriteFileAtomically(Path, EncodePng(8, 8, [](int Y, std::uint8_t* Rgba) {
                            for (int X = 0; X < 8; ++X, Rgba += 4) {
                                const bool Dark = (X < 4) != (Y < 4);
                                Rgba[0] = Dark ? 20 : 250, Rgba[1] = Dark ? 40 : 200,
                                Rgba[2] = Dark ? 160 : 0;
                                Rgba[3] = 255;
                            }
                        }));
    return Path;
}

struct TDesign {
    const char* Name;
    TSettings Settings;
    // Settings in pixels that the picture at four times the size needs four times as large.
    TSettings Settings4;
    bool PixelOutline = false; // the outline is an edge filter two pixels wide at any size
};

std::vector<TDesign> Designs() {
    const TSettings NoShadow{{Fx + "Shadow.Enabled", "0"}};
    auto With = [](TSettings A, const TSettings& B) {
        A.insert(A.end(), B.begin(), B.end());
        return A;
    };
    std::vector<TDesign> D;
    D.push_back({"plain", NoShadow, {}});
    for (const char* Style :
         {"gsLeftToRight", "gsRightToLeft", "gsTopToBottom", "gsBottomToTop", "gsCenterToLR", "gsCenterToTB"})
        D.push_back({Style,
                     With(NoShadow, {{Fx + "Gradual.Enabled", "1"},
                                     {Fx + "Gradual.Style", Style},
                                     {Fx + "Gradual.StartColor", "#d02010"},
                                     {Fx + "Gradual.EndColor", "#1030c0"}}),
                     {}});
    D.push_back({"shadow",
                 {{Fx + "Shadow.Enabled", "1"},
                  {Fx + "Shadow.Blur", "30"},
                  {Fx + "Shadow.OffsetX", "3"},
                  {Fx + "Shadow.OffsetY", "2"}},
                 {{Fx + "Shadow.OffsetX", "12"}, {Fx + "Shadow.OffsetY", "8"}}});
    D.push_back({"outline", With(NoShadow, {{Fx + "Outline", "1"}}), {}, true});
    D.push_back({"rotation and mirrors",
                 With(NoShadow, {{Fx + "Angle", "30"}, {Fx + "HorzMirror", "1"}, {Fx + "VertMirror", "1"}}),
                 {}});
    D.push_back({"right angle", With(NoShadow, {{Fx + "Angle", "90"}, {Fx + "HorzMirror", "1"}}), {}});
    D.push_back({"texture",
                 With(NoShadow, {{Fx + "Texture.Enabled", "1"}, {Fx + "Texture.Picture", TextureFile()}}),
                 {}});
    D.push_back({"noise", With(NoShadow, {{Fx + "Noise", "60"}}), {}});
    D.push_back({"uncovered characters", NoShadow, {}});
    D.push_back({"double outline",
                 With(NoShadow, {{Fx + "Stroke.Enabled", "1"},
                                 {Fx + "Stroke.Width", "2"},
                                 {Fx + "Stroke.Color", "#202020"},
                                 {Fx + "Stroke2.Enabled", "1"},
                                 {Fx + "Stroke2.Width", "3"},
                                 {Fx + "Stroke2.Color", "#2040c0"}}),
                 {{Fx + "Stroke.Width", "8"}, {Fx + "Stroke2.Width", "12"}}});
    D.push_back({"stroked outline with its shadow",
                 {{Fx + "Shadow.Enabled", "1"},
                  {Fx + "Shadow.Blur", "0"},
                  {Fx + "Shadow.OffsetX", "3"},
                  {Fx + "Shadow.OffsetY", "3"},
                  {Fx + "Stroke.Enabled", "1"},
                  {Fx + "Stroke.Width", "2"},
                  {Fx + "Stroke.Color", "#e0e0e0"}},
                 {{Fx + "Shadow.OffsetX", "12"}, {Fx + "Shadow.OffsetY", "12"}, {Fx + "Stroke.Width", "8"}}});
    return D;
}

} // namespace

// Every design of the table, through both renderers, against the engine at four times the size.
TEST(VectorExport, SvgAndPdfInkMatchTheEngineAtFourTimesTheSize) {
    constexpr int Size = 60, Zoom = 4;
    for (const TDesign& D : Designs()) {
        SCOPED_TRACE(D.Name);
        const std::string Text = std::string(D.Name) == "uncovered characters" ? "福\U0010FFFD寿" : "福寿";
        auto Small = MakeLabel(Text, Size, D.Settings);
        TSettings Big = D.Settings;
        Big.insert(Big.end(), D.Settings4.begin(), D.Settings4.end());
        auto Large = MakeLabel(Text, Size * Zoom, Big);
        const TPicture3 Engine = EngineRender(*Large);
        // The outline keeps its two pixels at any size in the engine: the document of the large
        // design is the one to compare, drawn at its own size.
        TAALabel& Exported = D.PixelOutline ? *Large : *Small;
        const int DrawZoom = D.PixelOutline ? 1 : Zoom;
        const TSvgDocument Svg = LabelToSvg(Exported);
        std::string Name = D.Name;
        std::replace(Name.begin(), Name.end(), ' ', '-');
        const TPicture3 FromSvg = DrawSvg(Svg.Text, DrawZoom, Name);
        const std::string Pdf = (TempDir() / (Name + ".pdf")).string();
        SaveAsPdf(Exported, Pdf);
        const TPicture3 FromPdf = DrawPdf(Pdf, DrawZoom, Name);
        EXPECT_NEAR(FromSvg.Width, Engine.Width, 2 * Zoom);
        EXPECT_NEAR(FromSvg.Height, Engine.Height, 2 * Zoom);
        const double SvgOverlap = InkOverlap(Engine, FromSvg, Zoom),
                     PdfOverlap = InkOverlap(Engine, FromPdf, Zoom);
        EXPECT_GE(SvgOverlap, 0.95);
        EXPECT_GE(PdfOverlap, 0.95);
        std::printf("%-22s SVG %.3f  PDF %.3f\n", D.Name, SvgOverlap, PdfOverlap);
        EXPECT_LE(ColourDistance(Engine, FromSvg), 40);
        EXPECT_LE(ColourDistance(Engine, FromPdf), 40);
    }
}

// The layer styles do not vanish from a document: each is its own layer in the renderer's order,
// the strokes as curves, glow, inner shadow and bevel as filters (pictures in the PDF); librsvg
// draws the glow beyond the strokes and the inner shadow inside the glyphs only.
TEST(VectorExport, SvgKeepsEveryLayerStyleInOrder) {
    const TSettings Styles{{Fx + "Shadow.Enabled", "1"},       {Fx + "Stroke.Enabled", "1"},
                           {Fx + "Stroke.Width", "2"},         {Fx + "Stroke2.Enabled", "1"},
                           {Fx + "Stroke2.Width", "2"},        {Fx + "Glow.Enabled", "1"},
                           {Fx + "Glow.Size", "8"},            {Fx + "Glow.Color", "#00c000"},
                           {Fx + "Glow.Alpha", "100"},         {Fx + "InnerShadow.Enabled", "1"},
                           {Fx + "InnerShadow.Alpha", "100"},  {Fx + "Bevel.Enabled", "1"}};
    auto Label = MakeLabel("福", 60, Styles);
    const TSvgDocument Doc = LabelToSvg(*Label);
    std::vector<std::string> Ids;
    for (const TSvgLayer& L : Doc.Layers)
        Ids.push_back(L.Id + (L.Raster ? "*" : ""));
    EXPECT_EQ(Ids, (std::vector<std::string>{"background", "shadow*", "glow*", "stroke2", "stroke", "text",
                                             "innershadow*", "bevel*"}));
    const TPicture3 Styled = DrawSvg(Doc.Text, 1, "layer-styles");
    auto Plain = MakeLabel("福", 60, {{Fx + "Shadow.Enabled", "1"}});
    Plain->AdjustSize();
    // The document has the engine's size, grown by strokes and glow on every side.
    EXPECT_EQ(Styled.Width, Plain->width() + 2 * 12);
    EXPECT_EQ(Styled.Height, Plain->height() + 2 * 12);
    long Green = 0;
    for (int y = 0; y < Styled.Height; ++y)
        for (int x = 0; x < Styled.Width; ++x) {
            const std::uint8_t* C = &Styled.Rgb[(std::size_t(y) * Styled.Width + x) * 3];
            Green += C[1] > C[0] + 40 && C[1] > C[2] + 40;
        }
    EXPECT_GT(Green, 200); // the glow shows around the strokes
    // The PDF draws it too (the filter layers as pictures).
    const std::string Pdf = (TempDir() / "layer-styles.pdf").string();
    SaveAsPdf(*Label, Pdf);
    const TPicture3 FromPdf = DrawPdf(Pdf, 1, "layer-styles-pdf");
    EXPECT_GE(InkOverlap(Styled, FromPdf, 1), 0.95);
    const double EngineOverlap = InkOverlap(EngineRender(*Label), Styled, 1);
    std::printf("layer styles: engine against SVG %.3f\n", EngineOverlap);
    EXPECT_GE(EngineOverlap, 0.9);
}

namespace {
// The ink box of the picture's pixels between columns X0 and X1.
std::array<int, 4> InkBox(const TPicture3& P, int X0, int X1) {
    std::array<int, 4> B{X1, P.Height, X0, 0};
    for (int y = 0; y < P.Height; ++y)
        for (int x = std::max(X0, 0); x < std::min(X1, P.Width); ++x)
            if (Ink(P, x, y)) {
                B[0] = std::min(B[0], x), B[1] = std::min(B[1], y);
                B[2] = std::max(B[2], x + 1), B[3] = std::max(B[3], y + 1);
            }
    return B;
}
} // namespace

// A couplet set in columns, spaced and warped: the SVG places every column where the picture has it.
TEST(VectorExport, LaidOutTextIsWhereThePictureHasIt) {
    const struct {
        const char* Name;
        TSettings Settings;
    } Designs[] = {
        {"vertical", {{"Effect.Vertical", "1"}}},
        {"vertical spaced", {{"Effect.Vertical", "1"}, {"Effect.LetterSpacing", "9"}, {"Effect.LineSpacing", "130"}}},
        {"arc", {{"Effect.Warp.Style", "wsArc"}, {"Effect.Warp.Amount", "50"}, {"Effect.Alignment", "taCenter"}}},
    };
    for (const auto& D : Designs) {
        SCOPED_TRACE(D.Name);
        TSettings Settings = D.Settings;
        Settings.push_back({Fx + "Shadow.Enabled", "0"});
        auto Label = MakeLabel("春回大地\n福满人间", 60, Settings);
        const TPicture3 Engine = EngineRender(*Label);
        std::string Name = D.Name;
        std::replace(Name.begin(), Name.end(), ' ', '-');
        const TPicture3 FromSvg = DrawSvg(LabelToSvg(*Label).Text, 1, "laid-out-" + Name);
        ASSERT_EQ(FromSvg.Width, Engine.Width);
        ASSERT_EQ(FromSvg.Height, Engine.Height);
        // Each half (a column, or the ends of the bent lines) within a pixel.
        for (const auto& [X0, X1] : {std::pair{0, Engine.Width / 2}, std::pair{Engine.Width / 2, Engine.Width}}) {
            const auto A = InkBox(Engine, X0, X1), B = InkBox(FromSvg, X0, X1);
            for (int K = 0; K < 4; ++K)
                EXPECT_NEAR(A[std::size_t(K)], B[std::size_t(K)], 1) << "side " << K << " of " << X0 << ".." << X1;
        }
        EXPECT_GE(InkOverlap(Engine, FromSvg, 1), 0.9);
    }
}

// Plain text is curves only: no picture inside, and the fonts' own pieces are kept (quadratic for
// the TrueType face, cubic for the CFF one) rather than flattened into lines.
TEST(VectorExport, PlainTextIsTheFontsOwnCurves) {
    const struct {
        const char* Font;
        char Piece;
    } Faces[] = {{"AR PL UMing CN", 'Q'}, {"Noto Sans CJK SC", 'C'}};
    for (const auto& F : Faces) {
        SCOPED_TRACE(F.Font);
        auto Label = MakeLabel("福禄寿喜", 50, {{"Font.Name", F.Font}});
        const std::string Svg = LabelToSvg(*Label).Text;
        EXPECT_EQ(Svg.find("<image"), std::string::npos);
        EXPECT_NE(Svg.find(F.Piece), std::string::npos);
        EXPECT_GE(std::count(Svg.begin(), Svg.end(), 'M'), 4); // a contour or more per character
        const std::string Pdf = (TempDir() / "curves.pdf").string();
        SaveAsPdf(*Label, Pdf);
        // The PDF of plain text holds no picture either (the shadow's blur is a filter: it is off).
        auto Plain = MakeLabel("福禄寿喜", 50, {{"Font.Name", F.Font}, {Fx + "Shadow.Enabled", "0"}});
        SaveAsPdf(*Plain, Pdf);
        const fs::path List = TempDir() / "images.txt";
        ASSERT_EQ(Shell("pdfimages -list '" + Pdf + "' > '" + List.string() + "'"), "");
        std::ifstream In(List);
        std::stringstream Lines;
        Lines << In.rdbuf();
        const std::string Images = Lines.str();
        EXPECT_EQ(std::count(Images.begin(), Images.end(), '\n'), 2) << Images; // the header only
    }
}

// A design without text is a valid document in both formats, of the label's size.
TEST(VectorExport, EmptyTextIsAValidEmptyDocument) {
    auto Label = MakeLabel("", 40, {});
    const TSvgDocument Svg = LabelToSvg(*Label);
    EXPECT_GE(Svg.Width, 1);
    EXPECT_GE(Svg.Height, 1);
    const TPicture3 Drawn = DrawSvg(Svg.Text, 1, "empty");
    EXPECT_EQ(Drawn.Width, Svg.Width);
    const std::string Pdf = (TempDir() / "empty.pdf").string();
    SaveAsPdf(*Label, Pdf);
    const TPicture3 FromPdf = DrawPdf(Pdf, 1, "empty");
    EXPECT_NEAR(FromPdf.Width, Svg.Width, 1);
    for (int y = 0; y < Drawn.Height; ++y)
        for (int x = 0; x < Drawn.Width; ++x)
            ASSERT_FALSE(Ink(Drawn, x, y));
}

// Markup in the caption is text, not markup, in the document's title.
TEST(VectorExport, CaptionMarkupIsEscaped) {
    auto Label = MakeLabel("a<b>&\"c", 30, {});
    const std::string Svg = LabelToSvg(*Label).Text;
    EXPECT_NE(Svg.find("<title>a&lt;b&gt;&amp;\"c</title>"), std::string::npos);
    DrawSvg(Svg, 1, "markup");
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A layer PDF cannot express (noise is a filter) is one picture at 300 dpi in the PDF; the blurred
// shadow is the renderer's own coverage at the picture's pixels, one alpha plane in its colour.
TEST(VectorExport, PdfRasterLayersAndTheirResolution) {
    const struct {
        const char* Name;
        TSettings Settings;
        int Ppi;
    } Cases[] = {
        {"noise", {{Fx + "Shadow.Enabled", "0"}, {Fx + "Noise", "40"}}, 300},
        {"blurred shadow", {{Fx + "Shadow.Enabled", "1"}, {Fx + "Shadow.Blur", "80"}}, 96},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto Label = MakeLabel("福", 40, C.Settings);
        const std::string Pdf = (TempDir() / "layers.pdf").string(),
                          List = (TempDir() / "layers.txt").string();
        SaveAsPdf(*Label, Pdf);
        ASSERT_EQ(Shell("pdfimages -list '" + Pdf + "' > '" + List + "'"), "");
        std::ifstream In(List);
        std::string Line;
        int Images = 0;
        for (int K = 0; std::getline(In, Line); ++K) {
            if (K < 2) continue; // the header
            std::istringstream Fields(Line);
            std::vector<std::string> F{std::istream_iterator<std::string>(Fields), {}};
            ASSERT_GE(F.size(), 14u) << Line;
            ++Images;
            EXPECT_NEAR(std::stoi(F[12]), C.Ppi, 3) << Line; // x-ppi, y-ppi
            EXPECT_NEAR(std::stoi(F[13]), C.Ppi, 3) << Line;
        }
        EXPECT_GE(Images, 1);
    }
}
