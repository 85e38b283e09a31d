// The Presets panel on a real X server, driven through the X server's own input (xdotool): the
// panel is pinned open, three presets are applied in turn with clicks on their thumbnails, each
// shows in the preview (checked on the window's screenshot) as one undo step, and Ctrl+Z three times
// gives back the first picture pixel for pixel. The screenshots are kept (one is in the manual).
// Usage: e2e_presets OUTPUT_DIR
#include "E2EDriver.h"
#include "../app/DesignProbe.h"
#include "app/Designer.h"
#include "app/DesignHistory.h"
#include "app/DockPanels.h"
#include "app/FontChooser.h"
#include "app/Glyphora.h"
#include "app/PresetGallery.h"
#include "render/AACtrls/AALabel.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <cstdio>

namespace {
using namespace e2e;

// The share of the preview label's area on the screenshot whose pixels Match.
double ShareOfLabel(const QImage& Window, TfrmGlyphora& W, const std::function<bool(QColor)>& Match) {
    TAALabel& Label = *W.Label();
    const QRect Area(Label.mapTo(&W, QPoint(0, 0)), Label.size());
    int Hits = 0, All = 0;
    for (int Y = Area.top(); Y <= Area.bottom(); Y += 2)
        for (int Xp = Area.left(); Xp <= Area.right(); Xp += 2) {
            if (!Window.rect().contains(Xp, Y)) continue;
            ++All;
            Hits += Match(Window.pixelColor(Xp, Y)) ? 1 : 0;
        }
    return All ? double(Hits) / All : 0;
}

void Drive(TfrmGlyphora& W) {
    TAALabel& Label = *W.Label();
    // Wide enough for the preview's two characters beside the docked panel.
    W.resize(1040, 620);
    W.activateWindow();
    W.raise();
    Settle(500);
    W.ChangeMainText(u"福寿");
    W.History()->Start();
    Settle();

    // The Presets tab on the window's side, then the pin on the panel's title: the panel stays.
    QAbstractButton* Tab = nullptr;
    for (QAbstractButton* B : W.findChildren<QAbstractButton*>())
        if (B->inherits("TSideTab") && B->isVisible() && B->text().remove('&') == "Presets") Tab = B;
    Check(Tab != nullptr, "the window has a Presets tab");
    if (!Tab) return;
    ClickAt(Tab, Tab->rect().center());
    Settle(500);
    Check(W.dpPresets->IsSlidIn(), "a click on the tab slides the Presets panel in");
    auto* Title = W.dpPresets->Overlay()->findChild<TPanelTitle*>(); // the slid-in panel's own title
    QWidget* Pin = Title ? static_cast<QWidget*>(Title->PinButton()) : nullptr;
    if (Pin && Pin->isVisible()) ClickAt(Pin, Pin->rect().center());
    Settle(600);
    Check(!W.dpPresets->AutoHide() && W.dpPresets->isVisible(), "the pin keeps the Presets panel docked");
    W.RefreshPresetThumbnails(true);
    Settle();

    const QImage Start = Shot(W, "p00-start");
    const QByteArray StartPixels = RenderedPixels(Label);
    TPresetGallery& Gallery = *W.PresetGallery;
    QListWidget* List = Gallery.List();
    Check(Gallery.Count() >= 12, QString("the gallery shows %1 presets").arg(Gallery.Count()));
    for (int I = 0; I < Gallery.Count(); ++I)
        Check(!Gallery.Thumbnail(I).isNull(), "a thumbnail for " + TPresetGallery::ShownName(Gallery.Presets()[std::size_t(I)]));

    const struct {
        const char* Name;
        const char* Shot;
        std::function<bool(QColor)> Mark; // what the preview shows plenty of in that look
        double AtLeast;
    } Looks[] = {
        {"Gold gradient", "p01-gold-gradient",
         [](QColor C) { return C.red() > 150 && C.green() > 100 && C.blue() < 90 && C.red() > C.blue() + 80; }, 0.04},
        {"Neon glow", "p02-neon-glow", [](QColor C) { return C.red() < 40 && C.green() < 30 && C.blue() < 50; }, 0.4},
        {"Ink on rice paper", "p03-ink-rice-paper",
         [](QColor C) { return C.red() > 200 && C.red() < 250 && C.blue() < C.red() - 12; }, 0.4},
    };
    int Steps = W.History()->Stack().count();
    for (const auto& Look : Looks) {
        const int Row = Gallery.IndexOf(Look.Name);
        Check(Row >= 0, QString("the gallery has \"%1\"").arg(Look.Name));
        if (Row < 0) continue;
        List->scrollToItem(List->item(Row));
        Settle();
        ClickAt(List->viewport(), List->visualItemRect(List->item(Row)).center());
        Settle(600);
        W.History()->Flush();
        Check(W.History()->Stack().count() == ++Steps, QString("\"%1\" is one undo step").arg(Look.Name));
        Check(W.dxBarUndo->text() == QString("&Undo Preset %1").arg(Look.Name), "Edit offers " + W.dxBarUndo->text());
        const QImage Window = Shot(W, Look.Shot);
        const double Share = ShareOfLabel(Window, W, Look.Mark);
        Check(Share >= Look.AtLeast, QString("the preview shows \"%1\" (%2 of the label)").arg(Look.Name).arg(Share, 0, 'f', 2));
    }
    // The real screen, as the X server shows it.
    QProcess::execute("import", {"-window", "root", Out + "/p04-screen.png"});

    W.ScrollBox()->viewport()->setFocus();
    for (int I = 0; I < 3; ++I)
        X({"key", "--clearmodifiers", "ctrl+z"});
    Settle();
    Check(RenderedPixels(Label) == StartPixels, "Ctrl+Z three times gives back the first picture pixel for pixel");
    Shot(W, "p05-undone");
    (void)Start;

    // The All Fonts chooser over the window, its previews drawn.
    {
        TFontChooser Chooser(Label, &W);
        Chooser.show();
        Chooser.DrawAllPreviews();
        Settle(400);
        Check(Chooser.Families().size() >= 3, QString("All Fonts lists %1 faces for 福寿").arg(Chooser.Families().size()));
        Shot(Chooser, "p06-all-fonts");
        Chooser.reject();
    }

    Finish(W);
}
} // namespace

int main(int argc, char** argv) {
    return e2e::Run(argc, argv, false, 300, Drive);
}
