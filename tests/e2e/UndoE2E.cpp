// The designer on a real X server, driven through the X server's own input (xdotool, the XTEST
// extension) as a user's mouse and keyboard drive it: opening every auto-hidden panel leaves the
// design alone; the size typed into the toolbar is undone with Ctrl+Z and redone with Ctrl+Shift+Z
// and Ctrl+Y, pixel for pixel; a design with a texture is saved (Ctrl+S), its picture file removed,
// and reopened after New (Ctrl+N, Ctrl+O) with the same pixels. Screenshots are kept.
// Usage: e2e_undo OUTPUT_DIR
#include "E2EDriver.h"
#include "../app/DesignProbe.h"
#include "app/Designer.h"
#include "app/DesignHistory.h"
#include "app/DockPanels.h"
#include "app/DocumentCommands.h"
#include "app/EffectToolbars.h"
#include "app/Glyphora.h"
#include "app/SettingsPanel.h"
#include "browse/DictTree.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <cstdio>

namespace {
using namespace e2e;

QStringList Design(const TAALabel& Label) {
    return DesignSnapshot(Label);
}

QString Value(const TAALabel& Label, const char* Path) {
    return DesignValue(Label, Path);
}

QByteArray Pixels(const TAALabel& Label) {
    return RenderedPixels(Label);
}

void Drive(TfrmGlyphora& W) {
    TAALabel& Label = *W.Label();
    W.activateWindow();
    W.raise();
    Settle(500);
    QWidget* Preview = W.ScrollBox()->viewport();
    ClickAt(Preview, QPoint(20, 20));
    Shot(W, "u01-start");
    const QStringList Start = Design(Label);
    const QByteArray StartPixels = Pixels(Label);

    // Every auto-hidden panel opened with a click on its tab, a key pressed inside, then closed.
    int Tabs = 0;
    for (QAbstractButton* Tab : W.findChildren<QAbstractButton*>()) {
        if (!Tab->inherits("TSideTab") || !Tab->isVisible()) continue;
        ++Tabs;
        const QString Name = Tab->text();
        ClickAt(Tab);
        Settle(400);
        Shot(W, QString("u02-panel-%1").arg(Tabs));
        Keys("Down");
        ClickAt(Preview, QPoint(20, 20)); // the panel slides away
        Settle(400);
        Check(Design(Label) == Start && Pixels(Label) == StartPixels,
              "opening \"" + Name + "\" and moving in it leaves the design as it was");
    }
    Check(Tabs >= 3, QString("%1 auto-hidden panels were opened").arg(Tabs));
    Check(!W.History()->Stack().canUndo(), "opening panels made no step to undo");

    // The size typed into the toolbar, undone and redone from the keyboard.
    QSpinBox* Size = W.dxbSize;
    ClickAt(Size, QPoint(Size->width() / 3, Size->height() / 2));
    Keys("ctrl+a");
    X({"type", "--delay", "60", "180"});
    Settle(500);
    Check(Value(Label, "Font.Height") == "-180", "typing 180 into the toolbar's size sets it: " + Value(Label, "Font.Height"));
    const QStringList Sized = Design(Label);
    const QByteArray SizedPixels = Pixels(Label);
    Check(SizedPixels != StartPixels, "the preview shows the new size");
    Check(W.dxBarUndo->text() == "&Undo Size", "Edit offers " + W.dxBarUndo->text());
    Shot(W, "u03-size");
    ClickAt(Preview, QPoint(20, 20));
    Keys("ctrl+z");
    Check(Design(Label) == Start && Pixels(Label) == StartPixels, "Ctrl+Z gives back the picture pixel for pixel");
    Check(Size->value() == 133, "the toolbar shows the size again: " + QString::number(Size->value()));
    Shot(W, "u04-undone");
    Keys("ctrl+shift+z");
    Check(Design(Label) == Sized && Pixels(Label) == SizedPixels, "Ctrl+Shift+Z redoes the size");
    Keys("ctrl+z");
    Keys("ctrl+y");
    Check(Design(Label) == Sized && Pixels(Label) == SizedPixels, "Ctrl+Y redoes it too");
    Check(W.isWindowModified() && W.windowTitle().startsWith("Untitled"), "the title marks the change: " + W.windowTitle());

    // A design with a texture, saved, its picture file removed, reopened after New.
    const QString Picture = Out + "/texture.png", Doc = Out + "/textured.sym";
    QImage Stripes(24, 24, QImage::Format_RGB32);
    for (int Y = 0; Y < 24; ++Y)
        for (int Xp = 0; Xp < 24; ++Xp) Stripes.setPixel(Xp, Y, (Y / 4) % 2 ? qRgb(190, 20, 30) : qRgb(250, 190, 30));
    Stripes.save(Picture, "PNG");
    TSettingsPanel& Panel = *W.SettingsPanel;
    if (!Panel.cbTexture->isChecked()) Panel.cbTexture->click();
    Panel.ChoosePicture = [Picture] { return std::optional<QString>(Picture); };
    Panel.btnOpenPic->click();
    Settle();
    const QStringList Textured = Design(Label);
    const QByteArray TexturedPixels = Pixels(Label);
    TDocumentCommands& Docs = *W.Documents();
    QFile::remove(Doc);
    Docs.ChooseSaveFile = [Doc] { return Doc; };
    ClickAt(Preview, QPoint(20, 20));
    Keys("ctrl+s");
    Check(QFile::exists(Doc) && !W.isWindowModified(), "Ctrl+S saved textured.sym: " + W.windowTitle());
    QFile::remove(Picture);
    Keys("ctrl+n");
    Check(Pixels(Label) != TexturedPixels, "New shows the start-up look");
    Docs.ChooseOpenFile = [Doc] { return Doc; };
    Keys("ctrl+o");
    Check(Design(Label) == Textured, "the reopened design is the saved one");
    Check(Pixels(Label) == TexturedPixels, "the reopened design has the saved pixels without its picture file");
    Shot(W, "u05-reopened");

    Finish(W);
}
} // namespace

int main(int argc, char** argv) {
    return e2e::Run(argc, argv, false, 250, Drive);
}
