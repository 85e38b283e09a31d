// The main window's side of the settings panel, the effect toolbars and the styles: when the scripts
// are asked to apply, refresh or copy settings, the style gallery and combo, and the command icons.
#include "app/EffectToolbars.h"
#include "app/Glyphora.h"
#include "app/Icons.h"
#include "app/SettingsPanel.h"
#include "app/StyleGallery.h"
#include "app/UpdatingScope.h"
#include "render/AACtrls/AALabel.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <limits>

namespace {
// The font the translation list shows its words in follows the style.
void SetWordInfosFont(QWidget& Window, const QString& Family) {
    if (auto* WordInfos = Window.findChild<QWidget*>("lbWordInfos")) {
        QFont Font = WordInfos->font();
        Font.setFamily(Family);
        WordInfos->setFont(Font);
    }
}

// Commands and their freedesktop icon names; one set for the menus and the toolbars.
const std::pair<const char*, const char*> CommandIcons[] = {
    {"dxBarNew", "document-new"},
    {"dxBarOpenSymFile", "document-open"},
    {"dxBarSaveSymFile", "document-save"},
    {"dxBarSaveToBmp", "image-x-generic"},
    {"dxBarUndo", "edit-undo"},
    {"dxBarRedo", "edit-redo"},
    {"dxExportPng", "document-save-as"},
    {"dxExportSvg", "format-text-outline"},
    {"dxExportPdf", "document-save-as"},
    {"dxBarLargeButton1", "x-office-drawing"},
    {"dxbrlrgbtnExportEPS", "applications-graphics"},
    {"dxExportPngAlpha", "view-conceal"},
    {"dxExportCutOutlines", "format-text-outline"},
    {"dxExport3DModel", "object-rotate-right"},
    {"dxBarLargeButton2", "insert-text"},
    {"dxBarPrint", "document-print"},
    {"dxBarExit", "application-exit"},
    {"dxBCopyClipBoard", "edit-copy"},
    {"dxBarShowDictionary", "accessories-dictionary"},
    {"dxBarShowSymbolLibrary", "accessories-character-map"},
    {"dxBarSettings", "preferences-system"},
    {"dxBarScriptConsole", "utilities-terminal"},
    {"dxBarEditForeground", "color-select"},
    {"dxBarEditBackground", "preferences-desktop-wallpaper"},
    {"dxBarEditSize", "zoom-in"},
    {"dxBarEditStyle", "preferences-desktop-font"},
    {"dxBarEffectAngle", "object-rotate-right"},
    {"dxBarEffectAlpha", "view-reveal"},
    {"dxBarEffectBlur", "view-conceal"},
    {"dxBarEffectNoise", "view-grid"},
    {"dxBarEffectSpray", "edit-select-all"},
    {"dxBarButton1", "help-contents"},
    {"dxbAbout", "help-about"},
};
} // namespace

void TfrmGlyphora::CreateSettings() {
    InitAppIcons();
    SettingsPanel = new TSettingsPanel(this);
    seFontSize = SettingsPanel->seFontSize;
    edFontName = SettingsPanel->edFontName;
    btntestbtn = SettingsPanel->btntestbtn;
    SettingsPanel->ReportError = [this](const QString& Message) { ReportError(Message); };
    connect(SettingsPanel, &TSettingsPanel::UpdateControlExecute, this, &TfrmGlyphora::OnUpdateControlExecute);

    EffectBars = new TEffectToolbars(*this, *SettingsPanel->ievPreviewBox);
    dxbSize = EffectBars->dxbSize;
    connect(EffectBars, &TEffectToolbars::SettingsChanged, this, &TfrmGlyphora::OnToolbarSettingsChanged);
    connect(EffectBars->dxbStyle, &QComboBox::currentIndexChanged, this, [this] {
        // A signal of the combo is an event boundary: a failing script ends this choice only.
        try {
            dxbStyleChange();
        } catch (const std::exception& E) {
            ReportError(QString::fromUtf8(E.what()));
        }
    });
    connect(EffectBars->dxbStyle, &TStyleCombo::CloseUp, this, &TfrmGlyphora::dxbStyleCloseUp);
}

void TfrmGlyphora::WireEditMenus() {
    // The menus' value items take the user to the toolbar item that holds the value.
    TEffectToolbars& Bars = *EffectBars;
    auto Jump = [this](const char* ActionName, auto Go) {
        if (QAction* Item = findChild<QAction*>(ActionName)) connect(Item, &QAction::triggered, this, Go);
    };
    Jump("dxBarEditForeground", [&Bars] { Bars.dxbForegroundColor->showMenu(); });
    Jump("dxBarEditBackground", [&Bars] { Bars.dxbBackgroundColor->showMenu(); });
    Jump("dxBarEditStyle", [&Bars] { Bars.dxbStyle->showPopup(); });
    const std::pair<const char*, QSpinBox*> Spins[] = {{"dxBarEditSize", Bars.dxbSize},
                                                       {"dxBarEffectAngle", Bars.dxbOtherAngle},
                                                       {"dxBarEffectAlpha", Bars.dxbOtherAlpha},
                                                       {"dxBarEffectBlur", Bars.dxbOtherBlur},
                                                       {"dxBarEffectNoise", Bars.dxbNoise},
                                                       {"dxBarEffectSpray", Bars.dxbSpray}};
    for (const auto& [Name, Edit] : Spins)
        Jump(Name, [Edit] {
            Edit->setFocus(Qt::ShortcutFocusReason);
            Edit->selectAll();
        });
    for (const auto& [Name, Icon] : CommandIcons)
        if (QAction* Item = findChild<QAction*>(Name)) Item->setIcon(AppIcon(Icon));
}

// --- panel and toolbar ---------------------------------------------------------------------------

void TfrmGlyphora::OnUpdateControlExecute() {
    if (FUpdating || !FHost) return;
    // A control's change signal is an event boundary: a failing script ends this update only, and
    // the controls keep the values they had reached.
    try {
        UpdateFromPanel();
    } catch (const std::exception& E) {
        ReportError(QString::fromUtf8(E.what()));
    }
}

void TfrmGlyphora::UpdateFromPanel() {
    SyncPanelToToolbar();
    TStyleGallery& Gallery = *SettingsPanel->ievPreviewBox;
    if (Gallery.SelectedIndex() < 0) Gallery.SetSelectedIndex(0); // an empty gallery stays at -1
    edFontName->setText(FHost->Call(sfGetFontName, {Gallery.SelectedIndex()}).ToWideText());
    SetWordInfosFont(*this, edFontName->text());
    TUpdatingScope Guard(FUpdating);
    FHost->Call(sfUpdateControl);
    ComboFollowsGallery();
    LabelReposition();
}

void TfrmGlyphora::SyncPanelToToolbar() {
    FHost->Call(sfSyncSettingsPanelToToolBar);
    dxbSize->setValue(seFontSize->value());
}

void TfrmGlyphora::SyncToolbarToPanel() {
    FHost->Call(sfSyncToolBarToSettingsPanel);
}

void TfrmGlyphora::RefreshFromScripts() {
    if (FUpdating) return;
    {
        TUpdatingScope Guard(FUpdating);
        FHost->Call(sfRefreshControl);
        const std::int64_t Index = FHost->Call(sfGetFontIndex).ToInteger();
        if (Index >= 0 && Index <= std::numeric_limits<int>::max())
            SettingsPanel->ievPreviewBox->SetSelectedIndex(int(Index));
        ComboFollowsGallery();
    }
    // Each group switch enables or disables its group and runs an update: three updates.
    for (QCheckBox* Switch : {SettingsPanel->cbShadow, SettingsPanel->cbGradual, SettingsPanel->cbTexture})
        SettingsPanel->cbShadowClick(Switch);
    SetWordInfosFont(*this, edFontName->text());
}

void TfrmGlyphora::OnToolbarSettingsChanged(QObject* Sender) {
    if (FUpdating || !FHost) return;
    try {
        // A value still being typed counts as the item's value before the scripts copy it.
        if (auto* Spin = qobject_cast<QSpinBox*>(Sender)) Spin->interpretText();
        SyncToolbarToPanel();
        LabelReposition();
        if (Sender == EffectBars->dxbShadowEnabled) EnableShadowItems(EffectBars->dxbShadowEnabled->isChecked());
    } catch (const std::exception& E) {
        ReportError(QString::fromUtf8(E.what()));
    }
}

void TfrmGlyphora::EnableShadowItems(bool Enabled) {
    EffectBars->EnableShadowItems(Enabled);
}

// --- styles ------------------------------------------------------------------------------------

void TfrmGlyphora::FillStyleGallery() {
    TStyleGallery& Gallery = *SettingsPanel->ievPreviewBox;
    Gallery.Clear();
    const QString CountText = QString::fromStdString(FHost->EvalText("FontManager.GetCount()")).trimmed();
    bool Ok = false;
    const int Count = CountText.toInt(&Ok);
    if (!Ok) throw EGlyphora(QString("'%1' is not a valid integer value").arg(CountText).toStdString());
    for (int I = 0; I < Count; ++I) {
        const std::string Path =
            FHost->EvalText(QString("FontManager.GetPreviewFilname(%1)").arg(I).toStdString());
        Gallery.AppendFile(QString::fromStdString(Path));
        Gallery.SetImageText(I, FHost->Call(sfGetFontDesc, {I}).ToWideText());
    }
}

void TfrmGlyphora::FillStyleCombo() {
    TStyleGallery& Gallery = *SettingsPanel->ievPreviewBox;
    TStyleCombo& Combo = *EffectBars->dxbStyle;
    {
        // Qt selects the first item a combo receives; the combo starts with none selected instead.
        const QSignalBlocker Quiet(Combo);
        Combo.clear();
        for (int I = 0; I < Gallery.ImageCount(); ++I)
            Combo.addItem(Gallery.ImageText(I));
        Combo.setCurrentIndex(-1);
    }
    Gallery.SetSelectedIndex(0);
    // Like a user's choice: this runs dxbStyleChange once.
    Combo.setCurrentIndex(Gallery.SelectedIndex());
}

void TfrmGlyphora::dxbStyleChange() {
    if (FUpdating || !FHost) return;
    TUpdatingScope Guard(FUpdating);
    TStyleGallery& Gallery = *SettingsPanel->ievPreviewBox;
    TStyleCombo& Combo = *EffectBars->dxbStyle;
    Gallery.SetSelectedIndex(Combo.currentIndex());
    edFontName->setText(FHost->Call(sfGetFontName, {Gallery.SelectedIndex()}).ToWideText());
    SetWordInfosFont(*this, edFontName->text());
    TFont Font = AALabel1->Font();
    Font.Name = edFontName->text().toStdString();
    AALabel1->SetFont(Font);
    if (Combo.currentIndex() >= 0) Combo.setItemText(Combo.currentIndex(), Gallery.ImageText(Combo.currentIndex()));
    LabelReposition();
}

void TfrmGlyphora::ComboFollowsGallery() {
    // Gallery and combo are one choice; moving the combo from here is no choice of the user's.
    TStyleCombo& Combo = *EffectBars->dxbStyle;
    const int Selected = SettingsPanel->ievPreviewBox->SelectedIndex();
    if (Selected >= 0 && Selected < Combo.count() && Combo.currentIndex() != Selected) {
        const QSignalBlocker Quiet(Combo);
        Combo.setCurrentIndex(Selected);
    }
}

void TfrmGlyphora::dxbStyleCloseUp() {
    update();
}
