// The --set parser and the property writers on arbitrary PATH=VALUE lines against a real label,
// then one render: every value gives a picture or an EGlyphora, never undefined arithmetic.
#include "FuzzTarget.h"

#include "platform/ImageLimits.h"
#include "platform/Types.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"
#include "render/AACtrls/PreviewSettings.h"

#include <QApplication>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static int Argc = 3;
    static char Arg0[] = "fuzz", Arg1[] = "-platform", Arg2[] = "offscreen";
    static char* Argv[] = {Arg0, Arg1, Arg2, nullptr};
    static QApplication* App = new QApplication(Argc, Argv);
    (void)App;
    ImageLimits().MaxJobBytes = std::uint64_t(24) << 20;
    TAALabel Label;
    ApplyStartupLook(Label);
    Label.SetCaption(u"福A");
    SetLabelPropertyFromText(Label, "Font.Height", "-24");
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    std::size_t At = 0;
    int Lines = 0;
    while (At <= Text.size() && Lines++ < 8) {
        const std::size_t End = std::min(Text.find('\n', At), Text.size());
        const std::string Line = Text.substr(At, End - At);
        At = End + 1;
        const auto Eq = Line.find('=');
        if (Eq == std::string::npos) continue;
        // Picture paths would read files named by the input; the decoders have their own target.
        if (Line.find("Picture") != std::string::npos || Line.find("BackGround=") != std::string::npos) continue;
        try {
            SetLabelPropertyFromText(Label, Line.substr(0, Eq), Line.substr(Eq + 1));
        } catch (const EGlyphora&) {
        }
    }
    try {
        Label.Paint();
        TBitmap24 Target(64, 64);
        TCanvas Canvas(&Target);
        Label.PaintTo(Canvas);
    } catch (const EGlyphora&) {
    }
    return 0;
}
