// The export scene: the text at the origin, centred on it, the camera at (0, 0, 5) looking at it.
#include "scene3d/EpsPrint.h"

#include "platform/OffscreenGL.h"
#include "scene3d/GLScenePrinter.h"
#include "scene3d/PostScriptSceneOutput.h"


TEpsPrintScene::TEpsPrintScene() {
    TFont Font;
    Font.Name = "宋体";
    Font.Charset = GB2312_CHARSET;
    Font.Height = -11;
    Text.SetFont(Font);
    Text.SetText(u"test\u6d4b\u8bd5");
    TGLTextAdjust Adjust;
    Adjust.SetHorz(haCenter);
    Adjust.SetVert(vaCenter);
    Text.SetAdjust(Adjust);
    Viewer.Objects = {&Text};
}

void TEpsPrintScene::SetSymbol(const TFont& Font, const std::u16string& Caption) {
    TFont Copy = Font;
    Copy.Charset = GB2312_CHARSET;
    Text.SetFont(Copy);
    Text.SetText(Caption);
}

void TEpsPrintScene::PrintEps() {
    TPostScriptScenePrintOutput Output;
    TGLScenePrinter Printer(Output);
    Printer.PrintScene(Viewer);
    if (!FOutputFileName.empty()) Output.SaveDocument(FOutputFileName);
}

void ExportEps3d(const TEps3dOptions& Options) {
    // The context and the font manager come first, so that they outlive the scene at exit.
    static TEpsPrintScene& Scene = []() -> TEpsPrintScene& {
        TOffscreenGL::Instance();
        FontManagerInstance();
        static TEpsPrintScene Made;
        return Made;
    }();
    TFont Font = Scene.Text.Font().Data();
    Font.Name = Options.FontName;
    Scene.SetSymbol(Font, Options.Text);
    Scene.Text.SetExtrusion(Options.Extrusion);
    Scene.FOutputFileName = Options.FileName;
    Scene.PrintEps();
}
