// The render command: a hidden effect label built with the designer's start-up look, the options
// and --set writes applied through the label's property table, one render, then the BMP (the buffer)
// or the PNG (white transparent), or the design as SVG or PDF, written atomically.
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "export/PdfExport.h"
#include "export/RasterExport.h"
#include "export/SvgExport.h"
#include "platform/ImageLimits.h"
#include "platform/TextRasterizer.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/PreviewSettings.h"
#include "render/AACtrls/LabelProperties.h"
#include "render/AACtrls/PresetLook.h"
#include "render/AACtrls/ScaledPicture.h"

#include <QApplication>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct TSetting {
    std::string Path, Value;
};

struct TRenderOptions {
    std::string Text;
    std::string Output;
    std::string Document; // --doc: a saved design instead of TEXT
    std::optional<std::string> FontName;
    std::optional<int> Size;
    std::optional<std::string> Color;
    std::optional<std::string> Background;
    std::optional<std::string> Preset; // --preset: a named look, before every other setting
    std::vector<TSetting> Settings;
    TPngCompression Compression = TPngCompression::pcFast;
    std::optional<std::uint64_t> MemoryLimit;
    bool Alpha = false; // --alpha: a PNG with real transparency
    bool Cut = false;   // --cut: the cutting outlines as an SVG
    // The print size: --scale, or --dpi with the picture's physical width or height (without one,
    // a design pixel is a screen pixel of 1/96 inch).
    std::optional<double> Scale, Dpi, WidthMm, HeightMm;
};

double ParsePositive(const std::string& Text, const std::string& Name, double High) {
    double Value = 0;
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (R.ec != std::errc() || R.ptr != Text.data() + Text.size() || !std::isfinite(Value) || Value <= 0 || Value > High)
        throw EUsage(Name + " needs a number above 0 and up to " + std::to_string(int(High)) + ", not '" + Text + "'");
    return Value;
}

std::string KindName(const TPropInfo& Info) {
    switch (Info.Kind) {
    case TPropKind::pkInteger:
        return "integer";
    case TPropKind::pkBoolean:
        return "boolean";
    case TPropKind::pkColor:
        return "colour";
    case TPropKind::pkString:
        return "text";
    case TPropKind::pkWideString:
        return "text";
    case TPropKind::pkPicture:
        return "picture file";
    case TPropKind::pkEnum:
    case TPropKind::pkSet: {
        std::string R = Info.Kind == TPropKind::pkSet ? "set of " : "";
        for (std::size_t K = 0; K < Info.EnumNames.size(); ++K)
            R += (K ? "|" : "") + Info.EnumNames[K];
        return R;
    }
    }
    return "";
}

TRenderOptions ParseRender(const std::vector<std::string>& Args) {
    TRenderOptions O;
    bool HaveText = false;
    TArgReader R(Args, "render");
    while (R.Next()) {
        const std::string& Name = R.Name();
        if (R.Positional()) {
            if (HaveText) throw EUsage("unexpected argument '" + Name + "' (TEXT is already '" + O.Text + "')");
            O.Text = Name;
            HaveText = true;
        } else if (Name == "-o" || Name == "--output")
            O.Output = R.Take();
        else if (Name == "--doc")
            O.Document = R.Take();
        else if (Name == "--font")
            O.FontName = R.Take();
        else if (Name == "--size")
            O.Size = ParseIntOption(R.Take(), "--size", 1, 32767);
        else if (Name == "--color" || Name == "--colour")
            O.Color = R.Take();
        else if (Name == "--background")
            O.Background = R.Take();
        else if (Name == "--preset")
            O.Preset = R.Take();
        else if (Name == "--png-compression") {
            const std::string V = R.Take();
            if (V == "fast")
                O.Compression = TPngCompression::pcFast;
            else if (V == "best")
                O.Compression = TPngCompression::pcBest;
            else
                throw EUsage("--png-compression is fast or best, not '" + V + "'");
        } else if (Name == "--memory-limit") {
            const std::string V = R.Take();
            std::uint64_t Bytes = 0;
            if (!ParseByteSize(V, Bytes))
                throw EUsage("--memory-limit needs a size such as 512M or 2G, not '" + V + "'");
            O.MemoryLimit = Bytes;
        } else if (Name == "--scale") {
            O.Scale = ParsePositive(R.Take(), "--scale", 100);
        } else if (Name == "--dpi") {
            O.Dpi = ParsePositive(R.Take(), "--dpi", 9600);
        } else if (Name == "--width-mm") {
            O.WidthMm = ParsePositive(R.Take(), "--width-mm", 10000);
        } else if (Name == "--height-mm") {
            O.HeightMm = ParsePositive(R.Take(), "--height-mm", 10000);
        } else if (Name == "--alpha") {
            O.Alpha = true;
        } else if (Name == "--cut") {
            O.Cut = true;
        } else if (Name == "--set") {
            const std::string S = R.Take();
            const auto Eq = S.find('=');
            if (Eq == std::string::npos || Eq == 0) throw EUsage("--set needs PATH=VALUE, not '" + S + "'");
            O.Settings.push_back({S.substr(0, Eq), S.substr(Eq + 1)});
        } else
            R.Unknown();
    }
    if (!O.Document.empty()) {
        if (HaveText) throw EUsage("render --doc takes its text from the document, not '" + O.Text + "'");
    } else {
        if (!HaveText) throw EUsage("render needs the TEXT to draw (or --doc FILE.sym)");
    }
    if (O.Output.empty()) throw EUsage("render needs an output file: -o FILE.bmp, FILE.png, FILE.svg, FILE.pdf or FILE.sym");
    const bool Vector = EndsWithNoCase(O.Output, ".svg") || EndsWithNoCase(O.Output, ".pdf");
    if (!Vector && !EndsWithNoCase(O.Output, ".bmp") && !EndsWithNoCase(O.Output, ".png") &&
        !EndsWithNoCase(O.Output, ".sym")) {
        const std::size_t Slash = O.Output.find_last_of('/');
        const std::size_t Dot = O.Output.find_last_of('.');
        const std::string Ext =
            Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash) ? "" : O.Output.substr(Dot);
        throw EUsage("unknown picture format '" + Ext + "' (bmp, png, svg, pdf, sym)");
    }
    // A vector document of no text is a valid, empty picture; the raster formats need ink to size.
    if (O.Document.empty() && O.Text.empty() && !Vector) throw EUsage("TEXT is empty");
    if (O.Cut && !EndsWithNoCase(O.Output, ".svg")) throw EUsage("--cut writes an SVG: -o FILE.svg");
    if (O.Alpha && !EndsWithNoCase(O.Output, ".png")) throw EUsage("--alpha is for a PNG: -o FILE.png");
    if ((O.WidthMm || O.HeightMm) && !O.Dpi) throw EUsage("--width-mm and --height-mm need --dpi");
    if (O.WidthMm && O.HeightMm) throw EUsage("give --width-mm or --height-mm, not both (the picture keeps its shape)");
    if (O.Scale && (O.WidthMm || O.HeightMm)) throw EUsage("--scale and a physical size both set the size; give one");
    return O;
}

// Qt's own diagnostics would break the one-line contract of stderr.
void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// The label is a widget; a headless run needs an application object but never a display. It is
// never deleted: the launcher ends the process right after the job, and tearing the toolkit down
// first would only cost time.
void StartHeadlessToolkit() {
    if (QApplication::instance()) return;
    qInstallMessageHandler(QuietMessages);
    static int Argc = 3;
    static char Arg0[] = "glyphora", Arg1[] = "-platform", Arg2[] = "offscreen";
    static char* Argv[] = {Arg0, Arg1, Arg2, nullptr};
    static QApplication* App = new QApplication(Argc, Argv);
    (void)App;
}

// The presets on offer; a damaged file costs one line on stderr, never the job.
std::vector<TPreset> OfferedPresets() {
    return LoadPresets([](const std::string& Line) { std::fprintf(stderr, "glyphora: warning: %s\n", Line.c_str()); });
}

int Render(const TRenderOptions& O, TDocumentLoader LoadDocument, TDocumentSaver SaveDocument, TCutWriter WriteCut) {
    // The font configuration (fontconfig reads some sixty files) loads on the second core while the
    // toolkit starts on this one; a failure there is met again, and reported, at the first use.
    std::jthread WarmFonts([] {
        try {
            TTextRasterizer::Instance();
        } catch (...) {
        }
    });
    StartHeadlessToolkit();
    WarmFonts.join();
    if (O.MemoryLimit) ImageLimits().MaxJobBytes = *O.MemoryLimit;
    TAALabel Label;
    ApplyStartupLook(Label);
    if (O.Document.empty())
        Label.SetCaption(Utf8ToUtf16(O.Text));
    else if (LoadDocument)
        LoadDocument(Label, O.Document);
    else
        throw EGlyphora("render --doc is not available in this build (it needs the application scripts)");
    if (O.Preset) {
        const std::vector<TPreset> Presets = OfferedPresets();
        const TPreset* P = FindPreset(Presets, *O.Preset);
        if (!P) throw EUsage("no preset is called '" + *O.Preset + "' (glyphora render --list-presets lists them)");
        ApplyPreset(Label, *P);
    }
    try {
        if (O.FontName) SetLabelPropertyFromText(Label, "Font.Name", *O.FontName);
        if (O.Size) SetLabelProperty(Label, "Font.Height", std::int64_t(-*O.Size));
        if (O.Color)
            Label.SetFont([&] {
                TFont F = Label.Font();
                F.Color = ParseColor(*O.Color, "--color");
                return F;
            }());
        if (O.Background) Label.Effect().SetBackColor(ParseColor(*O.Background, "--background"));
        for (const TSetting& S : O.Settings)
            SetLabelPropertyFromText(Label, S.Path, S.Value);
    } catch (const EPropertyError& E) {
        throw EUsage(E.what());
    }
    // fontconfig always finds some face; a name it does not know must not pass unnoticed.
    const std::string& Face = Label.Font().Name;
    TTextRasterizer& Fonts = TTextRasterizer::Instance();
    if (!Fonts.KnowsFamily(Face))
        std::fprintf(stderr, "glyphora: warning: no font \"%s\" is installed; drawing with \"%s\"\n", Face.c_str(),
                     Fonts.MatchedFamily(Label.Font()).c_str());
    if (EndsWithNoCase(O.Output, ".sym")) {
        // The design itself, not a picture: what the designer's Save writes, read back by render --doc.
        if (!SaveDocument)
            throw EGlyphora("writing a .sym document is not available in this build (it needs the application scripts)");
        for (const TSetting& S : O.Settings) {
            const TPropInfo* Info = FindLabelProperty(S.Path);
            if (S.Path != "Caption" && Info && Info->Path.rfind("Font.", 0) != 0 && Info->Path.rfind("Effect.", 0) != 0)
                std::fprintf(stderr, "glyphora: warning: %s is no part of a design document; it is left out\n",
                             Info->Path.c_str());
        }
        SaveDocument(Label, O.Output);
        return 0;
    }
    // A print size: the design drawn again by the engine at that size.
    std::unique_ptr<TAALabel> PrintSize;
    if (O.Scale || O.Dpi) {
        Label.AdjustSize();
        double Scale = O.Scale ? *O.Scale : *O.Dpi / 96;
        if (O.WidthMm) Scale = *O.WidthMm / 25.4 * *O.Dpi / std::max(Label.width(), 1);
        if (O.HeightMm) Scale = *O.HeightMm / 25.4 * *O.Dpi / std::max(Label.height(), 1);
        if (Scale > 100) throw EGlyphora("the print size asks for " + std::to_string(int(Scale)) + " times the design's size (at most 100)");
        if (Scale != 1) PrintSize = ScaledLabel(Label, Scale);
    }
    TAALabel& Picture = PrintSize ? *PrintSize : Label;
    const std::uint32_t Density = O.Dpi ? PixelsPerMetreOfDpi(*O.Dpi) : 0;
    if (O.Cut) {
        if (!WriteCut) throw EGlyphora("--cut is not available in this build (it needs the glyph tessellator)");
        WriteCut(Picture, O.Output);
        return 0;
    }
    if (EndsWithNoCase(O.Output, ".svg")) {
        SaveAsSvg(Picture, O.Output);
        return 0;
    }
    if (EndsWithNoCase(O.Output, ".pdf")) {
        SaveAsPdf(Picture, O.Output);
        return 0;
    }
    if (O.Alpha) {
        SaveAsAlphaPng(Picture, O.Output, O.Compression, Density);
        return 0;
    }
    if (EndsWithNoCase(O.Output, ".png")) {
        // The PNG is the label painted over white, not its buffer: the label stays unloaded, so the
        // job draws its picture once, in PaintTo.
        SaveAsPng(Picture, O.Output, O.Compression, Density);
    } else {
        // A label made in code renders its buffer on its first paint.
        Picture.Paint();
        // The BMP is the label's buffer, which a transparent label never renders.
        if (Picture.Effect().Transparent())
            throw EGlyphora("Effect.Transparent is set: a transparent label keeps no picture to write as BMP "
                            "(a .png output works)");
        SaveAsBmp(Picture, O.Output);
    }
    return 0;
}

} // namespace

static bool ListsProperties(const std::vector<std::string>& Args) {
    if (std::find(Args.begin(), Args.end(), "--list-presets") != Args.end()) {
        StartHeadlessToolkit(); // presets are checked on a label
        for (const TPreset& P : OfferedPresets())
            std::printf("%s\n", P.Name.c_str());
        return true;
    }
    if (std::find(Args.begin(), Args.end(), "--list-properties") == Args.end()) return false;
    PrintRenderProperties();
    return true;
}

int RunRenderCommand(const std::vector<std::string>& Args) {
    return ListsProperties(Args) ? 0 : Render(ParseRender(Args), nullptr, nullptr, nullptr);
}

int RunRenderCommandWith(const std::vector<std::string>& Args, TDocumentLoader LoadDocument,
                         TDocumentSaver SaveDocument, TCutWriter WriteCut) {
    return ListsProperties(Args) ? 0 : Render(ParseRender(Args), LoadDocument, SaveDocument, WriteCut);
}

void PrintRenderHelp() {
    std::printf("defaults: the designer's start-up look:\n  %s\n\n", StartupLookSummary().c_str());
}

void PrintRenderProperties() {
    std::printf("Properties of the label for --set PATH=VALUE (as scripts write them on AALabel1):\n");
    for (const TPropInfo& Info : LabelProperties())
        std::printf("  %-38s %s\n", Info.Path.c_str(), KindName(Info).c_str());
    std::printf("\nValues: colours as CSS/SVG names (red, steelblue), #RGB, #RRGGBB, the property names\n"
                "(clRed, clWindowText) or a TColor number; enumerations by name or number; booleans 1/0 or\n"
                "true/false; a picture property takes a PNG, BMP, JPEG or ICO file (empty: no picture).\n"
                "\nStart-up look (the defaults of render, as the designer starts):\n");
    for (const auto& [Path, Value] : StartupLook())
        std::printf("  %s=%s\n", Path.c_str(), Value.c_str());
}

std::string StartupLookSummary() {
    std::string S;
    std::size_t LineStart = 0;
    for (const auto& [Path, Value] : StartupLook()) {
        const std::string Short = Path.rfind("Effect.FontEffect.", 0) == 0 ? Path.substr(18) : Path;
        const std::string Item = Short + "=" + Value;
        if (!S.empty()) S += ",";
        if (!S.empty() && S.size() - LineStart + Item.size() > 92) {
            S += "\n  ";
            LineStart = S.size();
        } else if (!S.empty()) {
            S += " ";
        }
        S += Item;
    }
    return S;
}
