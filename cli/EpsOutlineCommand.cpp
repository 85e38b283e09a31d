// The eps-outline command: TEXT's glyph outlines as an outline EPS, as the designer's "Save As
// EPS(outline)" writes it with the outline window's design layout; --cut writes the union of the
// glyphs as closed paths instead. No toolkit is loaded.
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "export/CutOutline.h"
#include "export/OutlineEps.h"
#include "platform/ImageLimits.h"
#include "platform/TextRasterizer.h"

#include <string>
#include <vector>

int RunEpsOutlineCommand(const std::vector<std::string>& Args) {
    std::string Text, Output;
    bool HaveText = false;
    TFont Font = DefaultOutlineFont();
    int Precision = DefaultOutlinePrecision;
    bool Cut = false;
    TArgReader R(Args, "eps-outline");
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
        } else if (Name == "--precision") {
            Precision = ParseIntOption(R.Take(), "--precision", 1, 100);
        } else if (Name == "--memory-limit") {
            ImageLimits().MaxJobBytes = ParseMemoryLimit(R.Take());
        } else if (Name == "--cut") {
            Cut = true;
        } else {
            R.Unknown();
        }
    }
    if (!HaveText) throw EUsage("eps-outline needs TEXT");
    if (Output.empty()) throw EUsage("eps-outline needs -o FILE");
    std::size_t Length = 0;
    for (const char C : Text)
        Length += (static_cast<unsigned char>(C) & 0xC0) != 0x80; // continuation bytes are no character
    if (Length > MaxOutlineTextLength)
        throw EUsage("TEXT has " + std::to_string(Length) + " characters; eps-outline takes at most " +
                     std::to_string(MaxOutlineTextLength) + ", as a design's caption");
    if (Cut)
        ExportOutlineEpsCut(Utf8ToUtf16(Text), Font, Precision, Output);
    else
        ExportOutlineEps(Utf8ToUtf16(Text), Font, Precision, Output);
    return 0;
}
