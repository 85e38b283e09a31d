// Argument parsing and the render command: a hidden effect label built with the main window's form
// settings, the options and --set writes applied through the label's property table, one render,
// then the BMP (the buffer) or the PNG (white transparent) written atomically.
#include "cli/CommandLine.h"

#include "export/RasterExport.h"
#include "platform/TextRasterizer.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/PreviewSettings.h"
#include "render/AACtrls/LabelProperties.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifndef GLYPHORA_VERSION
#define GLYPHORA_VERSION "0.0.0"
#endif

namespace {

constexpr const char* UsageLine = "usage: glyphora [render TEXT -o FILE [options] | --help | --version]";

// A command line that cannot be run as given (exit status 2).
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TSetting {
    std::string Path, Value;
};

struct TRenderOptions {
    std::string Text;
    std::string Output;
    std::optional<std::string> FontName;
    std::optional<int> Size;
    std::optional<std::string> Color;
    std::optional<std::string> Background;
    std::vector<TSetting> Settings;
};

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

void PrintHelp() {
    std::printf("glyphora %s - symbol art designer\n\n", GLYPHORA_VERSION);
    std::printf(
        "usage:\n"
        "  glyphora                                 start the designer\n"
        "  glyphora render TEXT -o FILE [options]   render TEXT with its effects into FILE\n"
        "                                           FILE.bmp: the label's picture as a 24-bit BMP\n"
        "                                           FILE.png: the picture with pure white transparent\n"
        "  glyphora eps-outline TEXT -o FILE [--font NAME] [--precision N]   (not available yet)\n"
        "  glyphora eps-3d TEXT -o FILE [--font NAME] [--extrusion X]        (not available yet)\n"
        "  glyphora --help | --version\n\n"
        "render options:\n"
        "  -o, --output FILE   the picture to write (.bmp or .png); written whole or not at all\n"
        "  --font NAME         font face (default \"MS Sans Serif\")\n"
        "  --size PX           character height in pixels (default 133)\n"
        "  --color C           text colour (default clWindowText)\n"
        "  --background C      background colour (default clWindow)\n"
        "  --set PATH=VALUE    a property of the label, as scripts write it on AALabel1; repeatable,\n"
        "                      applied in order after the options above, e.g.\n"
        "                      --set Effect.FontEffect.Shadow.Enabled=1 --set Effect.Quality=aqHigh\n"
        "  --                  ends the options (for a TEXT that begins with '-')\n\n"
        "colours: #RRGGBB, a TColor integer or a name such as clRed; enumerations by name or number;\n"
        "booleans 1/0 or true/false; a picture property takes a file name (empty: no picture).\n\n"
        "Defaults are those of the designer's preview: quality aqHigh, shadow blur 88 and offset 8, 1\n"
        "(shadow off), texture mode tmStretched, auto-size on.\n\n"
        "properties (PATH for --set):\n");
    for (const TPropInfo& Info : LabelProperties())
        std::printf("  %-38s %s\n", Info.Path.c_str(), KindName(Info).c_str());
    std::printf("\nexit status: 0 success, 2 bad arguments, 1 any other failure.\n");
}

bool EndsWithNoCase(std::string_view S, std::string_view Suffix) {
    if (S.size() < Suffix.size()) return false;
    return std::equal(Suffix.begin(), Suffix.end(), S.end() - Suffix.size(), [](char A, char B) {
        return std::tolower((unsigned char)A) == std::tolower((unsigned char)B);
    });
}

int ParseSize(const std::string& Text) {
    std::size_t Used = 0;
    long V = 0;
    try {
        V = std::stol(Text, &Used);
    } catch (const std::exception&) {
        Used = 0;
    }
    if (Used != Text.size() || Text.empty() || V < 1 || V > 32767)
        throw EUsage("--size needs a whole number of pixels from 1 to 32767, not '" + Text + "'");
    return int(V);
}

TRenderOptions ParseRender(const std::vector<std::string>& Args) {
    TRenderOptions O;
    bool HaveText = false, OptionsEnded = false;
    for (std::size_t I = 0; I < Args.size(); ++I) {
        const std::string& A = Args[I];
        if (OptionsEnded || A.empty() || A[0] != '-' || A == "-") {
            if (HaveText) throw EUsage("unexpected argument '" + A + "' (TEXT is already '" + O.Text + "')");
            O.Text = A;
            HaveText = true;
            continue;
        }
        if (A == "--") {
            OptionsEnded = true;
            continue;
        }
        std::string Name = A, Value;
        bool HasValue = false;
        if (const auto Eq = A.find('='); A.rfind("--", 0) == 0 && Eq != std::string::npos) {
            Name = A.substr(0, Eq);
            Value = A.substr(Eq + 1);
            HasValue = true;
        }
        auto Take = [&]() -> std::string {
            if (HasValue) return Value;
            if (I + 1 >= Args.size()) throw EUsage(Name + " needs a value");
            return Args[++I];
        };
        if (Name == "-o" || Name == "--output")
            O.Output = Take();
        else if (Name == "--font")
            O.FontName = Take();
        else if (Name == "--size")
            O.Size = ParseSize(Take());
        else if (Name == "--color" || Name == "--colour")
            O.Color = Take();
        else if (Name == "--background")
            O.Background = Take();
        else if (Name == "--set") {
            const std::string S = Take();
            const auto Eq = S.find('=');
            if (Eq == std::string::npos || Eq == 0) throw EUsage("--set needs PATH=VALUE, not '" + S + "'");
            O.Settings.push_back({S.substr(0, Eq), S.substr(Eq + 1)});
        } else
            throw EUsage("unknown option '" + A + "' for render");
    }
    if (!HaveText) throw EUsage("render needs the TEXT to draw");
    if (O.Text.empty()) throw EUsage("TEXT is empty");
    if (O.Output.empty()) throw EUsage("render needs an output file: -o FILE.bmp or -o FILE.png");
    if (!EndsWithNoCase(O.Output, ".bmp") && !EndsWithNoCase(O.Output, ".png"))
        throw EUsage("the output file must end in .bmp or .png, not '" + O.Output + "'");
    return O;
}

// Qt's own diagnostics would break the one-line contract of stderr.
void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

int Render(const TRenderOptions& O) {
    // The label is a widget; a headless run needs an application object but never a display.
    std::unique_ptr<QApplication> App;
    if (!QApplication::instance()) {
        qInstallMessageHandler(QuietMessages);
        static int Argc = 3;
        static char Arg0[] = "glyphora", Arg1[] = "-platform", Arg2[] = "offscreen";
        static char* Argv[] = {Arg0, Arg1, Arg2, nullptr};
        App = std::make_unique<QApplication>(Argc, Argv);
    }
    TAALabel Label;
    ApplyPreviewFormSettings(Label);
    Label.SetCaption(Utf8ToUtf16(O.Text));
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
    // A label made in code renders on its first paint.
    Label.Paint();
    if (EndsWithNoCase(O.Output, ".png")) {
        SaveAsPng(Label, O.Output);
    } else {
        // The BMP is the label's buffer, which a transparent label never renders.
        if (Label.Effect().Transparent())
            throw EGlyphora("Effect.Transparent is set: a transparent label keeps no picture to write as BMP "
                            "(a .png output works)");
        SaveAsBmp(Label, O.Output);
    }
    return 0;
}

int UsageError(const std::string& Reason) {
    std::fprintf(stderr, "glyphora: %s\n%s\n", Reason.c_str(), UsageLine);
    return 2;
}

int Failure(const std::string& Reason) {
    std::string Line = Reason;
    std::replace(Line.begin(), Line.end(), '\n', ' ');
    std::fprintf(stderr, "glyphora: %s\n", Line.c_str());
    return 1;
}

} // namespace

std::optional<int> RunCommandLine(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string Command = argv[1];
    std::vector<std::string> Args(argv + 2, argv + argc);
    try {
        if (Command == "--help" || Command == "-h" || Command == "help") {
            PrintHelp();
            return 0;
        }
        if (Command == "--version") {
            std::printf("glyphora %s\n", GLYPHORA_VERSION);
            return 0;
        }
        if (Command == "render") {
            if (std::find(Args.begin(), Args.end(), "--help") != Args.end()) {
                PrintHelp();
                return 0;
            }
            return Render(ParseRender(Args));
        }
        if (Command == "eps-outline" || Command == "eps-3d")
            return Failure(Command + " is not available yet in this build");
        // Single-dash arguments belong to the toolkit (-platform, -style ...) and go to the designer.
        if (Command.rfind("--", 0) == 0) return UsageError("unknown option '" + Command + "'");
        if (Command[0] != '-') return UsageError("unknown command '" + Command + "'");
        return std::nullopt;
    } catch (const EUsage& E) {
        return UsageError(E.what());
    } catch (const std::exception& E) {
        return Failure(E.what());
    }
}
