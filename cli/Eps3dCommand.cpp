// glyphora eps-3d TEXT -o FILE [--font NAME] [--extrusion X]: the text as projected 3D glyphs in an
// EPS file, the export the main window's "Save As EPS" makes. Needs no display: the GL context is
// EGL's surfaceless one.
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "platform/ImageLimits.h"
#include "platform/OffscreenGL.h"
#include "platform/TextRasterizer.h"
#include "scene3d/EpsPrint.h"

#include <charconv>
#include <cmath>
#include <thread>

namespace {

float ParseExtrusion(const std::string& Text) {
    double Value = 0;
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (R.ec != std::errc() || R.ptr != Text.data() + Text.size() || !std::isfinite(Value) || Value < 0 ||
        Value > 100)
        throw EUsage("--extrusion needs a number from 0 to 100 (em units), not '" + Text + "'");
    return float(Value);
}

} // namespace

int RunEps3dCommand(const std::vector<std::string>& Args) {
    TEps3dOptions O;
    bool HaveText = false;
    TArgReader R(Args, "eps-3d");
    while (R.Next()) {
        const std::string& Name = R.Name();
        if (R.Positional()) {
            if (HaveText) throw EUsage("unexpected argument '" + Name + "' (TEXT is already given)");
            O.Text = Utf8ToUtf16(Name);
            HaveText = true;
        } else if (Name == "-o" || Name == "--output")
            O.FileName = R.Take();
        else if (Name == "--font")
            O.FontName = R.Take();
        else if (Name == "--extrusion")
            O.Extrusion = ParseExtrusion(R.Take());
        else if (Name == "--memory-limit")
            ImageLimits().MaxJobBytes = ParseMemoryLimit(R.Take());
        else
            R.Unknown();
    }
    if (!HaveText) throw EUsage("eps-3d needs the TEXT to draw");
    if (O.FileName.empty()) throw EUsage("eps-3d needs an output file: -o FILE.eps");
    if (O.FontName.empty()) throw EUsage("--font needs a face name");
    // Before the second thread starts, which reads the environment.
    TOffscreenGL::PrepareDriverEnvironment();
    // The font configuration loads on the second core while this one loads the GL driver, the
    // larger of the two; the glyphs' first use of a font waits for it. A failure there is met
    // again, and reported, at that use.
    std::jthread WarmFonts([] {
        try {
            TTextRasterizer::WarmUp();
        } catch (...) {
        }
    });
    ExportEps3d(O);
    return 0;
}
