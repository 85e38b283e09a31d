// The main window's looks: the "Presets" panel and Save Look As Preset, the all-fonts chooser, and
// the Bold and Italic switches. Each change of the design is one undo step named after the command.
#include "app/Glyphora.h"

#include "app/AppLog.h"
#include "app/DesignHistory.h"
#include "app/DockPanels.h"
#include "app/EffectToolbars.h"
#include "app/FontChooser.h"
#include "app/Icons.h"
#include "app/PresetGallery.h"
#include "app/SettingsPanel.h"
#include "app/StyleGallery.h"
#include "platform/AtomicFile.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"
#include "render/AAEngine/PresetLook.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>

namespace {
// A toolbar picture of one letter in the style it switches, in the palette's text colour.
QIcon LetterIcon(QChar Letter, bool Bold, bool Italic, const QColor& Ink) {
    // Draws the letter at two sizes so that the icon need not be scaled for small or large
    // buttons. The font takes seven eighths of the square: 16 * 7 / 8 gives 14 pixels and 32 * 7 /
    // 8 gives 28, which leaves a little room around the glyph.
    QIcon Icon;
    for (const int Size : {16, 32}) {
        QPixmap P(Size, Size);
        P.fill(Qt::transparent);
        QPainter Painter(&P);
        Painter.setRenderHint(QPainter::TextAntialiasing);
        QFont F("DejaVu Serif");
        F.setPixelSize(Size * 7 / 8);
        F.setBold(Bold);
        F.setItalic(Italic);
        Painter.setFont(F);
        Painter.setPen(Ink);
        Painter.drawText(QRect(0, 0, Size, Size), Qt::AlignCenter, QString(Letter));
        // Painting must end before the icon takes the pixmap, since a pixmap should not be copied
        // while a painter is still active on it.
        Painter.end();
        Icon.addPixmap(P);
    }
    return Icon;
}

// The values must agree with the numbers SetFontStyleFlag gives to "fsBold" and "fsItalic",
// because it combines both in one mask.
constexpr std::int64_t StyleBold = 1, StyleItalic = 2; // bits of Font.Style
} // namespace

// Makes the actions that CreateLookPanel and AddLookButtons use, so it has to run before them. The
// handlers reach dpPresets only when an action is triggered, which lets the panel itself be made
// later.
void TfrmGlyphora::CreateLookItems(QMenu* File, QMenu* Edit, QMenu* View) {
    dxBarSaveLookAsPreset = Action("dxBarSaveLookAsPreset", tr("Save Look As Preset\u2026"));
    dxBarSaveLookAsPreset->setIcon(AppIcon("document-save-as"));
    connect(dxBarSaveLookAsPreset, &QAction::triggered, this, [this] { SaveLookAsPreset(); });
    // If no action of that name is found, insertAction gets a null position and Qt appends the
    // item to the end of the menu.
    File->insertAction(findChild<QAction*>("dxBarLargeButton2"), dxBarSaveLookAsPreset);

    dxBarBold = Action("dxBarBold", tr("Bold"), "Ctrl+B");
    dxBarItalic = Action("dxBarItalic", tr("Italic"), "Ctrl+I");
    const QColor Ink = palette().color(QPalette::WindowText);
    dxBarBold->setIcon(LetterIcon('B', true, false, Ink));
    dxBarItalic->setIcon(LetterIcon('I', false, true, Ink));
    for (QAction* A : {dxBarBold, dxBarItalic})
        A->setCheckable(true);
    // The switches listen to triggered, which setChecked does not emit. ShowFontStyleToggles can
    // therefore set the check marks without starting a change of the font.
    connect(dxBarBold, &QAction::triggered, this, [this](bool On) { SetFontStyleFlag(StyleBold, On); });
    connect(dxBarItalic, &QAction::triggered, this, [this](bool On) { SetFontStyleFlag(StyleItalic, On); });
    dxBarAllFonts = Action("dxBarAllFonts", tr("All Fonts\u2026"));
    dxBarAllFonts->setIcon(AppIcon("preferences-desktop-font"));
    connect(dxBarAllFonts, &QAction::triggered, this, &TfrmGlyphora::ChooseFromAllFonts);
    Edit->addAction(dxBarAllFonts);
    // Under the style gallery too: the catalogue's styles first, any installed face a click away.
    if (QWidget* Styles = SettingsPanel ? SettingsPanel->findChild<QWidget*>("tsSytles") : nullptr; Styles && Styles->layout()) {
        auto* More = new QToolButton(Styles);
        More->setObjectName("btnAllFonts");
        More->setDefaultAction(dxBarAllFonts);
        More->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        More->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Styles->layout()->addWidget(More);
    }
    Edit->addAction(dxBarBold);
    Edit->addAction(dxBarItalic);

    dxBarShowPresets = Action("dxBarShowPresets", tr("Presets Panel"));
    dxBarShowPresets->setIcon(AppIcon("view-grid"));
    dxBarShowPresets->setCheckable(true);
    dxBarShowPresets->setChecked(true);
    View->insertAction(dxBarSettings, dxBarShowPresets);
    // Qt has already flipped the check mark by the time triggered arrives. The mark is set again
    // from the panel's own state, so the menu shows what the panel really did.
    connect(dxBarShowPresets, &QAction::triggered, this, [this] {
        dpPresets->SetPanelVisible(!dpPresets->PanelVisible());
        dxBarShowPresets->setChecked(dpPresets->PanelVisible());
    });
}

// Needs dxBarShowPresets, FAutoHide and AALabel1 to exist. The timer is made before
// LoadPresetGallery is called, because that method starts it.
void TfrmGlyphora::CreateLookPanel() {
    PresetGallery = new TPresetGallery;
    dpPresets = new TDockPanel("dpPresets", tr("Presets"), Qt::RightDockWidgetArea, 262, PresetGallery, *FAutoHide);
    connect(PresetGallery, &TPresetGallery::PresetChosen, this, &TfrmGlyphora::ApplyPresetAt);
    connect(PresetGallery, &TPresetGallery::SaveLookClicked, this, [this] { SaveLookAsPreset(); });
    connect(dpPresets, &TDockPanel::PanelVisibleChanged, dxBarShowPresets, &QAction::setChecked);
    // The thumbnails follow the preview's text, face and size once it settles.
    FPresetThumbnails = new QTimer(this);
    FPresetThumbnails->setObjectName("tmrPresetThumbnails");
    FPresetThumbnails->setSingleShot(true);
    FPresetThumbnails->setInterval(300);
    connect(FPresetThumbnails, &QTimer::timeout, this, [this] { RefreshPresetThumbnails(false); });
    // Starting a running timer begins its wait again, so a burst of changes ends in one refresh.
    // With changes at 0, 100 and 200 ms, the thumbnails are looked at once, at about 500 ms. The
    // Bold and Italic switches do not wait and follow each change directly.
    connect(AALabel1, &TAAGraphicControl::DesignChanged, this, [this] {
        ShowFontStyleToggles();
        FPresetThumbnails->start();
    });
    LoadPresetGallery();
}

// Needs the toolbars and the actions of CreateLookItems. The loop looks for the toolbar action
// that holds the combo and remembers the one after it, as insertActions places new items before a
// given action. If the combo is last or not found, After stays null and the three items go to the
// end.
void TfrmGlyphora::AddLookButtons() {
    // Beside the style combo: the face and its style are one choice.
    QWidget* Combo = reinterpret_cast<QWidget*>(EffectBars->dxbStyle);
    const QList<QAction*> Items = Other->actions();
    QAction* After = nullptr;
    for (int I = 0; I < Items.size(); ++I)
        if (Other->widgetForAction(Items[I]) == Combo && I + 1 < Items.size()) After = Items[I + 1];
    Other->insertActions(After, {dxBarAllFonts, dxBarBold, dxBarItalic});
    ShowFontStyleToggles();
}

// Reads the presets anew and hands them to the gallery, both at start-up and after a save.
// References or pointers into the gallery's earlier presets must not be used after this call.
void TfrmGlyphora::LoadPresetGallery() {
    std::vector<TPreset> Presets = LoadPresets([this](const std::string& Line) {
        // One line a damaged file: on stderr and in the console pane, never a dialog at start-up.
        std::fprintf(stderr, "glyphora: %s\n", Line.c_str());
        ConsoleLine(Line);
    });
    PresetGallery->SetPresets(std::move(Presets));
    // Drawn once the window has settled, not while it starts.
    FPresetThumbnailsOf.clear();
    FPresetThumbnails->start();
}

// Redraws the thumbnails only if the caption, face, height or charset differ from those last
// drawn. Other changes of the design, such as a colour, also start the timer but end at the
// comparison. Always skips the comparison.
void TfrmGlyphora::RefreshPresetThumbnails(bool Always) {
    if (!PresetGallery) return;
    const TFont& F = AALabel1->Font();
    // The zero characters keep the fields apart. Without them, height 12 with charset 1 and height
    // 1 with charset 21 would both end in "121" and count as the same.
    const QString Key = QString::fromStdU16String(AALabel1->Caption()) + QChar(0) + QString::fromStdString(F.Name) +
                        QChar(0) + QString::number(F.Height) + QChar(0) + QString::number(F.Charset);
    if (!Always && Key == FPresetThumbnailsOf) return;
    FPresetThumbnailsOf = Key;
    PresetGallery->ShowThumbnails(*AALabel1);
}

// Applies the preset in that row of the gallery to the label as one undo step; an index outside
// the list is ignored. If applying throws, Step is destroyed before the handler reports the error.
void TfrmGlyphora::ApplyPresetAt(int Index) {
    if (Index < 0 || Index >= PresetGallery->Count()) return;
    const TPreset& P = PresetGallery->Presets()[std::size_t(Index)];
    try {
        // The step is opened before the label is touched, so that the whole change falls inside
        // it.
        TDesignHistory::TStep Step(FHistory, tr("Preset %1").arg(TPresetGallery::ShownName(P)));
        ApplyPreset(*AALabel1, P);
        ShowRestoredDesign(false);
    } catch (const std::exception& E) {
        ReportError(tr("The preset \"%1\" cannot be applied: %2").arg(TPresetGallery::ShownName(P), QString::fromUtf8(E.what())));
    }
}

// Returns true only after the preset file has been written. A cancelled question, a blank name,
// the name of a built-in preset, a refused replacement and a failed write each return false.
// AskPresetName and AskPresetOverwrite, when set, answer in place of the dialogs.
bool TfrmGlyphora::SaveLookAsPreset() {
    std::optional<QString> Asked;
    if (AskPresetName) {
        Asked = AskPresetName();
    } else {
        bool Ok = false;
        const QString Text = QInputDialog::getText(this, tr("Save Look As Preset"),
                                                   tr("Name of the preset (the text is not part of it):"),
                                                   QLineEdit::Normal, QString(), &Ok);
        if (Ok) Asked = Text;
    }
    if (!Asked) return false;
    // Trims the ends and reduces inner runs of white space to one space: "  My   Look " becomes
    // "My Look", and a name of spaces alone becomes empty and is refused below.
    const QString Name = Asked->simplified();
    if (Name.isEmpty()) return false;
    const std::string Utf8 = Name.toStdString();
    const TPreset* Same = FindPreset(PresetGallery->Presets(), Utf8);
    if (Same && Same->BuiltIn) {
        ReportError(tr("\"%1\" is the name of a built-in preset; please choose another name.").arg(Name));
        return false;
    }
    const QString Folder = QString::fromStdString(UserPresetFolder());
    // A user preset of the same name is written back to the file it came from, whatever that file
    // is called, so replacing it does not leave two files with one name.
    const QString FileName = Same ? QString::fromStdString(Same->File)
                                  : Folder + "/" + QString::fromStdString(PresetFileName(Utf8));
    // The test on disk also catches a file that no preset found under this name accounts for, for
    // instance when another name leads to the same file name.
    if (Same || QFileInfo::exists(FileName)) {
        const bool Replace = AskPresetOverwrite
                                 ? AskPresetOverwrite(Name)
                                 : QMessageBox::question(this, tr("Save Look As Preset"),
                                                         tr("A preset \"%1\" is already saved (%2). Replace it?")
                                                             .arg(Name, QFileInfo(FileName).fileName())) == QMessageBox::Yes;
        if (!Replace) return false;
    }
    try {
        const TPreset P = PresetOfLabel(*AALabel1, Utf8);
        // mkpath also succeeds when the folder is already there, so only a real failure gets to
        // the throw.
        if (!QDir().mkpath(Folder)) throw EFileError("the folder " + Folder.toStdString() + " cannot be made");
        WriteFileAtomically(QFile::encodeName(FileName).toStdString(), PresetToJson(P));
    } catch (const std::exception& E) {
        ReportError(tr("The preset \"%1\" cannot be saved: %2").arg(Name, QString::fromUtf8(E.what())));
        return false;
    }
    // Reads the folder again instead of adding P to the list, so the gallery shows what was saved.
    // Same is not used after this point, because the presets are replaced here.
    LoadPresetGallery();
    const int Row = PresetGallery->IndexOf(Name);
    if (Row >= 0) PresetGallery->List()->setCurrentRow(Row);
    statusBar()->showMessage(tr("The look is saved as the preset \"%1\".").arg(Name), 5000);
    return true;
}

// RunFontChooser, when set, stands in for the modal dialog. Cancelling gives an empty family,
// which leaves the font alone.
void TfrmGlyphora::ChooseFromAllFonts() {
    TFontChooser Chooser(*AALabel1, this);
    const QString Family = RunFontChooser ? RunFontChooser(Chooser)
                                          : (Chooser.exec() == QDialog::Accepted ? Chooser.ChosenFamily() : QString());
    if (!Family.isEmpty()) SetFontFamily(Family);
}

void TfrmGlyphora::SetFontFamily(const QString& Family) {
    // Choosing the face already in use returns here and so adds no undo step.
    if (Family.isEmpty() || Family.toStdString() == AALabel1->Font().Name) return;
    try {
        TDesignHistory::TStep Step(FHistory, tr("Font %1").arg(Family));
        SetLabelProperty(*AALabel1, "Font.Name", Family.toStdString());
        ShowRestoredDesign(false);
    } catch (const std::exception& E) {
        ReportError(QString::fromUtf8(E.what()));
    }
}

// Changes one bit of the style and keeps the others. The property is read as a list of names and
// written back as a number: bold and underline read as 1 | 4 = 5, switching italic on writes 5 | 2
// = 7, and switching bold off writes 5 & ~1 = 4.
void TfrmGlyphora::SetFontStyleFlag(std::int64_t Bit, bool On) {
    const TPropValue Now = GetLabelProperty(*AALabel1, "Font.Style");
    std::int64_t Style = 0;
    if (const auto* Names = std::get_if<std::vector<std::string>>(&Now))
        for (const std::string& N : *Names)
            Style |= N == "fsBold" ? 1 : N == "fsItalic" ? 2 : N == "fsUnderline" ? 4 : N == "fsStrikeOut" ? 8 : 0;
    const std::int64_t Wanted = On ? (Style | Bit) : (Style & ~Bit);
    if (Wanted == Style) return;
    try {
        TDesignHistory::TStep Step(FHistory, Bit == StyleBold ? tr("Bold") : tr("Italic"));
        SetLabelProperty(*AALabel1, "Font.Style", Wanted);
        LabelReposition();
    } catch (const std::exception& E) {
        ReportError(QString::fromUtf8(E.what()));
    }
    // Runs after a failure too, so that a switch the user has just clicked goes back to what the
    // label's font really is.
    ShowFontStyleToggles();
}

void TfrmGlyphora::ShowFontStyleToggles() {
    // Nothing is shown until CreateLookItems has made the switches.
    if (!dxBarBold) return;
    const TFont& F = AALabel1->Font();
    const QSignalBlocker QuietBold(dxBarBold), QuietItalic(dxBarItalic);
    // Any weight from FW_BOLD upwards counts as bold, so a heavier face also shows the switch
    // pressed.
    dxBarBold->setChecked(F.Weight >= FW_BOLD);
    dxBarItalic->setChecked(F.Italic);
}
