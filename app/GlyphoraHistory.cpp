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

#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSessionManager>
#include <limits>

void TfrmGlyphora::StartHistory() {
    FHistory->Start();
    if (FDocuments) FDocuments->UpdateTitle();
    // Logging out asks like closing the window; without a chance to ask, the recovery copy keeps
    // the changes for the next start.
    static bool Connected = false;
    if (!Connected && qApp) {
        Connected = true;
        QPointer<TfrmGlyphora> Self(this);
        connect(qApp, &QGuiApplication::commitDataRequest, this, [Self](QSessionManager& Manager) {
            if (!Self || !Self->FDocuments) return;
            if (!Self->FHistory->IsModified()) return;
            if (Manager.allowsInteraction()) {
                const bool GoOn = Self->FDocuments->MaybeSaveChanges();
                Manager.release();
                if (!GoOn) Manager.cancel();
            } else {
                Self->FDocuments->WriteRecovery();
            }
        });
    }
}

void TfrmGlyphora::ShowDesignChoices() {
    if (!FHost) return;
    TUpdatingScope Guard(FUpdating);
    const std::int64_t Index = FHost->Call(sfGetFontIndex).ToInteger();
    TStyleGallery& Gallery = *SettingsPanel->ievPreviewBox;
    if (Index >= 0 && Index < Gallery.ImageCount()) Gallery.SetSelectedIndex(int(Index));
    TStyleCombo& Combo = *EffectBars->dxbStyle;
    if (Gallery.SelectedIndex() >= 0 && Gallery.SelectedIndex() < Combo.count() &&
        Combo.currentIndex() != Gallery.SelectedIndex()) {
        const QSignalBlocker Quiet(Combo);
        Combo.setCurrentIndex(Gallery.SelectedIndex());
    }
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
    LabelReposition();
}
