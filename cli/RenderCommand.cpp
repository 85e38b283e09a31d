// The render command: a label engine built with the designer's start-up look, the options and --set
// writes applied through the label's property table, one render, then the BMP (the buffer) or the
// PNG (white transparent), or the design as SVG or PDF, written atomically. The same job runs each
// line of a batch.
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "export/PdfExport.h"
#include "export/RasterExport.h"
#include "export/SvgExport.h"
#include "platform/ImageLimits.h"
#include "platform/TextRasterizer.h"
#include "cli/RenderJob.h"
#include "render/AAEngine/AALabelEngine.h"
#include "render/AAEngine/LabelProperties.h"
#include "render/AAEngine/PresetLook.h"
#include "render/AAEngine/PreviewSettings.h"
#include "render/AAEngine/ScaledPicture.h"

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

// The whole of Text must be the number: "12x", " 3" and an empty string are refused. from_chars
// also accepts "inf" and "nan", hence the test for a finite value, and it ignores the locale, so
// the decimal sign is a point everywhere. 0 is excluded, High is allowed.
double ParsePositive(const std::string& Text, const std::string& Name, double High) {
    double Value = 0;
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (R.ec != std::errc() || R.ptr != Text.data() + Text.size() || !std::isfinite(Value) || Value <= 0 || Value > High)
        throw EUsage(Name + " needs a number above 0 and up to " + std::to_string(int(High)) + ", not '" + Text + "'");
    return Value;
}

// The type column of --list-properties. An enumeration is spelled out as its value names joined by
// bars, a set the same way after "set of ".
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

// Reads the arguments in one pass and leaves the rules between options to CheckRenderOptions, so
// those rules do not depend on the order of the options. An option given twice keeps its last
// value, while --set entries pile up in the order written, which is the order RunRenderJob applies
// them in.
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
            // Only the first equals sign splits, so "Caption=a=b" sets Caption to "a=b". An empty
            // value is allowed, an empty path is not.
            const auto Eq = S.find('=');
            if (Eq == std::string::npos || Eq == 0) throw EUsage("--set needs PATH=VALUE, not '" + S + "'");
            O.Settings.push_back({S.substr(0, Eq), S.substr(Eq + 1)});
        } else
            R.Unknown();
    }
    CheckRenderOptions(O, HaveText);
    return O;
}

} // namespace

// Checks the options against each other before anything is drawn or written; the first rule broken
// is thrown as EUsage. HaveText says whether a TEXT was given at all, which O.Text cannot tell: an
// empty TEXT is accepted for SVG and PDF, a missing one is refused.
void CheckRenderOptions(const TRenderOptions& O, bool HaveText) {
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
        // A dot before the last slash belongs to a folder name: "out.d/pic" is reported with an
        // empty extension, not as '.d/pic'.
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
}

// True for a job that reads or writes a design document; RunRenderJob then takes its label from
// Hooks.MakeDocumentLabel when that hook is set.
bool IsDocumentJob(const TRenderOptions& O) {
    return !O.Document.empty() || EndsWithNoCase(O.Output, ".sym");
}

const std::vector<TPreset>& OfferedPresets() {
    // Read and checked once a process (a batch asks for them once a job); a damaged file costs one
    // line on stderr, never the job.
    static const std::vector<TPreset> Presets =
        LoadPresets([](const std::string& Line) { std::fprintf(stderr, "glyphora: warning: %s\n", Line.c_str()); });
    return Presets;
}

const TPreset& OfferedPreset(const std::string& Name) {
    const TPreset* P = FindPreset(OfferedPresets(), Name);
    if (!P) throw EUsage("no preset is called '" + Name + "' (glyphora render --list-presets lists them)");
    return *P;
}

// Runs one job from its options to the file. The layers go on in a fixed order: the start-up look,
// the text or the document, the preset, the named options, then the --set writes, so a later one
// wins where two write the same property. After that the output's extension picks the writer.
// Hooks may be empty: a missing loader, saver or cut writer is an error only for a job that needs
// it, and warnings then go to stderr.
void RunRenderJob(const TRenderOptions& O, const TRenderHooks& Hooks) {
    const TDocumentLoader LoadDocument = Hooks.LoadDocument;
    const TDocumentSaver SaveDocument = Hooks.SaveDocument;
    const TCutWriter WriteCut = Hooks.WriteCut;
    // A picture job draws on the engine alone; the scripts of a document job hold a label of their own.
    std::unique_ptr<TAALabelEngine> Made;
    if (IsDocumentJob(O) && Hooks.MakeDocumentLabel)
        Made = Hooks.MakeDocumentLabel();
    else
        Made = std::make_unique<TAALabelEngine>();
    TAALabelEngine& Label = *Made;
    ApplyStartupLook(Label);
    if (O.Document.empty())
        Label.SetCaption(Utf8ToUtf16(O.Text));
    else if (LoadDocument)
        LoadDocument(Label, O.Document);
    else
        throw EGlyphora("render --doc is not available in this build (it needs the application scripts)");
    if (O.Preset) ApplyPreset(Label, OfferedPreset(*O.Preset));
    try {
        if (O.FontName) SetLabelPropertyFromText(Label, "Font.Name", *O.FontName);
        // The size is stored with its sign turned: --size 48 writes -48 to Font.Height.
        if (O.Size) SetLabelProperty(Label, "Font.Height", std::int64_t(-*O.Size));
        // The colour is changed in a copy of the current font, so the name and height set just
        // above are kept.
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
    const auto Warn = [&](const std::string& Line) {
        if (Hooks.Warn)
            Hooks.Warn(Line);
        else
            std::fprintf(stderr, "glyphora: warning: %s\n", Line.c_str());
    };
    if (!Fonts.KnowsFamily(Face))
        Warn("no font \"" + Face + "\" is installed; drawing with \"" + Fonts.MatchedFamily(Label.Font()) + "\"");
    if (EndsWithNoCase(O.Output, ".sym")) {
        // The design itself, not a picture: what the designer's Save writes, read back by render --doc.
        if (!SaveDocument)
            throw EGlyphora("writing a .sym document is not available in this build (it needs the application scripts)");
        // Settings of Caption, Font and Effect pass silently; any other known property was applied
        // to the label but gets a warning that the saved file will lack it.
        for (const TSetting& S : O.Settings) {
            const TPropInfo* Info = FindLabelProperty(S.Path);
            if (S.Path != "Caption" && Info && Info->Path.rfind("Font.", 0) != 0 && Info->Path.rfind("Effect.", 0) != 0)
                Warn(Info->Path + " is no part of a design document; it is left out");
        }
        SaveDocument(Label, O.Output);
        return;
    }
    // A print size: the design drawn again by the engine at that size.
    std::unique_ptr<TAALabelEngine> PrintSize;
    if (O.Scale || O.Dpi) {
        Label.AdjustSize();
        // --scale wins over --dpi, which then only sets the density handed to the PNG writers.
        // With --dpi alone the design counts as drawn at 96 dots per inch: --dpi 300 gives 300 /
        // 96 = 3.125.
        double Scale = O.Scale ? *O.Scale : *O.Dpi / 96;
        // Millimetres to inches to pixels, over the design's own width: 100 mm at 300 dpi is about
        // 1181 pixels, so a label 400 pixels wide is scaled by about 2.95. The max keeps a label
        // of no width from dividing by zero.
        if (O.WidthMm) Scale = *O.WidthMm / 25.4 * *O.Dpi / std::max(Label.Width(), 1);
        if (O.HeightMm) Scale = *O.HeightMm / 25.4 * *O.Dpi / std::max(Label.Height(), 1);
        // From the command line only a physical size can exceed this: --scale stops at 100, and
        // the highest --dpi, 9600, gives exactly 100.
        if (Scale > 100) throw EGlyphora("the print size asks for " + std::to_string(int(Scale)) + " times the design's size (at most 100)");
        // At exactly 1, as with --dpi 96, the label itself is the picture and no second engine is
        // made.
        if (Scale != 1) PrintSize = ScaledEngine(Label, Scale);
    }
    TAALabelEngine& Picture = PrintSize ? *PrintSize : Label;
    const std::uint32_t Density = O.Dpi ? PixelsPerMetreOfDpi(*O.Dpi) : 0;
    // Comes before the plain SVG branch because a cut file also ends in .svg and would otherwise
    // be written as an ordinary drawing.
    if (O.Cut) {
        if (!WriteCut) throw EGlyphora("--cut is not available in this build (it needs the glyph tessellator)");
        WriteCut(Picture, O.Output);
        return;
    }
    if (EndsWithNoCase(O.Output, ".svg")) {
        SaveAsSvg(Picture, O.Output);
        return;
    }
    if (EndsWithNoCase(O.Output, ".pdf")) {
        SaveAsPdf(Picture, O.Output);
        return;
    }
    // Tested ahead of the plain PNG, since the extension alone cannot tell the two apart.
    if (O.Alpha) {
        SaveAsAlphaPng(Picture, O.Output, O.Compression, Density);
        return;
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
}


// Builds an argument list in the form ParseRender reads: with a text, "render -o a.png --size 40
// -- Hello"; with a document, "render --doc a.sym -o b.png". The "--" keeps a text such as "-x"
// from being taken for an option.
std::vector<std::string> RenderCommandLine(const TRenderOptions& O) {
    std::vector<std::string> A{"render"};
    if (O.Document.empty())
        A.insert(A.end(), {"--", O.Text});
    else
        A.insert(A.end(), {"--doc", O.Document});
    // Options after "--" would be words: the text goes last.
    std::vector<std::string> Options{"-o", O.Output};
    if (O.FontName) Options.insert(Options.end(), {"--font", *O.FontName});
    if (O.Size) Options.insert(Options.end(), {"--size", std::to_string(*O.Size)});
    if (O.Color) Options.insert(Options.end(), {"--color", *O.Color});
    if (O.Background) Options.insert(Options.end(), {"--background", *O.Background});
    if (O.Preset) Options.insert(Options.end(), {"--preset", *O.Preset});
    if (O.Alpha) Options.push_back("--alpha");
    if (O.MemoryLimit) Options.insert(Options.end(), {"--memory-limit", std::to_string(*O.MemoryLimit)});
    for (const TSetting& S : O.Settings)
        Options.insert(Options.end(), {"--set", S.Path + "=" + S.Value});
    if (O.Document.empty()) {
        // A starts with "render", so this appends just "--" and the text; the command word then
        // goes in front.
        Options.insert(Options.end(), A.begin() + 1, A.end());
        Options.insert(Options.begin(), "render");
        return Options;
    }
    A.insert(A.end(), Options.begin(), Options.end());
    return A;
}

// Answers the two listing options and returns whether it did. It searches the arguments before
// ParseRender sees them, so "render --list-presets" works without the TEXT and output file a job
// needs. Given both, it prints only the presets.
static bool ListsProperties(const std::vector<std::string>& Args) {
    if (std::find(Args.begin(), Args.end(), "--list-presets") != Args.end()) {
        for (const TPreset& P : OfferedPresets())
            std::printf("%s\n", P.Name.c_str());
        return true;
    }
    if (std::find(Args.begin(), Args.end(), "--list-properties") == Args.end()) return false;
    PrintRenderProperties();
    return true;
}

static int Render(const TRenderOptions& O, const TRenderHooks& Hooks) {
    // Set before the second thread starts and before the job runs, so the whole job works under
    // one limit.
    if (O.MemoryLimit) ImageLimits().MaxJobBytes = *O.MemoryLimit;
    // The font configuration (fontconfig reads some sixty files) loads on the second core while
    // this one builds the label and applies the options; the first use of a font waits for it. A
    // failure there is met again, and reported, at that use.
    std::jthread WarmFonts([] {
        // An exception leaving the thread's function would end the process, so it is swallowed
        // here. The jthread joins when Render returns or throws, so the warm-up does not outlive
        // this call.
        try {
            TTextRasterizer::WarmUp();
        } catch (...) {
        }
    });
    RunRenderJob(O, Hooks);
    return 0;
}

// With no hooks a picture job runs in full, but --doc, --cut and a .sym output end in the error
// that this build lacks them.
int RunRenderCommand(const std::vector<std::string>& Args) {
    return ListsProperties(Args) ? 0 : Render(ParseRender(Args), {});
}

int RunRenderCommandWith(const std::vector<std::string>& Args, const TRenderHooks& Hooks) {
    return ListsProperties(Args) ? 0 : Render(ParseRender(Args), Hooks);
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
                "A line break (a real newline) in TEXT or Caption starts a new line (a new column with\n"
                "Effect.Vertical=1); a backslash followed by n is just those two characters.\n"
                "\nStart-up look (the defaults of render, as the designer starts):\n");
    for (const auto& [Path, Value] : StartupLook())
        std::printf("  %s=%s\n", Path.c_str(), Value.c_str());
}

// Joins the start-up look as "name=value, name=value" and breaks it into lines for the help text,
// each further line indented by two spaces to match the first one in PrintRenderHelp.
std::string StartupLookSummary() {
    std::string S;
    std::size_t LineStart = 0;
    for (const auto& [Path, Value] : StartupLook()) {
        // 18 is the length of "Effect.FontEffect.", so the two must change together; other paths
        // are printed whole.
        const std::string Short = Path.rfind("Effect.FontEffect.", 0) == 0 ? Path.substr(18) : Path;
        const std::string Item = Short + "=" + Value;
        if (!S.empty()) S += ",";
        // S already ends in the comma here. A line of 80 characters with its comma still takes an
        // item of 12 (92 in all), while one of 13 starts a new line. LineStart is set after the
        // indent, so those two spaces do not count.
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
