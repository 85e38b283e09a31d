// TfrmGlyphora: the main window. The frame (menus, toolbars, dock panels, status bar, the preview in
// its scroll box), the start-up and shutdown of the application scripts, the symbol library callbacks
// and the script console.
#pragma once

#include "app/DataModule.h"
#include "scripting/ScriptHost.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class TAALabel;
class TAutoHideHost;
class TDesignHistory;
class QSessionManager;
class TDictTreeModel;
class TDictTreeView;
class TDockPanel;
class TEffectToolbars;
class TExportCommands;
class TDocumentCommands;
class TRecentFiles;
class TUserSettings;
class QActionGroup;
class QMenu;
class TTranslatePanel;
class TVendorTreeModel;
class TInfoList;
class TSettingsPanel;
class TStartupProgress;
class TFontChooser;
class TPresetGallery;
struct TDictNodeData;

// Where the window takes its scripts from and how it reports.
struct TDesignerOptions {
    std::filesystem::path ProgramFolder; // empty: the folder of the running program
    bool Dialogs = true;                 // false: errors and script messages go to stderr only
};

// Position of a label of LabelSize centred in a box (left, top, width, height): each axis is
// (box start + box extent) div 2 - label extent div 2 when the box is larger, else 0.
QPoint CentredLabelPos(const QRect& Box, const QSize& LabelSize);
// "Glyphora " followed by the first three characters of the version ("3.7.6" gives "Glyphora 3.7").
QString CaptionFor(const QString& Version);
// Where a window that wants Wanted goes on a screen whose free area is Available: never larger than
// that area, centred in it.
QRect FitToScreen(const QRect& Available, const QSize& Wanted);

class TfrmGlyphora : public QMainWindow, public TScriptHostEvents {
    Q_OBJECT
public:
    TfrmGlyphora(TDataModule1& DataModule, TDesignerOptions Options, QWidget* Parent = nullptr);
    ~TfrmGlyphora() override;

    // The window's components are loaded: the interpreter starts and the scripts run (PyAfterInit).
    // A script error throws EScriptError (its traceback already in the console pane).
    void Loaded();
    void FormCreate();
    // Asks the scripts for their temporary files, uninstalls their fonts, deletes the files. Runs once.
    void FormDestroy();

    void ChangeMainText(const std::u16string& Text);
    void LabelReposition();
    void PanelLayoutChanged();
    void ApplySkinColors();
    void TrimWorkingSet();

    // The bridge's host methods.
    std::string GetTempFileName(const std::string& Suffix);
    void SaveCurrentEffectAsDefault();
    void ApplyDefaultEffect();

    // The settings panel's hooks into the scripts, guarded by FUpdating.
    void OnUpdateControlExecute();
    void UpdateFromPanel();
    void RefreshFromScripts();
    void SyncPanelToToolbar();
    void SyncToolbarToPanel();
    void OnToolbarSettingsChanged(QObject* Sender);
    void EnableShadowItems(bool Enabled);
    // The style gallery and the style combo.
    void FillStyleGallery();
    void FillStyleCombo();
    void dxbStyleChange();
    void dxbStyleCloseUp();

    // View commands.
    void dxBarSettingsClick();
    void dxBarShowSymbolLibraryClick();
    void dxBarShowDictionaryClick();
    void ShowScriptConsole();

    // TScriptHostEvents.
    void ConsoleLine(const std::string& Line) override;
    void ShowMessage(const QString& Text) override;
    std::optional<QString> InputQuery(const QString& Caption, const QString& Prompt) override;
    void AddNode(const QString& Caption, const QString& Symbol, const QString& Pinyin,
                 const QString& Meaning) override;
    void AddSubNode(const QString& Caption, const QString& Symbol, const QString& Pinyin,
                    const QString& Meaning) override;
    void NodeMoveUp() override;
    void ShowProgress(const QString& Text, int Percent) override;

    // The browsing panels' hooks (GlyphoraBrowse.cpp). set_pinyin fills lvInfo with the pinyin of the
    // preview's caption; AdvanceTranslate asks the scripts for the best translation of Word.
    void set_pinyin();
    QString AdvanceTranslate(const QString& Word);
    void DoTranslate();
    TTranslatePanel* TranslatePanel() const { return FTranslatePanel; }
    TVendorTreeModel* VendorModel() const { return FVendorModel; }
    TDocumentCommands* Documents() const { return FDocuments; }
    // The undo history of the design (Edit > Undo, Redo); started once the window has its look.
    TDesignHistory* History() const { return FHistory; }
    // Takes the design as it is now as the unmodified start of the history.
    void StartHistory();
    // Undo or redo has put a design back: the panel, toolbars, style gallery and combo, the
    // pronunciation panel and the preview's place follow it.
    void ShowRestoredDesign(bool CaptionChanged);
    // The style gallery and combo select the style of the preview's font (or keep their choice
    // when no style has that font); the texture page shows the preview's texture picture.
    void ShowDesignChoices();
    bool DialogsEnabled() const { return FOptions.Dialogs; }
    // The combo selects the gallery's style without raising its change event.
    void ComboFollowsGallery();
    // The desktop session ends: the question before changes are lost, or a recovery copy.
    void CommitData(QSessionManager& Manager);

    // Shows an error the way the running program reports one (message box, or stderr without dialogs).
    void ReportError(const QString& Message);

    TScriptHost* Host() const { return FHost.get(); }
    bool Updating() const { return FUpdating; }
    TAALabel* Label() const { return AALabel1; }
    QScrollArea* ScrollBox() const { return ScrollBox1; }
    TDictTreeModel* DictModel() const { return FDictModel; }
    TDictTreeView* DictTree() const { return vtrDictTree; }
    TAutoHideHost& AutoHide() const { return *FAutoHide; }
    const QStringList& TempFiles() const { return FTempFiles; }
    const std::string& LastCommand() const { return FLastCommand; }
    QTimer* ClearMemTimer() const { return tmrClearMem; }
    // Save BMP, Save As Png, Save As EPS(outline), Print and the clipboard copy with its triggers.
    TExportCommands& Exports() const { return *FExports; }

    // --- the desktop side (GlyphoraDesktop.cpp) ---
    // Takes the user's settings: the look, the window and panel layout, the last folders and the
    // recent documents; from now on they are kept there. A note on an ignored file is shown once.
    void UseSettings(std::unique_ptr<TUserSettings> Settings);
    TUserSettings* Settings() const { return FSettings.get(); }
    // Writes the layout and the rest into the settings (when the window uses any).
    void SaveSettings();
    // View > Theme.
    void SetTheme(TDataModule1::TTheme Theme);
    TRecentFiles& Recent() const { return *FRecent; }
    // The text field of the main toolbar: applies its text to the preview as one undoable step.
    void ApplyCaptionField();
    // Keeps the window on its screen's free area (after a layout was restored or the frame is known).
    void FitOnScreen();
    // A file dropped onto the window: a document opens, a picture becomes the texture or the
    // background. Returns false (after saying why, naming the file) when it could not be used.
    bool OpenDroppedFile(const QString& Path);
    // The question which use a dropped picture has: 0 texture, 1 background, -1 cancelled. Tests
    // replace it; by default a small menu at the mouse.
    std::function<int(const QString& File)> AskPictureUse;

    // --- looks (GlyphoraLooks.cpp) ---
    // Reads the built-in and the user's presets into the "Presets" panel (a damaged file: one line on
    // stderr and in the console) and draws their thumbnails.
    void LoadPresetGallery();
    // Redraws the thumbnails when the preview's text, face or size changed since the last time (or
    // Always).
    void RefreshPresetThumbnails(bool Always);
    // The gallery's preset Index on the preview, as one undo step.
    void ApplyPresetAt(int Index);
    // File > Save Look As Preset: asks a name (AskPresetName), asks before replacing one
    // (AskPresetOverwrite), writes the user's preset file atomically and shows it in the gallery.
    bool SaveLookAsPreset();
    std::function<std::optional<QString>()> AskPresetName;
    std::function<bool(const QString& Name)> AskPresetOverwrite;
    // Edit > All Fonts: the chooser, run by RunFontChooser when set (tests), which returns the family
    // chosen or "".
    void ChooseFromAllFonts();
    std::function<QString(TFontChooser&)> RunFontChooser;
    // The preview's face as one undo step; the style gallery and combo follow.
    void SetFontFamily(const QString& Family);
    // Bold (1) or Italic (2) of Font.Style on or off, as one undo step.
    void SetFontStyleFlag(std::int64_t Bit, bool On);
    // The Bold and Italic switches show the preview's font.
    void ShowFontStyleToggles();

    // Invoked once after the preview has first been painted (screenshots, start-up timing).
    std::function<void()> OnFirstPaint;

signals:
    void PanelLayoutDone();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CreateComponents();
    void CreateMenus();
    void CreateToolbars();
    void CreateSettings();
    void WireEditMenus();
    void CreatePanels();
    void CreatePreview();
    void CreateConsole(QTabWidget* Container);
    void CreateDesktopItems(QMenu* File, QMenu* View);
    void CreateLookItems(QMenu* File, QMenu* Edit, QMenu* View);
    void CreateLookPanel();
    void AddLookButtons();
    void ShowCaptionInField();
    void ShowSettingsNote(const QString& Note);
    void FitStatusBar();
    void FitToolbarRows();
    // The shipped command icons in light ink on the dark skin; style sheets follow the palette.
    void ShowThemeArt();
    void GrowPanelsWith(const QSize& Old, const QSize& New);
    QWidget* CreateDictionaryPage();
    QWidget* CreateVendorTree();
    void ConnectBrowsePanels();
    void ReleaseBrowseScripts();

    void PyAfterInit();
    void RunStartupScripts();
    void Edit1KeyDown(int Key);
    void ExecuteConsoleLine();
    void ToggleView(TDockPanel* Panel, QAction* Check);
    QAction* Action(const QString& Name, const QString& Caption, const QString& Shortcut = {});

    TDataModule1& FDataModule;
    TDesignerOptions FOptions;

public:
    // Components, by their names in the script contract.
    TAALabel* AALabel1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* dxDockPanel1 = nullptr;
    TDockPanel* dpSymbolLibrary = nullptr;
    TDockPanel* dpSettings = nullptr;
    TDockPanel* dpDictionary = nullptr;
    TDockPanel* dxCInfo = nullptr;
    TDockPanel* dxDockPanel2 = nullptr;
    QDockWidget* dxDockPanel4 = nullptr;
    QWidget* dxpInfo = nullptr;
    QTabWidget* dxCInfoTabs = nullptr;
    TDictTreeView* vtrDictTree = nullptr;
    TInfoList* lvInfo = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TSettingsPanel* SettingsPanel = nullptr; // the pages of dpSettings (pgcTexture)
    TEffectToolbars* EffectBars = nullptr;   // "Other", "Shadow", "Effect"
    QLineEdit* edFontName = nullptr;
    QToolButton* btntestbtn = nullptr;
    QLabel* laDictResult = nullptr;
    QSpinBox* seFontSize = nullptr;
    QSpinBox* dxbSize = nullptr;
    QTreeView* vtSC = nullptr;
    QToolBar* FastBar = nullptr;
    QToolBar* Other = nullptr;
    QToolBar* Shadow = nullptr;
    QToolBar* Effect = nullptr;
    QAction* dxBarShowDictionary = nullptr;
    QAction* dxBarShowSymbolLibrary = nullptr;
    QAction* dxBarSettings = nullptr;
    QAction* dxBarScriptConsole = nullptr;
    QAction* dxBarExit = nullptr;
    QAction* dxBarUndo = nullptr;
    QAction* dxBarRedo = nullptr;
    QMenu* dxBarOpenRecent = nullptr;
    QActionGroup* dxBarTheme = nullptr;
    QLineEdit* edCaption = nullptr;
    QTimer* tmrClearMem = nullptr;
    TDockPanel* dpPresets = nullptr;
    TPresetGallery* PresetGallery = nullptr;
    QAction* dxBarSaveLookAsPreset = nullptr;
    QAction* dxBarShowPresets = nullptr;
    QAction* dxBarAllFonts = nullptr;
    QAction* dxBarBold = nullptr;
    QAction* dxBarItalic = nullptr;

private:
    TDictTreeModel* FDictModel = nullptr;
    TTranslatePanel* FTranslatePanel = nullptr;
    TVendorTreeModel* FVendorModel = nullptr;
    TDocumentCommands* FDocuments = nullptr;
    TDesignHistory* FHistory = nullptr;
    TAutoHideHost* FAutoHide = nullptr;
    TExportCommands* FExports = nullptr;
    std::unique_ptr<TStartupProgress> FProgress;
    std::unique_ptr<TUserSettings> FSettings;
    TRecentFiles* FRecent = nullptr;
    QTimer* FCaptionPause = nullptr;
    QTimer* FPresetThumbnails = nullptr;
    QString FPresetThumbnailsOf; // the text, face and size the thumbnails show
    bool FOtherWrapped = false;
    bool FEffectWrapped = false;
    bool FIconsDark = false;
    QStringList FTempFiles;
    std::string FLastCommand;
    std::string FScriptText;
    bool FUpdating = false;
    bool FDestroyed = false;
    bool FFirstPaintSeen = false;
    bool FShownOnce = false;
    TScriptObject PinyinModule;
    TScriptObject FSymbolTreeModule;
    // Declared last: the interpreter goes first, while every component it may reach still exists.
    std::unique_ptr<TScriptHost> FHost;
};
