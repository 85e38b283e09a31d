// New, Open, Save, Insert Text, Help and About; the document's title and modified mark, the question
// before changes are discarded, and the crash-recovery copy of an unsaved design.
#include "app/DocumentCommands.h"

#include "app/AboutForm.h"
#include "app/AppLog.h"
#include "app/DesignHistory.h"
#include "app/DataModule.h"
#include "app/Glyphora.h"
#include "app/HelpWindow.h"
#include "app/HiddenForms.h"
#include "browse/DictTree.h"
#include "render/AACtrls/AALabel.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "platform/AtomicFile.h"

#include <cstdio>
#include <filesystem>

namespace {
// The file dialogs list documents under this one filter entry.
const char* const AppName = "Glyphora";

// Only marked for translation here; RunFileDialog translates it at each call, when the
// translations are installed.
const char* const SymFilter = QT_TRANSLATE_NOOP("TDocumentCommands", "Symbol Files (*.sym)");

// Returns an empty string when the user cancels. Folder gives the starting place and changes only
// on acceptance; Open and Save both pass LastFolder, so each starts where the other left off.
QString RunFileDialog(QWidget* Parent, bool Save, QString& Folder) {
    QFileDialog Dialog(Parent);
    Dialog.setObjectName(Save ? "dlgSave1" : "dlgOpen1");
    Dialog.setNameFilter(TDocumentCommands::tr(SymFilter));
    Dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    Dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (Save) {
        Dialog.setDefaultSuffix("sym");
        // Saving replaces the file whole (a new file renamed over it), so there is nothing to lose.
        Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (!Folder.isEmpty()) Dialog.setDirectory(Folder);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return {};
    Folder = Dialog.directory().absolutePath();
    return Dialog.selectedFiles().first();
}
} // namespace

// The file choosers and questions are members that hold functions, so they can be replaced without
// touching the commands; each use tests for an empty one first.
TDocumentCommands::TDocumentCommands(TfrmGlyphora& Window, TDataModule1& DataModule)
    : QObject(&Window), FWindow(Window), FDataModule(DataModule) {
    setObjectName("DocumentCommands");
    ChooseOpenFile = [this] { return RunFileDialog(&FWindow, false, LastFolder); };
    ChooseSaveFile = [this] { return RunFileDialog(&FWindow, true, LastFolder); };
    const std::pair<const char*, void (TDocumentCommands::*)()> Items[] = {
        {"dxBarNew", &TDocumentCommands::dxBarNewClick},
        {"dxBarOpenSymFile", &TDocumentCommands::dxBarOpenSymFileClick},
        {"dxBarSaveSymFile", &TDocumentCommands::dxBarSaveSymFileClick},
        {"dxBarLargeButton2", &TDocumentCommands::dxBarLargeButton2Click},
        {"dxBarButton1", &TDocumentCommands::dxBarButton1Click},
        {"dxbAbout", &TDocumentCommands::dxbAboutClick}};
    // Actions are found by object name, so they must exist before this object is made; one that is
    // missing is passed over without a message, and its command stays unconnected.
    for (const auto& [Name, Handler] : Items) {
        if (auto* Item = FWindow.findChild<QAction*>(Name)) {
            Item->setEnabled(true);
            connect(Item, &QAction::triggered, this, Handler);
        }
    }
    AskSaveChanges = [this](const QString& Question) -> int {
        if (!FWindow.DialogsEnabled()) return QMessageBox::Discard;
        QMessageBox Box(QMessageBox::Warning, AppName, Question,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &FWindow);
        Box.setObjectName("dlgSaveChanges");
        Box.setInformativeText(tr("Your changes will be lost if you don't save them."));
        Box.setDefaultButton(QMessageBox::Save);
        Box.button(QMessageBox::Discard)->setText(tr("Do&n't Save"));
        return Box.exec();
    };
    // Three answers: 1 restores, 0 discards, and -1 means that nobody could be asked, in which
    // case OfferRecovery leaves the copy on disk.
    AskRestore = [this](const QString& Question) {
        if (!FWindow.DialogsEnabled()) return -1;
        QMessageBox Box(QMessageBox::Question, AppName, Question, QMessageBox::NoButton, &FWindow);
        Box.setObjectName("dlgRestore");
        QPushButton* Restore = Box.addButton(tr("&Restore"), QMessageBox::AcceptRole);
        Box.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
        Box.setDefaultButton(Restore);
        Box.exec();
        return Box.clickedButton() == Restore ? 1 : 0;
    };
    FRecoveryTimer = new QTimer(this);
    FRecoveryTimer->setObjectName("tmrRecovery");
    // The timer runs all the time; WriteRecovery itself returns early while nothing is modified. A
    // crash then costs the changes since the last copy, usually up to 30 seconds of work.
    FRecoveryTimer->setInterval(30000);
    connect(FRecoveryTimer, &QTimer::timeout, this, &TDocumentCommands::WriteRecovery);
    FRecoveryTimer->start();
    if (TDesignHistory* History = FWindow.History())
        connect(History, &TDesignHistory::ModifiedChanged, this, [this](bool Modified) {
            FWindow.setWindowModified(Modified);
            // Saved, or undone back to the saved design: no copy is needed any more.
            if (!Modified) RemoveRecovery();
        });
    UpdateTitle();
}

TDocumentCommands::~TDocumentCommands() = default;

QString TDocumentCommands::DocumentName() const {
    return FDocumentPath.isEmpty() ? tr("Untitled") : QFileInfo(FDocumentPath).fileName();
}

void TDocumentCommands::UpdateTitle() {
    // Qt turns "[*]" into an asterisk while the window counts as modified: "logo.sym[*]" shows as
    // "logo.sym*" after an edit. The title is set before the flag because Qt warns about a
    // modified window without the placeholder.
    FWindow.setWindowTitle(DocumentName() + QString::fromUtf8("[*] \u2014 ") + AppName);
    TDesignHistory* History = FWindow.History();
    FWindow.setWindowModified(History && History->Started() && History->IsModified());
}

// True means the caller may replace the design: nothing was modified, the user gave the changes
// up, or they were saved. Cancel, a file dialog left without a name and a failed save all give
// false, and the caller must then stop.
bool TDocumentCommands::MaybeSaveChanges() {
    TDesignHistory* History = FWindow.History();
    if (!History || !History->Started() || !History->IsModified()) return true;
    const int Answer = AskSaveChanges ? AskSaveChanges(tr("Save changes to %1?").arg(DocumentName()))
                                      : int(QMessageBox::Discard);
    if (Answer == QMessageBox::Discard) return true;
    if (Answer != QMessageBox::Save) return false;
    QString Path = FDocumentPath;
    if (Path.isEmpty()) Path = ChooseSaveFile ? ChooseSaveFile() : QString();
    if (Path.isEmpty()) return false;
    return SaveTo(Path);
}

bool TDocumentCommands::SaveTo(const QString& Path) {
    try {
        SaveSymFile(Path);
        return true;
    } catch (const std::exception& E) {
        FWindow.ReportError(QString::fromUtf8(E.what()));
        return false;
    }
}

void TDocumentCommands::dxBarNewClick() {
    if (!MaybeSaveChanges()) return;
    try {
        {
            // The inner block closes the history step before SetClean below, so the clean mark
            // falls on the finished new design.
            TDesignHistory::TStep Step(FWindow.History(), tr("New"));
            FWindow.ChangeMainText(u"");
            FWindow.ApplyDefaultEffect();
            FWindow.ShowDesignChoices();
            FWindow.LabelReposition();
        }
        // Name and path are dropped only after the design has changed; an exception above leaves
        // the old ones in force.
        FDocumentTitle.clear();
        FDocumentPath.clear();
        if (TDesignHistory* History = FWindow.History()) History->SetClean();
        UpdateTitle();
    } catch (const std::exception& E) {
        FWindow.ReportError(QString::fromUtf8(E.what()));
    }
}

bool TDocumentCommands::OpenWithPrompt(const QString& Path) {
    if (!MaybeSaveChanges()) return false;
    try {
        return OpenSymFile(Path);
    } catch (const std::exception& E) {
        FWindow.ReportError(QString::fromUtf8(E.what()));
        return false;
    }
}

void TDocumentCommands::dxBarOpenSymFileClick() {
    if (!MaybeSaveChanges()) return;
    const QString Path = ChooseOpenFile ? ChooseOpenFile() : QString();
    if (Path.isEmpty()) return;
    try {
        OpenSymFile(Path);
    } catch (const std::exception& E) {
        FWindow.ReportError(QString::fromUtf8(E.what()));
    }
}

// Asks nothing about unsaved changes; OpenWithPrompt, the menu command and OpenFromOutside do so
// first. A refused document is reported here and returns false, while a script error leaves as an
// exception for the caller to report.
bool TDocumentCommands::OpenSymFile(const QString& Path) {
    TScriptHost& Host = *FWindow.Host();
    bool Loaded = false;
    {
        TDesignHistory::TStep Step(FWindow.History(), tr("Open %1").arg(QFileInfo(Path).fileName()));
        Loaded = Host.Call(sfLoadSymFile, {Path.toStdString()}).ToBool();
        FWindow.update();
        FWindow.ShowDesignChoices();
    }
    // Path, clean mark and title move together and only after success, so a refused file leaves
    // the open document's name, and a later save still goes to the old path.
    if (Loaded) {
        SetTitleFrom(Path);
        FDocumentPath = QFileInfo(Path).absoluteFilePath();
        if (TDesignHistory* History = FWindow.History()) History->SetClean();
        UpdateTitle();
        emit FileUsed(FDocumentPath);
    }
    FWindow.LabelReposition();
    FWindow.Label()->update();
    if (!Loaded) {
        // The scripts refuse a document before they change anything; they say why.
        QString Reason;
        try {
            Reason = QString::fromStdString(Host.EvalText("LastDocumentError()"));
        } catch (const std::exception&) {
        }
        if (Reason.isEmpty()) Reason = tr("it is not a symbol document this program can read");
        FWindow.ReportError(tr("Cannot open \"%1\": %2. The design was left as it was.")
                                .arg(QFileInfo(Path).fileName(), Reason));
    }
    return Loaded;
}

// Each document replaces the one before, so of two readable files the second stays open and the
// result is 2. A missing or refused file is reported and the next one is tried.
int TDocumentCommands::OpenFromOutside(const QStringList& Paths, const QString& Folder) {
    // (At start-up the window is not shown yet: the documents open first, so its first picture is theirs.)
    if (FWindow.isVisible()) {
        // Clears only the minimized bit, so a maximized window comes back maximized.
        FWindow.setWindowState((FWindow.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        FWindow.raise();
        FWindow.activateWindow();
    }
    int Opened = 0;
    for (const QString& Name : Paths) {
        if (Name.isEmpty()) continue;
        // A relative name is looked up in Folder, or in the current folder when that is empty; an
        // absolute name ignores both.
        const QFileInfo File(Folder.isEmpty() ? QDir::current() : QDir(Folder), Name);
        // Nothing to lose for a file that is not there: no question about the current design first.
        if (!File.exists()) {
            FWindow.ReportError(tr("Cannot open \"%1\": the file does not exist. The design was left as it was.")
                                    .arg(File.filePath()));
            continue;
        }
        // A cancelled question ends the whole list, since it would only be asked again for the
        // next name.
        if (!MaybeSaveChanges()) break;
        try {
            if (OpenSymFile(File.absoluteFilePath())) ++Opened;
        } catch (const std::exception& E) {
            FWindow.ReportError(QString::fromUtf8(E.what()));
        }
    }
    if (Opened > 0) qCInfo(lcApp) << "opened from outside:" << FWindow.windowTitle();
    return Opened;
}

void TDocumentCommands::dxBarSaveSymFileClick() {
    const QString Path = ChooseSaveFile ? ChooseSaveFile() : QString();
    if (Path.isEmpty()) return;
    SaveTo(Path);
}

// Throws when the script call fails. The path, the clean mark and the title come after that call,
// so a failed save leaves the design modified and under its old name.
void TDocumentCommands::SaveSymFile(const QString& Path) {
    if (TDesignHistory* History = FWindow.History()) History->Flush();
    FWindow.Host()->Call(sfSaveSymFile, {Path.toStdString(), ToQString(FWindow.Label()->Caption())});
    FWindow.update();
    SetTitleFrom(Path);
    FDocumentPath = QFileInfo(Path).absoluteFilePath();
    if (TDesignHistory* History = FWindow.History()) History->SetClean();
    UpdateTitle();
    emit FileUsed(FDocumentPath);
}

void TDocumentCommands::SetTitleFrom(const QString& Path) {
    FDocumentTitle = FWindow.Host()->Call(sfExtractFilename, {Path.toStdString()}).ToText();
}

// --- crash recovery ------------------------------------------------------------------------------

QString TDocumentCommands::RecoveryFolder() {
    // A relative XDG_STATE_HOME is ignored, since its meaning would shift with the current folder.
    // Unset, with the home /home/u, the result is /home/u/.local/state/glyphora.
    QString State = qEnvironmentVariable("XDG_STATE_HOME");
    if (State.isEmpty() || !QDir::isAbsolutePath(State)) State = QDir::homePath() + "/.local/state";
    return State + "/glyphora";
}

QString TDocumentCommands::RecoveryFile() const {
    // One name for every design, so a new copy replaces the last; which document it belongs to
    // stands in recovery.json.
    return RecoveryFolder() + "/recovery.sym";
}

// FDocumentPath, the title and the clean mark stay untouched, so the design still counts as
// unsaved and its next save goes to the user's file.
void TDocumentCommands::WriteRecovery() {
    TDesignHistory* History = FWindow.History();
    if (!History || !History->Started() || !History->IsModified() || !FWindow.Host()) return;
    try {
        // Private: the folder holds the user's unsaved work.
        std::filesystem::create_directories(RecoveryFolder().toStdString());
        // Sets owner-only rights on each write, which also narrows a folder that was there before
        // with wider ones.
        std::filesystem::permissions(RecoveryFolder().toStdString(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        FWindow.Host()->Call(sfSaveSymFile,
                             {RecoveryFile().toStdString(), ToQString(FWindow.Label()->Caption())});
        const QJsonObject Info{{"document", FDocumentPath},
                               {"saved", QDateTime::currentDateTime().toString(Qt::ISODate)}};
        WriteFileAtomically((RecoveryFolder() + "/recovery.json").toStdString(),
                            QJsonDocument(Info).toJson().toStdString());
        // From now on RemoveRecovery may delete the files; set only when both have been written.
        FRecoveryOwned = true;
    } catch (const std::exception& E) {
        // A full disk must not interrupt the user's work every 30 seconds with a dialog.
        qCWarning(lcApp) << "recovery copy not written:" << E.what();
        FWindow.statusBar()->showMessage(tr("The recovery copy could not be written: %1")
                                             .arg(QString::fromUtf8(E.what()).section('\n', 0, 0)),
                                         10000);
    }
}

void TDocumentCommands::RemoveRecovery() {
    // Another run's copy (one this run could not offer) is never this run's to remove.
    if (!FRecoveryOwned) return;
    FRecoveryOwned = false;
    QFile::remove(RecoveryFile());
    QFile::remove(RecoveryFolder() + "/recovery.json");
}

// A copy that is still there is taken as the sign of a run that did not end in order, because a
// save or an undo back to the saved design removes the run's own copy. Returns true only when a
// design was restored.
bool TDocumentCommands::OfferRecovery() {
    FRecoveryNote.clear();
    const QFileInfo File(RecoveryFile());
    if (!File.exists()) return false;
    QString Document;
    QFile InfoFile(RecoveryFolder() + "/recovery.json");
    // An info file that is missing, 64 KB or larger, or no valid JSON leaves Document empty, and
    // the design is offered as Untitled.
    if (InfoFile.open(QIODevice::ReadOnly) && InfoFile.size() < 65536)
        Document = QJsonDocument::fromJson(InfoFile.readAll()).object().value("document").toString();
    const QString Name = Document.isEmpty() ? tr("Untitled") : QFileInfo(Document).fileName();
    const QString Question =
        tr("Glyphora did not close properly last time. Restore the unsaved changes to %1 from %2?")
            .arg(Name, File.lastModified().toString("yyyy-MM-dd hh:mm"));
    const int Answer = AskRestore ? AskRestore(Question) : -1;
    if (Answer < 0) return false;
    // Ownership comes first: without it RemoveRecovery below would do nothing. After a restore the
    // copy stays on disk until the design is saved, so it is still there if this run crashes too.
    FRecoveryOwned = true;
    if (Answer == 0) {
        RemoveRecovery();
        return false;
    }
    bool Loaded = false;
    QString Reason;
    try {
        // No SetClean follows, unlike in OpenSymFile, because the restored work has not been saved
        // to its document yet.
        TDesignHistory::TStep Step(FWindow.History(), tr("Restore Unsaved Design"));
        Loaded = FWindow.Host()->Call(sfLoadSymFile, {RecoveryFile().toStdString()}).ToBool();
        if (!Loaded) Reason = QString::fromStdString(FWindow.Host()->EvalText("LastDocumentError()"));
        FWindow.ShowDesignChoices();
    } catch (const std::exception& E) {
        Reason = QString::fromUtf8(E.what()).section('\n', 0, 0);
    }
    if (!Loaded) {
        // Never half a design: the file is kept aside for the curious and the start goes on.
        const QString Aside = RecoveryFolder() + "/recovery-damaged-" +
                              QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss") + ".sym";
        // Moved away, so the next start does not offer the same file again; the time in the name
        // keeps it apart from earlier ones.
        QFile::rename(RecoveryFile(), Aside);
        QFile::remove(RecoveryFolder() + "/recovery.json");
        FRecoveryNote = tr("The recovery file was damaged (%1) and has been set aside as %2.")
                            .arg(Reason.isEmpty() ? tr("unreadable") : Reason, Aside);
        FWindow.ConsoleLine(FRecoveryNote.toStdString());
        FWindow.statusBar()->showMessage(FRecoveryNote, 15000);
        std::fprintf(stderr, "glyphora: %s\n", FRecoveryNote.toLocal8Bit().constData());
        return false;
    }
    // The original document's path, not the recovery file's, so that saving goes to the user's
    // file; empty for a design that never had one.
    FDocumentPath = Document;
    if (!Document.isEmpty()) FDocumentTitle = QFileInfo(Document).completeBaseName().toStdString();
    FWindow.LabelReposition();
    UpdateTitle();
    return true;
}

// Looked up at first use and then kept, because RunDesigner makes the dialog only after the
// window.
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
        // Both calls fall into one history step, and set_pinyin runs with the new text already in
        // place.
        TDesignHistory::TStep Step(FWindow.History(), tr("Insert Text"));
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
    // The dialog lives only until exec() below returns, so the captured this outlasts it.
    frmSplash.OnOpenWebSite = [this] { FDataModule.OpenWebSite(); };
    frmSplash.exec();
}
