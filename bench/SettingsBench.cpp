// A change of a settings control until the preview has been painted again, in the real main window
// with the program's own scripts at the default window size: the control's change event, the script
// round trip (toolbar copy, style font name, UpdateControl writing the label's effect), the label's
// re-render and its paint. One frame at 60 Hz is 16.7 ms. Also: undo and redo of one step to the
// repainted preview (the whole design put back and shown in the controls), and saving a document
// that carries a 1 MB texture picture.
#include "app/DataModule.h"
#include "app/DesignHistory.h"
#include "app/DocumentCommands.h"
#include "app/EffectToolbars.h"
#include "app/Glyphora.h"
#include "app/SettingsPanel.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
struct TDesigner {
    QTemporaryDir Folder, Cache;
    std::unique_ptr<TDataModule1> Data;
    std::unique_ptr<TfrmGlyphora> Window;
};
TDesigner* Designer = nullptr;

// The program's gui script without the symbol library, which no settings change touches.
void WriteScripts(const QString& Folder) {
    QFile::link(GLYPHORA_BIN_DIR "/Libs", Folder + "/Libs");
    QFile Gui(Folder + "/gui.py");
    Gui.open(QIODevice::WriteOnly);
    Gui.write(QByteArray("REAL_GUI = r'") + GLYPHORA_SCRIPTS_DIR + "/gui.py'\n" +
              "exec(compile(open(REAL_GUI, encoding='ascii').read(), REAL_GUI, 'exec'))\n"
              "def GuiInit():\n"
              "    label = _label()\n"
              "    label.Caption = PREVIEW_TEXT\n"
              "    labelstate.apply_default_look(label, FontManager.GetFontName(0))\n");
    QFile Crypto(Folder + "/crypto.py");
    Crypto.open(QIODevice::WriteOnly);
}

void Repainted() {
    Designer->Window->Label()->repaint();
}

// Alternates a spin edit between two values: every iteration is one real change.
void SpinChange(benchmark::State& State, const char* Name, int A, int B) {
    auto* Edit = Designer->Window->findChild<QSpinBox*>(Name);
    if (!Edit) {
        State.SkipWithError("no such control");
        return;
    }
    const int Start = Edit->value();
    const int Renders = Designer->Window->Label()->RenderCount();
    bool Flip = false;
    for (auto _ : State) {
        Edit->setValue((Flip = !Flip) ? A : B);
        Repainted();
    }
    State.counters["renders_per_change"] =
        double(Designer->Window->Label()->RenderCount() - Renders) / double(State.iterations());
    Edit->setValue(Start);
    State.SetItemsProcessed(State.iterations());
}

void BM_RoundTrip_PanelAngle(benchmark::State& State) {
    SpinChange(State, "seAngle", 10, 20);
}
void BM_RoundTrip_PanelShadowBlur(benchmark::State& State) {
    SpinChange(State, "seShadowBlur", 40, 60);
}
void BM_RoundTrip_PanelSize(benchmark::State& State) {
    SpinChange(State, "seFontSize", 133, 140);
}
void BM_RoundTrip_ToolbarNoise(benchmark::State& State) {
    SpinChange(State, "dxbNoise", 30, 60);
}

void BM_RoundTrip_PanelGradual(benchmark::State& State) {
    QCheckBox* Switch = Designer->Window->SettingsPanel->cbGradual;
    const bool Start = Switch->isChecked();
    for (auto _ : State) {
        Switch->toggle();
        Repainted();
    }
    Switch->setChecked(Start);
    State.SetItemsProcessed(State.iterations());
}

// The render alone, for comparison: what the round trip adds is the difference.
void BM_RenderOnly_DefaultLook(benchmark::State& State) {
    TAALabel& Label = *Designer->Window->Label();
    for (auto _ : State) {
        Label.SetCaption(Label.Caption()); // re-renders unconditionally
        Repainted();
    }
    State.SetItemsProcessed(State.iterations());
}

// One step (the shadow's blur from the panel), then undo and redo in turn: each iteration is one.
void BM_UndoRedo_ShadowBlur(benchmark::State& State) {
    TfrmGlyphora& W = *Designer->Window;
    W.History()->Start();
    auto* Blur = W.findChild<QSpinBox*>("seShadowBlur");
    Blur->setValue(Blur->value() == 40 ? 60 : 40);
    W.History()->Flush();
    const int Renders = W.Label()->RenderCount();
    bool Undo = true;
    for (auto _ : State) {
        (Undo ? W.dxBarUndo : W.dxBarRedo)->trigger();
        Undo = !Undo;
        Repainted();
    }
    State.counters["renders_per_step"] = double(W.Label()->RenderCount() - Renders) / double(State.iterations());
    State.SetItemsProcessed(State.iterations());
}

// Save of a design whose texture is a 1 MB picture file (noise does not compress).
void BM_SaveDocument_Texture1MB(benchmark::State& State) {
    TfrmGlyphora& W = *Designer->Window;
    const QString Picture = Designer->Folder.filePath("noise.bmp"), Doc = Designer->Folder.filePath("bench.sym");
    QImage Noise(580, 580, QImage::Format_RGB888);
    for (int Y = 0; Y < Noise.height(); ++Y)
        for (int X = 0; X < Noise.width(); ++X) Noise.setPixel(X, Y, QRandomGenerator::global()->generate());
    Noise.save(Picture, "BMP");
    SetLabelPropertyFromText(*W.Label(), "Effect.FontEffect.Texture.Picture", Picture.toStdString());
    SetLabelPropertyFromText(*W.Label(), "Effect.FontEffect.Texture.Enabled", "1");
    for (auto _ : State)
        W.Documents()->SaveSymFile(Doc);
    State.counters["document_MiB"] = double(QFileInfo(Doc).size()) / (1 << 20);
    State.SetItemsProcessed(State.iterations());
}

BENCHMARK(BM_RoundTrip_PanelAngle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoundTrip_PanelShadowBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoundTrip_PanelSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoundTrip_PanelGradual)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoundTrip_ToolbarNoise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderOnly_DefaultLook)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UndoRedo_ShadowBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveDocument_Texture1MB)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    TDesigner D;
    qputenv("XDG_CACHE_HOME", D.Cache.path().toUtf8());
    WriteScripts(D.Folder.path());
    D.Data = std::make_unique<TDataModule1>();
    D.Data->ApplySkin();
    D.Window = std::make_unique<TfrmGlyphora>(*D.Data, TDesignerOptions{D.Folder.path().toStdString(), false});
    D.Window->Loaded();
    D.Window->FormCreate();
    D.Window->show();
    QCoreApplication::processEvents();
    Designer = &D;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Designer = nullptr;
    return 0;
}
