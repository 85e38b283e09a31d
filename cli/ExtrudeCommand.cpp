// glyphora extrude TEXT -o FILE.stl|.obj [--font NAME] [--depth MM] [--height MM]: the text as a
// closed solid for a slicer. Loads the font layer and the GLU tessellator only (no toolkit, no GL
// context).
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "platform/ImageLimits.h"
#include "platform/TextRasterizer.h"
#include "scene3d/TextSolid.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

double ParseMillimetres(const std::string& Text, const std::string& Name) {
    double Value = 0;
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (R.ec != std::errc() || R.ptr != Text.data() + Text.size() || !std::isfinite(Value) || Value <= 0 ||
        Value > 10000)
        throw EUsage(Name + " needs a length in millimetres above 0 and up to 10000, not '" + Text + "'");
    return Value;
}

} // namespace

int RunExtrudeCommand(const std::vector<std::string>& Args) {
    std::string Text, Output;
    bool HaveText = false;
    TFont Font;
    Font.Name = "\xE5\xAE\x8B\xE4\xBD\x93"; // 宋体, as the outline exports
    Font.Charset = GB2312_CHARSET;
    TSolidOptions Options;
    TArgReader R(Args, "extrude");
    while (R.Next()) {
        const std::string& Name = R.Name();
        if (R.Positional()) {
            if (HaveText) throw EUsage("unexpected argument '" + Name + "' (TEXT is already '" + Text + "')");
            Text = Name;
            HaveText = true;
        } else if (Name == "-o" || Name == "--output") {
            Output = R.Take();
        } else if (Name == "--font") {
            Font.Name = R.Take();
            if (Font.Name.empty()) throw EUsage("--font needs a face name");
        } else if (Name == "--depth") {
            Options.DepthMm = ParseMillimetres(R.Take(), "--depth");
        } else if (Name == "--height") {
            Options.HeightMm = ParseMillimetres(R.Take(), "--height");
        } else if (Name == "--memory-limit") {
            ImageLimits().MaxJobBytes = ParseMemoryLimit(R.Take());
        } else {
            R.Unknown();
        }
    }
    if (!HaveText) throw EUsage("extrude needs TEXT");
    if (Output.empty()) throw EUsage("extrude needs -o FILE.stl or FILE.obj");
    const std::u16string Units = Utf8ToUtf16(Text);
    std::size_t Length = 0;
    for (const char16_t Unit : Units) Length += (Unit & 0xFC00) != 0xDC00; // a surrogate pair is one character
    if (Length > MaxSolidTextLength)
        throw EUsage("TEXT has " + std::to_string(Length) + " characters; extrude takes at most " +
                     std::to_string(MaxSolidTextLength) + ", as a design's caption");
    try {
        SolidFormatOf(Output);
    } catch (const EGlyphora& E) {
        throw EUsage(E.what());
    }
    // fontconfig always finds some face; a name it does not know must not pass unnoticed.
    TTextRasterizer& Fonts = TTextRasterizer::Instance();
    if (!Fonts.KnowsFamily(Font.Name))
        std::fprintf(stderr, "glyphora: warning: no font \"%s\" is installed; drawing with \"%s\"\n", Font.Name.c_str(),
                     Fonts.MatchedFamily(Font).c_str());
    SaveSolid(BuildTextSolid(Font, Units, Options), Output);
    return 0;
}
