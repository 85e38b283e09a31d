// New, Open, Save, Insert Text, Help and About.
#include "app/DocumentCommands.h"

#include "app/AboutForm.h"
#include "app/DataModule.h"
#include "app/Glyphora.h"
#include "app/HelpWindow.h"
#include "app/HiddenForms.h"
#include "browse/DictTree.h"
#include "render/AACtrls/AALabel.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {
// The file dialogs list documents under this one filter entry.
const char* const SymFilter = "Symbol Files (*.sym)";

QString RunFileDialog(QWidget* Parent, bool Save) {
    QFileDialog Dialog(Parent);
    Dialog.setObjectName(Save ? "dlgSave1" : "dlgOpen1");
    Dialog.setNameFilter(SymFilter);
    Dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    Dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (Save) {
        Dialog.setDefaultSuffix("sym");
        // Saving replaces the file whole (a new file renamed over it), so there is nothing to lose.
        Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return {};
    return Dialog.selectedFiles().first();
}
} // namespace

TDocumentCommands::TDocumentCommands(TfrmGlyphora& Window, TDataModule1& DataModule)
    : QObject(&Window), FWindow(Window), FDataModule(DataModule) {
    setObjectName("DocumentCommands");
    ChooseOpenFile = [this] { return RunFileDialog(&FWindow, false); };
    ChooseSaveFile = [this] { return RunFileDialog(&FWindow, true); };
    const std::pair<const char*, void (TDocumentCommands::*)()> Items[] = {
        {"dxBarNew", &TDocumentCommands::dxBarNewClick},
        {"dxBarOpenSymFile", &TDocumentCommands::dxBarOpenSymFileClick},
        {"dxBarSaveSymFile", &TDocumentCommands::dxBarSaveSymFileClick},
        {"dxBarLargeButton2", &TDocumentCommands::dxBarLargeButton2Click},
        {"dxBarButton1", &TDocumentCommands::dxBarButton1Click},
        {"dxbAbout", &TDocumentCommands::dxbAboutClick}};
    for (const auto& [Name, Handler] : Items) {
        if (auto* Item = FWindow.findChild<QAction*>(Name)) {
            Item->setEnabled(true);
            connect(Item, &QAction::triggered, this, Handler);
        }
    }
}

TDocumentCommands::~TDocumentCommands() = default;

void TDocumentCommands::dxBarNewClick() {
    try {
        FWindow.ChangeMainText(u"");
        FWindow.ApplyDefaultEffect();
        FWindow.LabelReposition();
    } catch (const std::exception& E) {
        FWindow.ReportError(QString::fromUtf8(E.what()));
    }
}

void TDocumentCommands::dxBarOpenSymFileClick() {
    const QString Path = ChooseOpenFile ? ChooseOpenFile() : QString();
    if (Path.isEmpty()) return;
    try {
        OpenSymFile(Path);
    } catch (const std::exception& E) {
        FWindow.ReportError(QString::fromUtf8(E.what()));
    }
}

bool TDocumentCommands::OpenSymFile(const QString& Path) {
    TScriptHost& Host = *FWindow.Host();
    const bool Loaded = Host.Call(sfLoadSymFile, {Path.toStdString()}).ToBool();
    FWindow.update();
    if (Loaded) SetTitleFrom(Path);
    FWindow.LabelReposition();
    FWindow.Label()->update();
    if (!Loaded) {
        // The scripts refuse a document before they change anything; they say why.
        QString Reason;
        try {
            Reason = QString::fromStdString(Host.EvalText("LastDocumentError()"));
        } catch (const std::exception&) {
        }
        if (Reason.isEmpty()) Reason = "it is not a symbol document this program can read";
        FWindow.ReportError(QString("Cannot open \"%1\": %2. The design was left as it was.")
                                .arg(QFileInfo(Path).fileName(), Reason));
    }
    return Loaded;
}

void TDocumentCommands::dxBarSaveSymFileClick() {
    const QString Path = ChooseSaveFile ? ChooseSaveFile() : QString();
    if (Path.isEmpty()) return;
    try {
        SaveSymFile(Path);
    } catch (const std::exception& E) {
        FWindow.ReportError(QString::fromUtf8(E.what()));
    }
}

void TDocumentCommands::SaveSymFile(const QString& Path) {
    FWindow.Host()->Call(sfSaveSymFile, {Path.toStdString(), ToQString(FWindow.Label()->Caption())});
    FWindow.update();
    SetTitleFrom(Path);
}

void TDocumentCommands::SetTitleFrom(const QString& Path) {
    FDocumentTitle = FWindow.Host()->Call(sfExtractFilename, {Path.toStdString()}).ToText();
    FWindow.setWindowTitle(QString::fromStdString(FDocumentTitle));
}

TfrmTextInsert& TDocumentCommands::TextInsertForm() {
    if (!FTextInsert) {
        // The program creates the dialog at start-up beside the window; a window made alone gets its own.
        FTextInsert = FWindow.findChild<TfrmTextInsert*>("frmTextInsert", Qt::FindDirectChildrenOnly);
        if (!FTextInsert) FTextInsert = new TfrmTextInsert(&FWindow);
    }
    return *FTextInsert;
}

void TDocumentCommands::dxBarLargeButton2Click() {
    TfrmTextInsert& Form = TextInsertForm();
    if (Form.exec() != QDialog::Accepted) return;
    try {
        FWindow.ChangeMainText(ToU16(Form.TntEdit1->text()));
        FWindow.set_pinyin();
    } catch (const std::exception& E) {
        FWindow.ReportError(QString::fromUtf8(E.what()));
    }
}

void TDocumentCommands::dxBarButton1Click() {
    if (!FHelp) FHelp = new THelpWindow(&FWindow);
    FHelp->ShowManual(FWindow.Host() ? FWindow.Host()->ProgramFolder() : std::filesystem::path());
    FHelp->show();
    FHelp->raise();
    FHelp->activateWindow();
}

void TDocumentCommands::dxbAboutClick() {
    // The picture is the program itself as it looks now.
    TfrmSplash frmSplash(FWindow.grab(), FDataModule.WebSiteAddress(), &FWindow);
    frmSplash.OnOpenWebSite = [this] { FDataModule.OpenWebSite(); };
    frmSplash.exec();
}
