// The main window's side of the undo history: starting it, showing a restored design in every
// control, the style choice in step with the preview's font, and the end of the desktop session.
#include "app/DesignHistory.h"
#include "app/DocumentCommands.h"
#include "app/EffectToolbars.h"
#include "app/Glyphora.h"
#include "app/SettingsPanel.h"
#include "app/StyleGallery.h"
#include "app/UpdatingScope.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <QLineEdit>
#include <QSessionManager>
#include <QTimer>

void TfrmGlyphora::StartHistory() {
    FHistory->Start();
    if (FDocuments) FDocuments->UpdateTitle();
}

void TfrmGlyphora::CommitData(QSessionManager& Manager) {
    // Logging out asks like closing the window; without a chance to ask, the recovery copy keeps
    // the changes for the next start.
    if (!FDocuments || !FHistory->IsModified()) return;
    if (Manager.allowsInteraction()) {
        const bool GoOn = FDocuments->MaybeSaveChanges();
        Manager.release();
        if (!GoOn) Manager.cancel();
    } else {
        FDocuments->WriteRecovery();
    }
}

void TfrmGlyphora::ShowDesignChoices() {
    if (!FHost) return;
    TUpdatingScope Guard(FUpdating);
    const std::int64_t Index = FHost->Call(sfGetFontIndex).ToInteger();
    TStyleGallery& Gallery = *SettingsPanel->ievPreviewBox;
    if (Index >= 0 && Index < Gallery.ImageCount()) Gallery.SetSelectedIndex(int(Index));
    ComboFollowsGallery();
    const TPicture& Texture = GetLabelPicture(*AALabel1, "Effect.FontEffect.Texture.Picture");
    SettingsPanel->imTexturePreview->ShowGraphic(Texture.Empty() ? nullptr : Texture.Graphic());
}

void TfrmGlyphora::ShowRestoredDesign(bool CaptionChanged) {
    if (FHost && FHost->IsRunning()) {
        try {
            TUpdatingScope Guard(FUpdating);
            FHost->EvalText("ShowLabelInControls() if 'ShowLabelInControls' in globals() else None");
        } catch (const std::exception& E) {
            ReportError(QString::fromUtf8(E.what()));
        }
        ShowDesignChoices();
        edFontName->setText(QString::fromStdString(AALabel1->Font().Name));
        if (CaptionChanged) set_pinyin();
    }
    if (CaptionChanged && FCaptionPause) {
        // The restored text replaces whatever was being typed.
        FCaptionPause->stop();
        ShowCaptionInField();
    }
    LabelReposition();
}
