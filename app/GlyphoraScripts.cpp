// The main window's side of the application scripts: start-up (PyAfterInit, RunStartupScripts,
// FormCreate), shutdown (FormDestroy), the settings hooks under FUpdating, the library callbacks, the
// console and the script's requests for messages, input and progress.
#include "app/AppLog.h"
#include "app/DataModule.h"
#include "app/DockPanels.h"
#include "app/Glyphora.h"
#include "app/SettingsPanel.h"
#include "app/StartupProgress.h"
#include "app/StyleGallery.h"
#include "app/UpdatingScope.h"
#include "browse/DictTree.h"
#include "browse/VendorTree.h"
#include "render/AACtrls/AALabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <cstdio>
#include <filesystem>

#ifndef GLYPHORA_VERSION
#define GLYPHORA_VERSION ""
#endif


// The script host must exist before PyAfterInit, which uses FHost from its first script on.
// Options is moved into the host and is not used afterwards.
void TfrmGlyphora::Loaded() {
    TScriptHostOptions Options;
    Options.ProgramFolder = FOptions.ProgramFolder;
    Options.Scripts = FDataModule.ScriptSettings();
    FHost = std::make_unique<TScriptHost>(*this, std::move(Options));
    PyAfterInit();
}

// The order matters: the scripts run first, since only then do the functions exist that
// BindScriptFunctions looks up, and the calls through FHost->Call follow the binding.
void TfrmGlyphora::PyAfterInit() {
    FTempFiles.clear();
    FDictModel->ClearInsertionPoint();
    RunStartupScripts();
    FHost->RegisterTreeFunctions();
    FHost->BindScriptFunctions();
    // A damaged gui script that still compiles would run with its missing functions read as "true".
    // The program's own scripts must answer every call; a folder named for development or tests may
    // hold partial ones on purpose.
    if (FOptions.ProgramFolder.empty()) FHost->RequireScriptFunctions("gui");
    // RunStartupScripts leaves the flag set. It has to be cleared before RefreshFromScripts at the
    // end, which returns at once while an update is marked as running.
    FUpdating = false;
    FHost->Call(sfGuiInit);
    const QString FontName = FHost->Call(sfGetFontName, {0}).ToWideText();
    edFontName->setText(FontName);
    // The font is copied, changed and set back, so that size, weight and the other fields stay as
    // they are.
    TFont Font = AALabel1->Font();
    Font.Name = FontName.toStdString();
    AALabel1->SetFont(Font);
    // The style gallery is still empty here, so this selects nothing.
    SettingsPanel->ievPreviewBox->SetSelectedIndex(0);
    SaveCurrentEffectAsDefault();
    SyncPanelToToolbar();
    RefreshFromScripts();
}

// Runs the gui script and then the crypto script. FUpdating is set without a scope guard on
// purpose of the caller: it stays set after the return, and PyAfterInit clears it once the
// functions are bound.
void TfrmGlyphora::RunStartupScripts() {
    FUpdating = true;
    // The window is handed over before the first script runs, so that top-level statements can
    // already reach it.
    FHost->SetMainForm(*this);
    btntestbtn->hide();
    // The console leaves its container as a floating panel and stays closed until asked for.
    if (const int Page = dxCInfoTabs->indexOf(dxDockPanel4); Page >= 0) dxCInfoTabs->removeTab(Page);
    // A null title bar widget gives the dock panel its standard title bar back, which a floating
    // panel needs to be moved and closed.
    dxDockPanel4->setTitleBarWidget(nullptr);
    dxDockPanel4->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                              QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::BottomDockWidgetArea, dxDockPanel4);
    dxDockPanel4->setFloating(true);
    dxDockPanel4->close();
    dxDockPanel4->hide();
    AutoHide().RefreshStrips();
    edFontName->hide();

    FScriptText = FHost->LoadScript("gui");
    FHost->ExecStatements(FScriptText, "gui");
    // While FUpdating is set this returns at once; the full refresh comes at the end of
    // PyAfterInit.
    RefreshFromScripts();
    LabelReposition();
    FScriptText = FHost->LoadScript("crypto");
    FHost->ExecStatements(FScriptText, "crypto");
    FScriptText.clear();
    laDictResult->setText(QString());
}

// Fills the gallery before the combo, because FillStyleCombo copies its entries from the gallery.
// The processEvents calls between the steps let the window paint and react during the slow parts.
void TfrmGlyphora::FormCreate() {
    QCoreApplication::processEvents();
    FillStyleGallery();
    QCoreApplication::processEvents();
    FillStyleCombo();
    QCoreApplication::processEvents();
    ApplySkinColors();
    QCoreApplication::processEvents();
    PinyinModule = FHost->Import("pinyin_simple");
    FSymbolTreeModule = FHost->Import("vtsymbols");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    TrimWorkingSet();
    QCoreApplication::processEvents();
    // The vendor tree gets its module only after the import above has produced it.
    FVendorModel->SetModule(FSymbolTreeModule);
    StartHistory();
}

// Works once only. The flag is set before anything can throw, so a second call does nothing even
// if the first one failed halfway. Without a running interpreter there is nothing to ask and the
// method ends early.
void TfrmGlyphora::FormDestroy() {
    if (FDestroyed) return;
    FDestroyed = true;
    if (!FHost || !FHost->IsRunning()) return;
    // Scripts that failed to load (a damaged gui.co) defined nothing to ask: their error has been
    // reported already, and a NameError here would only add a misleading second line.
    const TScriptObject List = FHost->EvalObject("globals()['GetTempFiles']() if 'GetTempFiles' in globals() else []");
    // The label drops its text and face before the scripts uninstall the fonts below, so it no
    // longer names a font that is about to go.
    AALabel1->SetCaption(u"");
    TFont Font = AALabel1->Font();
    Font.Name.clear();
    AALabel1->SetFont(Font);
    if (!List.IsList()) throw EScriptError("the python object is not a list");
    const TScriptValue Files = List.ToValue();
    FTempFiles.clear();
    for (const TScriptValue& File : Files.AsArray())
        FTempFiles << QString::fromStdString(File.ToText());
    // If the gui script never defined FontManager, get returns None, hasattr is false and the
    // statement does nothing.
    FHost->ExecStatements("if hasattr(globals().get('FontManager'), '_UninstallFonts'):\n"
                          "    FontManager._UninstallFonts()\n");
    // The files go after the fonts have been uninstalled, as a font file may still be in use until
    // then. With the error_code overload a file that is missing or cannot be removed does not
    // throw, and the loop goes on to the next.
    for (const QString& File : FTempFiles) {
        std::error_code Ignored;
        std::filesystem::remove(std::filesystem::path(File.toStdString()), Ignored);
    }
}

std::string TfrmGlyphora::GetTempFileName(const std::string& Suffix) {
    return FHost->Call(sfGetTempFileName, {Suffix}).ToText();
}

void TfrmGlyphora::SaveCurrentEffectAsDefault() {
    FHost->Call(sfSaveCurrentEffectAsDefaultEffect);
}

void TfrmGlyphora::ApplyDefaultEffect() {
    FHost->Call(sfApplyDefaultEffect);
}

// Up brings back the one command remembered in FLastCommand, not a longer history, and Down
// empties the line.
void TfrmGlyphora::Edit1KeyDown(int Key) {
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ExecuteConsoleLine();
        break;
    case Qt::Key_Up:
        Edit1->setText(QString::fromStdString(FLastCommand));
        break;
    case Qt::Key_Down:
        Edit1->clear();
        break;
    default:
        break;
    }
}

void TfrmGlyphora::ExecuteConsoleLine() {
    const QString Text = Edit1->text();
    // "clear" is handled here: it is neither sent to the interpreter nor remembered as the last
    // command.
    if (Text == "clear") {
        Memo1->clear();
    } else {
        // Remembered before it runs, so that Up also brings back a command that failed.
        FLastCommand = Text.toStdString();
        try {
            // Thrown into the handler just below, so that a missing interpreter is reported in the
            // same way as a script error.
            if (!FHost) throw EScriptError(tr("The interpreter is not running.").toStdString());
            FHost->ExecStatements(FLastCommand, "<console>");
        } catch (const std::exception& E) {
            ReportError(QString::fromUtf8(E.what()));
            // Leaves the text in the line after an error, so that it can be corrected and run
            // again.
            return;
        }
    }
    Edit1->clear();
}

void TfrmGlyphora::ConsoleLine(const std::string& Line) {
    Memo1->appendPlainText(QString::fromUtf8(Line));
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

// With dialogs switched off the message goes to stderr, so a run without a user never waits on a
// modal box. ShowMessage does the same.
void TfrmGlyphora::ReportError(const QString& Message) {
    if (FOptions.Dialogs)
        QMessageBox::critical(this, tr("Error"), Message);
    else
        std::fprintf(stderr, "glyphora: %s\n", Message.toLocal8Bit().constData());
}

void TfrmGlyphora::ShowMessage(const QString& Text) {
    if (FOptions.Dialogs)
        QMessageBox::information(this, "Glyphora", Text);
    else
        std::fprintf(stderr, "glyphora: %s\n", Text.toLocal8Bit().constData());
}

// nullopt means cancelled or dialogs switched off. An empty text confirmed with OK comes back as
// an empty string, which callers can tell apart.
std::optional<QString> TfrmGlyphora::InputQuery(const QString& Caption, const QString& Prompt) {
    if (!FOptions.Dialogs) return std::nullopt;
    bool Ok = false;
    const QString Text = QInputDialog::getText(this, Caption, Prompt, QLineEdit::Normal, QString(), &Ok);
    if (!Ok) return std::nullopt;
    return Text;
}

void TfrmGlyphora::AddNode(const QString& Caption, const QString& Symbol, const QString& Pinyin,
                           const QString& Meaning) {
    FDictModel->AddNode({ToU16(Caption), ToU16(Symbol), ToU16(Pinyin), ToU16(Meaning), 1});
}

void TfrmGlyphora::AddSubNode(const QString& Caption, const QString& Symbol, const QString& Pinyin,
                              const QString& Meaning) {
    FDictModel->AddSubNode({ToU16(Caption), ToU16(Symbol), ToU16(Pinyin), ToU16(Meaning), 1});
}

void TfrmGlyphora::NodeMoveUp() {
    FDictModel->NodeMoveUp();
}

// A visible window shows the progress in its status bar for two seconds, for example "Loading
// 40%". Before that a separate start-up display is used, made on the first call.
void TfrmGlyphora::ShowProgress(const QString& Text, int Percent) {
    if (isVisible()) {
        statusBar()->showMessage(QString("%1 %2%").arg(Text).arg(Percent), 2000);
        return;
    }
    if (!FProgress) FProgress = std::make_unique<TStartupProgress>();
    FProgress->SetProgress(Text, Percent);
}
