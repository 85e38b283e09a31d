// The main window's frame: components, menus, toolbars, dock panels, the preview and its centring,
// the view commands, the caption and the memory trim.
#include "app/Glyphora.h"

#include "app/AppLog.h"
#include "app/DataModule.h"
#include "app/DockPanels.h"
#include "app/Eps3dCommand.h"
#include "app/EffectToolbars.h"
#include "app/SettingsPanel.h"
#include "app/ExportCommands.h"
#include "app/StartupProgress.h"
#include "app/DocumentCommands.h"
#include "app/DesignHistory.h"
#include "app/RecentFiles.h"
#include "app/UserSettings.h"
#include "browse/DictTree.h"
#include "browse/VendorTree.h"
#include "browse/TranslatePanel.h"
#include "platform/LargeBuffer.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/PreviewSettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <malloc.h>

// Builds the main window piece by piece and then keeps its parts in step as the user resizes,
// docks and clicks. The constructor runs CreateComponents, whose order matters because later steps
// use the preview, history and actions made by earlier ones; actions are shared between menus,
// toolbars and panels through their object names. Size changes arrive through resizeEvent, the
// viewport's event filter or a panel's signal, and each of these paths ends in LabelReposition,
// which places the preview and sizes the area it scrolls in. The destructor lets go of script
// objects before it finalizes the interpreter.
Q_LOGGING_CATEGORY(lcApp, "glyphora.app")

namespace {
// The macro marks the text for translation but does not translate it; tr(StatusTip) in
// CreateComponents does the lookup. The context given here must stay equal to the class name, or
// that lookup finds nothing.
const char* const StatusTip = QT_TRANSLATE_NOOP(
    "TfrmGlyphora", "tips: You can press \"Ctrl-C\" to copy the symbols and use \"Ctrl-V\" to paste the "
                    "symbols in image process sofwares like \"Photoshop\", \"MS Paint\"");

// Taken by value because remove() edits the string in place. "&Open" gives "Open", so tips show no
// mnemonic mark.
QString HintOf(QString Caption) {
    return Caption.remove('&');
}

} // namespace

// An axis on which the label does not fit starts at 0, so its beginning can be reached by
// scrolling. With a box of 400 by 300 at the origin and a label of 101 by 51, Left is 200 - 50 =
// 150 and Top is 150 - 25 = 125.
QPoint CentredLabelPos(const QRect& Box, const QSize& LabelSize) {
    // C++ integer division truncates toward zero, the rounding the layout rule asks for.
    const int Top =
        Box.height() > LabelSize.height() ? (Box.height() + Box.top()) / 2 - LabelSize.height() / 2 : 0;
    // Each axis is decided on its own: a label too wide but not too high sits at the left edge and
    // is still centred vertically.
    const int Left =
        Box.width() > LabelSize.width() ? (Box.left() + Box.width()) / 2 - LabelSize.width() / 2 : 0;
    return {Left, Top};
}

// left(3) returns the whole string when the version is shorter than three characters.
QString CaptionFor(const QString& Version) {
    return "Glyphora " + Version.left(3);
}

// The components come before the geometry because resizeEvent ends in LabelReposition, which uses
// the scroll box and the label without checking them for null. The scripts are not started here;
// that is left to Loaded.
TfrmGlyphora::TfrmGlyphora(TDataModule1& DataModule, TDesignerOptions Options, QWidget* Parent)
    : QMainWindow(Parent), FDataModule(DataModule), FOptions(std::move(Options)) {
    setObjectName("frmGlyphora");
    setWindowTitle("Glyphora");
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    CreateComponents();
    setAcceptDrops(true);
    // The designed size, unless the screen is smaller (a small display, or a large scale factor).
    if (QScreen* Screen = QGuiApplication::primaryScreen())
        setGeometry(FitToScreen(Screen->availableGeometry(), QSize(791, 590)));
    else
        resize(791, 590);
}

// FormDestroy runs here unless FDestroyed says it has already run. A standard exception from it is
// logged and goes no further, since one leaving a destructor would end the program.
TfrmGlyphora::~TfrmGlyphora() {
    if (!FDestroyed) {
        try {
            FormDestroy();
        } catch (const std::exception& E) {
            qCWarning(lcApp) << "shutdown clean-up:" << E.what();
        }
    }
    // Every script object the window holds has to be released while the interpreter is still
    // alive, so these three steps come before Finalize. The child widgets outlive all of this,
    // because the base class deletes them after this body has finished.
    ReleaseBrowseScripts();
    PinyinModule.Reset();
    FSymbolTreeModule.Reset();
    if (FHost) FHost->Finalize();
    FHost.reset();
}

// The window becomes the action's parent and so owns it. The object name is more than a label:
// CreateMenus and CreateToolbars find actions again with findChild, so renaming one breaks those
// lookups. The caller still has to add the action to a menu, toolbar or the window before its
// shortcut can work.
QAction* TfrmGlyphora::Action(const QString& Name, const QString& Caption, const QString& Shortcut) {
    auto* Result = new QAction(Caption, this);
    Result->setObjectName(Name);
    Result->setToolTip(HintOf(Caption));
    Result->setStatusTip(HintOf(Caption));
    if (!Shortcut.isEmpty()) Result->setShortcut(QKeySequence(Shortcut));
    return Result;
}

// The order of the calls is a dependency chain. CreatePreview makes AALabel1 and FHistory, which
// the menus and toolbars use; CreateMenus makes the file actions, Undo and Redo that
// CreateToolbars puts on FastBar, and the View items that CreatePanels connects; FAutoHide must
// exist before any dock panel is made.
void TfrmGlyphora::CreateComponents() {
    tmrClearMem = new QTimer(this);
    tmrClearMem->setObjectName("tmrClearMem");
    tmrClearMem->setInterval(10000);
    connect(tmrClearMem, &QTimer::timeout, this, &TfrmGlyphora::TrimWorkingSet);
    tmrClearMem->start();

    CreatePreview();
    FAutoHide = new TAutoHideHost(*this);
    CreateSettings();
    CreateMenus();
    CreateToolbars();
    CreatePanels();
    FExports = new TExportCommands(*this);

    FDocuments = new TDocumentCommands(*this, FDataModule);
    // FRecent is read when the signal arrives, not when the connection is made, so it has to be
    // set before the first document is opened or saved.
    connect(FDocuments, &TDocumentCommands::FileUsed, this, [this](const QString& Path) { FRecent->Add(Path); });

    auto* Status = new QStatusBar(this);
    Status->setObjectName("StatusBar1");
    Status->setSizeGripEnabled(true);
    auto* Tip = new QLabel(tr(StatusTip), Status);
    Tip->setObjectName("StatusBar1Panel0");
    // A long tip wraps onto a second line rather than widening the window or being cut.
    Tip->setMinimumWidth(1);
    Tip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Tip->setWordWrap(true);
    Status->addWidget(Tip, 1);
    setStatusBar(Status);
    // This comes after setStatusBar because FitStatusBar reaches the bar through statusBar() and
    // finds the tip in it by name.
    FitStatusBar();
}

// Nests the label in a client widget inside the scroll box, so the positions LabelReposition
// computes are relative to the client and move with the scrolling.
void TfrmGlyphora::CreatePreview() {
    dxDockPanel1 = new QWidget(this);
    dxDockPanel1->setObjectName("dxDockPanel1");
    auto* Layout = new QVBoxLayout(dxDockPanel1);
    Layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea(dxDockPanel1);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // A click on the preview takes the focus from a text field, so that Ctrl+Z undoes the design.
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    // The scroll area must not size the client itself: LabelReposition gives it the extent that
    // decides whether scroll bars appear.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setBackgroundRole(QPalette::Base);
    QPalette White = ScrollBox1->palette();
    White.setColor(QPalette::Base, Qt::white);
    White.setColor(QPalette::Window, Qt::white);
    ScrollBox1->setPalette(White);
    auto* Client = new QWidget;
    Client->setObjectName("ScrollBox1Client");
    Client->setAutoFillBackground(true);
    Client->setPalette(White);
    ScrollBox1->setWidget(Client);
    // Lets eventFilter see the viewport's resizes, which also happen when the window keeps its
    // size.
    ScrollBox1->viewport()->installEventFilter(this);
    Layout->addWidget(ScrollBox1);
    setCentralWidget(dxDockPanel1);

    AALabel1 = new TAALabel(Client);
    AALabel1->setObjectName("AALabel1");
    ApplyPreviewFormSettings(*AALabel1);
    AALabel1->Loaded();
    // The filter waits for the label's first paint, which triggers OnFirstPaint.
    AALabel1->installEventFilter(this);
    FHistory = new TDesignHistory(*AALabel1, this);
    FHistory->OnRestored = [this](bool CaptionChanged) { ShowRestoredDesign(CaptionChanged); };
    FHistory->OnError = [this](const QString& Message) { ReportError(Message); };
    if (qApp) connect(qApp, &QGuiApplication::commitDataRequest, this, &TfrmGlyphora::CommitData);
}

// Needs FHistory for Undo and Redo. Actions made here are shared: the toolbars later add the same
// objects, so enabling, renaming or checking one shows in both places.
void TfrmGlyphora::CreateMenus() {
    QMenuBar* Bar = menuBar();
    Bar->setObjectName("MenuBar");

    QMenu* File = Bar->addMenu(tr("&File"));
    File->setObjectName("dxBarFile");
    // QT_TR_NOOP leaves the captions untranslated in this table; the tr call in the loop below
    // translates them when the menu is built.
    const struct {
        const char* Name;
        const char* Caption;
        const char* Shortcut;
    } FileItems[] = {{"dxBarNew", QT_TR_NOOP("&New"), "Ctrl+N"},
                     {"dxBarOpenSymFile", QT_TR_NOOP("&Open"), "Ctrl+O"},
                     {"dxBarSaveSymFile", QT_TR_NOOP("&Save"), "Ctrl+S"},
                     {"dxBarSaveToBmp", QT_TR_NOOP("Save BMP"), ""},
                     {"dxExportPng", QT_TR_NOOP("Save As Png"), ""},
                     {"dxBarLargeButton1", QT_TR_NOOP("Save As EPS(outline)"), ""},
                     {"dxbrlrgbtnExportEPS", QT_TR_NOOP("Save &As EPS"), ""},
                     {"dxBarLargeButton2", QT_TR_NOOP("Insert Text"), ""},
                     {"dxBarPrint", QT_TR_NOOP("&Print"), "Ctrl+P"}};
    for (const auto& Item : FileItems) {
        QAction* A = Action(Item.Name, tr(Item.Caption), Item.Shortcut);
        A->setEnabled(false); // the document and export commands are not wired yet
        File->addAction(A);
    }
    // The vector exports sit beside Save As Png.
    QAction* AfterPng = findChild<QAction*>("dxBarLargeButton1");
    // Both items are inserted before the same anchor, the item that follows Save As Png, so they
    // end up in the order of the list: PNG, SVG, PDF, then the outline EPS.
    for (const auto& [Name, Caption] : {std::pair{"dxExportSvg", tr("Save As SVG")}, std::pair{"dxExportPdf", tr("Save As PDF")}}) {
        QAction* A = Action(Name, Caption);
        A->setEnabled(false);
        File->insertAction(AfterPng, A);
    }
    // More exports: real transparency, cutting outlines, a printable solid.
    File->insertActions(findChild<QAction*>("dxBarLargeButton2"),
                        {Action("dxExportPngAlpha", tr("Save As Png (transparent)")),
                         Action("dxExportCutOutlines", tr("Save Outlines for Cutting\u2026")),
                         Action("dxExport3DModel", tr("Export 3D Model\u2026"))});
    QAction* ExportEps = findChild<QAction*>("dxbrlrgbtnExportEPS");
    ExportEps->setToolTip(tr("Save As EPS"));
    // The loop above disabled this item with the rest of the table; it can be enabled here because
    // its handler is connected on the next line.
    ExportEps->setEnabled(true);
    connect(ExportEps, &QAction::triggered, this, [this] { dxbrlrgbtnExportEPSClick(*this); });
    File->addSeparator();
    dxBarExit = Action("dxBarExit", tr("E&xit"), "Ctrl+Q");
    connect(dxBarExit, &QAction::triggered, this, &QWidget::close);
    File->addAction(dxBarExit);
    // Added to the window itself rather than to a menu, so that the action is active for the
    // window without having an entry in the menus built here.
    addAction(Action("dxBCopyClipBoard", tr("Copy To ClipBoard")));
    findChild<QAction*>("dxBCopyClipBoard")->setEnabled(false);

    QMenu* View = Bar->addMenu(tr("&View"));
    View->setObjectName("dxBarView");
    dxBarShowDictionary = Action("dxBarShowDictionary", tr("Translation Panel"));
    dxBarShowSymbolLibrary = Action("dxBarShowSymbolLibrary", tr("Symbol Library"));
    dxBarSettings = Action("dxBarSettings", tr("Settings Panel"));
    for (QAction* A : {dxBarShowDictionary, dxBarShowSymbolLibrary, dxBarSettings}) {
        A->setCheckable(true);
        A->setChecked(true);
        View->addAction(A);
    }
    // These use triggered and not toggled. CreatePanels later ties each panel's visibility to
    // setChecked on its item, and setChecked does not emit triggered, so a panel closed from its
    // title bar updates the check without calling ToggleView again.
    connect(dxBarShowDictionary, &QAction::triggered, this, &TfrmGlyphora::dxBarShowDictionaryClick);
    connect(dxBarShowSymbolLibrary, &QAction::triggered, this, &TfrmGlyphora::dxBarShowSymbolLibraryClick);
    connect(dxBarSettings, &QAction::triggered, this, &TfrmGlyphora::dxBarSettingsClick);
    View->addSeparator();
    dxBarScriptConsole = Action("dxBarScriptConsole", tr("Script &Console"), "Ctrl+`");
    connect(dxBarScriptConsole, &QAction::triggered, this, &TfrmGlyphora::ShowScriptConsole);
    View->addAction(dxBarScriptConsole);
    CreateDesktopItems(File, View);

    QMenu* Edit = Bar->addMenu(tr("&Edit"));
    Edit->setObjectName("dxBarEdit");
    // The history names its next step in these items' text ("Undo Shadow Blur"). A text field keeps
    // Ctrl+Z for its own text: it takes the shortcut before the window does.
    dxBarUndo = FHistory->Stack().createUndoAction(this, tr("&Undo"));
    dxBarUndo->setObjectName("dxBarUndo");
    dxBarUndo->setShortcuts(QKeySequence::Undo);
    dxBarRedo = FHistory->Stack().createRedoAction(this, tr("&Redo"));
    dxBarRedo->setObjectName("dxBarRedo");
    dxBarRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* A : {dxBarUndo, dxBarRedo}) {
        connect(A, &QAction::changed, A, [A] {
            // The toolbar's tip names the step too.
            const QString Tip = QString(A->text()).remove('&');
            // setToolTip itself emits changed, which would call this lambda again; the comparison
            // ends that after one extra round.
            if (A->toolTip() != Tip) A->setToolTip(Tip);
        });
        Edit->addAction(A);
    }
    Edit->addSeparator();
    for (const auto& [Name, Caption] :
         {std::pair{"dxBarEditForeground", QT_TR_NOOP("Foreground")},
          std::pair{"dxBarEditBackground", QT_TR_NOOP("Background")}, std::pair{"dxBarEditSize", QT_TR_NOOP("Size")}})
        Edit->addAction(Action(Name, tr(Caption)));
    // Reuses an action that is looked up by name instead of making one, so it must have been
    // created before this method runs.
    Edit->addAction(findChild<QAction*>("dxbOuline"));
    Edit->addAction(Action("dxBarEditStyle", tr("Style")));
    CreateLookItems(File, Edit, View);

    QMenu* EffectMenu = Bar->addMenu(tr("&Effect"));
    EffectMenu->setObjectName("dxBarEffect");
    for (const auto& [Name, Caption] :
         {std::pair{"dxBarEffectAngle", QT_TR_NOOP("Angle")}, std::pair{"dxBarEffectAlpha", QT_TR_NOOP("Alpha")},
          std::pair{"dxBarEffectBlur", QT_TR_NOOP("Blur")}, std::pair{"dxBarEffectNoise", QT_TR_NOOP("Noise")},
          std::pair{"dxBarEffectSpray", QT_TR_NOOP("Spray")}})
        EffectMenu->addAction(Action(Name, tr(Caption)));

    QMenu* Help = Bar->addMenu(tr("&Help"));
    Help->setObjectName("dxBarHelp");
    QAction* HelpItem = Action("dxBarButton1", tr("&Help"), "F1");
    HelpItem->setEnabled(false);
    Help->addAction(HelpItem);
    QAction* About = Action("dxbAbout", tr("&About"));
    About->setEnabled(false);
    Help->addAction(About);
}

// Runs after CreateMenus, since FastBar shows actions made there, and after CreatePreview, since
// the text field follows AALabel1.
void TfrmGlyphora::CreateToolbars() {
    FastBar = new QToolBar(tr("FastBar"), this);
    FastBar->setObjectName("FastBar");
    FastBar->setIconSize(QSize(16, 16));
    FastBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, FastBar);
    for (const char* Name : {"dxBarOpenSymFile", "dxBarSaveSymFile", "dxBarSaveToBmp"})
        FastBar->addAction(findChild<QAction*>(Name));
    FastBar->addSeparator();
    FastBar->addAction(dxBarUndo);
    FastBar->addAction(dxBarRedo);
    // The preview's text, where newcomers look for it: at the top, on the menu bar's free right end
    // (both toolbar rows are full at the designed width). File > Insert Text stays.
    auto* TextBox = new QWidget(menuBar());
    TextBox->setObjectName("edCaptionBox");
    auto* TextRow = new QHBoxLayout(TextBox);
    TextRow->setContentsMargins(4, 0, 4, 0);
    TextRow->setSpacing(4);
    auto* TextCaption = new QLabel(tr("Text:"), TextBox);
    TextCaption->setObjectName("edCaptionCaption");
    edCaption = new QLineEdit(TextBox);
    edCaption->setObjectName("edCaption");
    edCaption->setPlaceholderText(tr("Type your text"));
    edCaption->setToolTip(tr("The preview's text: type, then press Enter or pause; Shift+Enter starts a new line"));
    // The event filter handles Shift+Enter, which a single-line field would otherwise treat as
    // Enter.
    edCaption->installEventFilter(this);
    // The limits are counted in average characters, from 12 to 28, so the field grows with the
    // desktop's font instead of keeping a fixed number of pixels.
    edCaption->setMinimumWidth(edCaption->fontMetrics().averageCharWidth() * 12);
    edCaption->setMaximumWidth(edCaption->fontMetrics().averageCharWidth() * 28);
    // As high as the menu row already is, so that nothing below moves.
    edCaption->setFixedHeight(std::max(menuBar()->sizeHint().height() - 2, edCaption->fontMetrics().height() + 4));
    TextCaption->setBuddy(edCaption);
    TextRow->addWidget(TextCaption);
    TextRow->addWidget(edCaption, 1);
    menuBar()->setCornerWidget(TextBox, Qt::TopRightCorner);
    FCaptionPause = new QTimer(this);
    FCaptionPause->setObjectName("edCaptionTyping");
    FCaptionPause->setSingleShot(true);
    FCaptionPause->setInterval(700);
    // textEdited reports the user's typing but not setText, so text put in by the program does not
    // start the timer. Each keystroke restarts the 700 ms: keys at 0, 300 and 600 ms lead to one
    // call of ApplyCaptionField at about 1300 ms.
    connect(edCaption, &QLineEdit::textEdited, FCaptionPause, qOverload<>(&QTimer::start));
    connect(edCaption, &QLineEdit::returnPressed, this, &TfrmGlyphora::ApplyCaptionField);
    connect(FCaptionPause, &QTimer::timeout, this, &TfrmGlyphora::ApplyCaptionField);
    // The opposite direction: when the design changes by other means, such as picking a symbol or
    // undoing, the field takes over the preview's text.
    connect(AALabel1, &TAAGraphicControl::DesignChanged, this, &TfrmGlyphora::ShowCaptionInField);
    ShowCaptionInField();
    EffectBars->AddToolbars(*this);
    // These are plain copies of the pointers held by EffectBars, taken after AddToolbars;
    // FitToolbarRows does nothing while any of them is null.
    Other = EffectBars->Other;
    Shadow = EffectBars->Shadow;
    Effect = EffectBars->Effect;
    AddLookButtons();
    WireEditMenus();
}

// The page is made without a parent and handed straight to dpDictionary by CreatePanels.
// laDictResult points to a label inside it, so it is valid only as long as the panel is.
QWidget* TfrmGlyphora::CreateDictionaryPage() {
    FTranslatePanel = new TTranslatePanel;
    laDictResult = FTranslatePanel->laDictResult;
    return FTranslatePanel;
}

// Must be called before the information page is added to Container, because CreatePanels counts on
// the console being tab 0.
void TfrmGlyphora::CreateConsole(QTabWidget* Container) {
    dxDockPanel4 = new QDockWidget(tr("Script Console"));
    dxDockPanel4->setObjectName("dxDockPanel4");
    dxDockPanel4->setTitleBarWidget(new QWidget(dxDockPanel4)); // the container's tab is its title
    dxDockPanel4->setFeatures(QDockWidget::NoDockWidgetFeatures);
    auto* Client = new QWidget;
    Client->setObjectName("dxDockPanel4Client");
    auto* Layout = new QVBoxLayout(Client);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Memo1 = new QPlainTextEdit(Client);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    // Beyond 1000 blocks the oldest lines are dropped, so a script that prints without end cannot
    // make the console grow without limit.
    Memo1->setMaximumBlockCount(1000);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFont Mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Memo1->setFont(Mono);
    Edit1 = new QLineEdit(Client);
    Edit1->setObjectName("Edit1");
    Edit1->setPlaceholderText(">>>");
    Edit1->setFont(Mono);
    // Key presses go through eventFilter to Edit1KeyDown and then on to the field as usual.
    Edit1->installEventFilter(this);
    Layout->addWidget(Memo1, 1);
    Layout->addWidget(Edit1);
    dxDockPanel4->setWidget(Client);
    Container->addTab(dxDockPanel4, dxDockPanel4->windowTitle());
}

// Creates the pages, wraps them in dock panels, registers the panels with FAutoHide, and connects
// their signals last, so that setting the starting state does not set off the window's own
// handlers.
void TfrmGlyphora::CreatePanels() {
    FDictModel = new TDictTreeModel(this);
    FDictModel->setObjectName("vtrDictTreeModel");
    FDictModel->SetImages(MakeDictTreeImages());
    vtrDictTree = new TDictTreeView(FDictModel);
    // lvInfo is still null at this point and is made further down. The lambdas read it when they
    // run, so the tree must not report a focus change or a pick before this method has finished.
    connect(vtrDictTree, &TDictTreeView::FocusChanged, this,
            [this](const TDictNodeData& Data) { lvInfo->ChangeLvInfo(Data); });
    connect(vtrDictTree, &TDictTreeView::Picked, this, [this](const TDictNodeData& Data) {
        lvInfo->ChangeLvInfo(Data);
        // Emitted from inside the item view's own event handling, which an exception must not cross.
        try {
            // Step lives until the end of the try block, so the caption change falls inside it; if
            // ChangeMainText throws, Step is destroyed before the handler runs. The symbol is cut
            // to eight characters to keep the Undo item's text short.
            TDesignHistory::TStep Step(FHistory, tr("Symbol %1").arg(ToQString(Data.Symbol).left(8)));
            ChangeMainText(Data.Symbol);
        } catch (const std::exception& E) {
            ReportError(QString::fromUtf8(E.what()));
        }
    });
    dpSymbolLibrary = new TDockPanel("dpSymbolLibrary", tr("Symbols Library"), Qt::LeftDockWidgetArea, 195,
                                     vtrDictTree, *FAutoHide);

    dpDictionary = new TDockPanel("dpDictionary", tr("Translation"), Qt::LeftDockWidgetArea, 184,
                                  CreateDictionaryPage(), *FAutoHide);

    // The cast is unchecked, so CreateVendorTree has to return a QTreeView although its declared
    // type is QWidget.
    vtSC = static_cast<QTreeView*>(CreateVendorTree());
    dxDockPanel2 = new TDockPanel("dxDockPanel2", tr("Symbols From Our Website"), Qt::LeftDockWidgetArea, 185,
                                  vtSC, *FAutoHide);

    dpSettings = new TDockPanel("dpSettings", tr("Settings"), Qt::RightDockWidgetArea, 208, SettingsPanel,
                                *FAutoHide);

    dxCInfoTabs = new QTabWidget;
    dxCInfoTabs->setObjectName("dxCInfoTabs");
    dxCInfoTabs->setTabPosition(QTabWidget::South);
    CreateConsole(dxCInfoTabs);
    dxpInfo = new QWidget;
    dxpInfo->setObjectName("dxpInfo");
    auto* InfoLayout = new QVBoxLayout(dxpInfo);
    InfoLayout->setContentsMargins(0, 0, 0, 0);
    lvInfo = new TInfoList(dxpInfo);
    InfoLayout->addWidget(lvInfo);
    dxCInfoTabs->addTab(dxpInfo, tr("Pronunciation && Meaning "));
    // Index 1 is the information page; the console was added first and has index 0.
    dxCInfoTabs->setCurrentIndex(1);
    dxCInfo = new TDockPanel("dxCInfo", tr("Pronunciation && Meaning "), Qt::BottomDockWidgetArea, 140,
                             dxCInfoTabs, *FAutoHide);
    dxCInfo->SetTabContainer(dxCInfoTabs);

    // Has to come before the loops below, which include dpPresets and call methods on it.
    CreateLookPanel();

    for (TDockPanel* Panel : {dpSymbolLibrary, dpDictionary, dxDockPanel2, dpSettings, dpPresets, dxCInfo})
        FAutoHide->Add(Panel);
    // Every panel in the list above except the symbol library starts auto-hidden, leaving the
    // width to the preview.
    for (TDockPanel* Panel : {dpDictionary, dxDockPanel2, dpSettings, dpPresets, dxCInfo})
        Panel->SetAutoHide(true);
    // Connected after SetAutoHide has been called above, so those first changes do not start a
    // skin and layout pass for each panel.
    for (TDockPanel* Panel : {dpSettings, dpSymbolLibrary, dpDictionary})
        connect(Panel, &TDockPanel::AutoHideChanged, this, &TfrmGlyphora::PanelLayoutChanged);
    // A panel closed from its own title bar unchecks its View item too.
    connect(dpSettings, &TDockPanel::PanelVisibleChanged, dxBarSettings, &QAction::setChecked);
    connect(dpSymbolLibrary, &TDockPanel::PanelVisibleChanged, dxBarShowSymbolLibrary, &QAction::setChecked);
    connect(dpDictionary, &TDockPanel::PanelVisibleChanged, dxBarShowDictionary, &QAction::setChecked);
    ConnectBrowsePanels();
}

// The label's size can change with its text, so it is placed again at once. No undo step is opened
// here; a caller that wants one makes it around the call, as the symbol tree's Picked handler
// does.
void TfrmGlyphora::ChangeMainText(const std::u16string& Text) {
    AALabel1->SetCaption(Text);
    LabelReposition();
}

// For a scroll box of 600 by 400 and a label of 801 by 101, the label goes to (0, 150) and the
// client becomes 801 wide and 400 high, so it scrolls sideways only. The size must be current when
// this is called; after docking, PanelLayoutChanged activates the layout first.
void TfrmGlyphora::LabelReposition() {
    const QRect Box(0, 0, ScrollBox1->width(), ScrollBox1->height());
    const QPoint At = CentredLabelPos(Box, AALabel1->size());
    AALabel1->move(At);
    // The scroll box scrolls over the label's whole extent, and never less than its own view.
    QWidget* Client = ScrollBox1->widget();
    // maximumViewportSize is the view as it would be without scroll bars, so a bar that is already
    // showing does not alter the result.
    const QSize View = ScrollBox1->maximumViewportSize();
    Client->resize(std::max(View.width(), At.x() + AALabel1->width()),
                   std::max(View.height(), At.y() + AALabel1->height()));
    ScrollBox1->viewport()->repaint();
}

// The steps go from outside to inside: skin, layout, centring. PanelLayoutDone comes last, so its
// receivers find the preview in its final place.
void TfrmGlyphora::PanelLayoutChanged() {
    FDataModule.ApplySkinTo(*this);
    // Docking changes the preview's size only once the layout has run; centre on the settled size.
    if (QLayout* Frame = layout()) Frame->activate();
    LabelReposition();
    emit PanelLayoutDone();
}

void TfrmGlyphora::ApplySkinColors() {
    const QColor Face = FDataModule.ButtonFace();
    // Starts from the widget's own palette, so colour roles other than Window and Button are kept.
    // Null is accepted because the bars below are looked up by name and may not be found.
    auto Paint = [&Face](QWidget* Widget) {
        if (!Widget) return;
        QPalette Pal = Widget->palette();
        Pal.setColor(QPalette::Window, Face);
        Pal.setColor(QPalette::Button, Face);
        Widget->setPalette(Pal);
    };
    Paint(this);
    for (const char* Bar : {"MenuBar", "FastBar", "Shadow", "Other", "Effect"})
        Paint(findChild<QWidget*>(Bar));
    for (QWidget* Panel : {static_cast<QWidget*>(dpDictionary), static_cast<QWidget*>(dpSymbolLibrary),
                           static_cast<QWidget*>(dpSettings)})
        Paint(Panel);
    ShowThemeArt();
}

// Called every ten seconds by tmrClearMem. The picture buffers go first, so that whatever they
// give back to the heap can be returned to the system by malloc_trim. processEvents then handles
// waiting events inside this call, so other handlers may run before it returns.
void TfrmGlyphora::TrimWorkingSet() {
    TrimLargeBuffers(); // the preview's kept picture buffers too
    malloc_trim(0);
    QCoreApplication::processEvents();
}

// A click has already flipped the checkable item; setting it again from the panel's actual state
// keeps the two in agreement whatever the panel did with the request.
void TfrmGlyphora::ToggleView(TDockPanel* Panel, QAction* Check) {
    Panel->SetPanelVisible(!Panel->PanelVisible());
    Check->setChecked(Panel->PanelVisible());
}

void TfrmGlyphora::dxBarSettingsClick() {
    ToggleView(dpSettings, dxBarSettings);
}
void TfrmGlyphora::dxBarShowSymbolLibraryClick() {
    ToggleView(dpSymbolLibrary, dxBarShowSymbolLibrary);
}
void TfrmGlyphora::dxBarShowDictionaryClick() {
    ToggleView(dpDictionary, dxBarShowDictionary);
}

void TfrmGlyphora::ShowScriptConsole() {
    // While the console is a tab, the whole information panel is shown with that tab in front, and
    // slid in if it is auto-hidden. Otherwise the console is a dock widget of its own and is
    // docked, shown and raised directly.
    if (dxCInfoTabs->indexOf(dxDockPanel4) >= 0) {
        dxCInfoTabs->setCurrentWidget(dxDockPanel4);
        dxCInfo->SetPanelVisible(true);
        if (dxCInfo->AutoHide()) dxCInfo->SlideIn(dxCInfoTabs->currentIndex());
    } else {
        if (dxDockPanel4->isFloating()) dxDockPanel4->setFloating(false);
        dxDockPanel4->show();
        dxDockPanel4->raise();
    }
    // Focus is set last, once the field's panel has been made visible.
    Edit1->setFocus(Qt::ShortcutFocusReason);
}

// The question comes first, because a refusal must leave everything as it was: the window stays
// open, the recovery copy is kept and no settings are written. The recovery copy goes only when
// closing is certain.
void TfrmGlyphora::closeEvent(QCloseEvent* Event) {
    // Exit, the window's close button and the end of the session all come here.
    if (FDocuments && !FDocuments->MaybeSaveChanges()) {
        Event->ignore();
        return;
    }
    if (FDocuments) FDocuments->RemoveRecovery();
    SaveSettings();
    Event->accept();
}

// A panel designed 195 wide and now 195 wide becomes lround(195 * 1.5) = 293 when the window goes
// from 800 to 1200. Going back gives 293 * 800 / 1200, rounded to 195, and PanelSize stops it from
// falling lower. Resizes before the first show or from an empty size are ignored, which also
// avoids dividing by zero.
void TfrmGlyphora::GrowPanelsWith(const QSize& Old, const QSize& New) {
    if (!FShownOnce || !Old.isValid() || Old.isEmpty() || Old == New) return;
    // Docked panels keep their share of a window that grows (never less than their designed size),
    // so that a wide window gives the library and the settings room rather than only the preview.
    QList<QDockWidget*> Across, Down;
    QList<int> AcrossSizes, DownSizes;
    for (TDockPanel* Panel : {dpSymbolLibrary, dpDictionary, dxDockPanel2, dpSettings, dxCInfo}) {
        // Auto-hidden, hidden and floating panels take no room in the docked frame, so they have
        // no share to scale.
        if (Panel->AutoHide() || !Panel->isVisible() || Panel->isFloating()) continue;
        const bool Bottom = Panel->Side() == Qt::BottomDockWidgetArea;
        const double Scale = Bottom ? double(New.height()) / Old.height() : double(New.width()) / Old.width();
        const int Now = Bottom ? Panel->height() : Panel->width();
        const int Wanted = std::max(Panel->PanelSize(), int(std::lround(Now * Scale)));
        if (Wanted == Now) continue;
        (Bottom ? Down : Across) << Panel;
        (Bottom ? DownSizes : AcrossSizes) << Wanted;
    }
    // resizeDocks handles one direction per call and pairs widgets with sizes by position, hence
    // the two pairs of lists filled in step.
    if (!Across.isEmpty()) resizeDocks(Across, AcrossSizes, Qt::Horizontal);
    if (!Down.isEmpty()) resizeDocks(Down, DownSizes, Qt::Vertical);
}

void TfrmGlyphora::FitToolbarRows() {
    // The designed two rows hold every item in the designed font; a larger desktop font (or a
    // narrower window) moves "Other" and "Effect" onto rows of their own rather than hiding items
    // behind the toolbar's extension arrow. They move back when there is room again.
    if (!FastBar || !Other || !Shadow || !Effect) return;
    // Wrapped remembers whether the break is in place, so it is inserted or removed only when the
    // answer changes. With size hints of 300 and 500 the row wants 806 pixels: at a width of 791
    // the bar wraps, at 1000 it returns.
    const auto Fit = [this](QToolBar* Before, QToolBar* Bar, bool& Wrapped) {
        const int Wanted = Before->sizeHint().width() + Bar->sizeHint().width() + 6;
        const bool Wrap = Wanted > width();
        if (Wrap == Wrapped) return;
        Wrapped = Wrap;
        if (Wrap)
            insertToolBarBreak(Bar);
        else
            removeToolBarBreak(Bar);
    };
    // Each call handles one designed row: FastBar with Other, and Shadow with Effect.
    Fit(FastBar, Other, FOtherWrapped);
    Fit(Shadow, Effect, FEffectWrapped);
}

// A tip 13 pixels high gives max(19, 13 + 6) = 19; wrapped to 26 pixels it gives 32. The height
// depends on the window's width, so resizeEvent calls this each time.
void TfrmGlyphora::FitStatusBar() {
    QStatusBar* Status = statusBar();
    auto* Tip = Status->findChild<QLabel*>("StatusBar1Panel0");
    if (!Tip) return;
    // The designed 19 pixels while the tip fits one line of the desktop's font; more when it wraps.
    const int Width = std::max(1, width() - 24);
    const int Text = Tip->hasHeightForWidth() ? Tip->heightForWidth(Width) : Tip->sizeHint().height();
    const int Height = std::max(19, std::max(Text, Tip->fontMetrics().height()) + 6);
    // Setting the same fixed height again is avoided, since a change makes the window lay itself
    // out anew.
    if (Status->height() != Height || Status->minimumHeight() != Height) Status->setFixedHeight(Height);
}

// Toolbar rows, status bar and docks all take room from the preview, so they are settled first and
// the label is centred last.
void TfrmGlyphora::resizeEvent(QResizeEvent* Event) {
    QMainWindow::resizeEvent(Event);
    FitToolbarRows();
    FitStatusBar();
    GrowPanelsWith(Event->oldSize(), Event->size());
    LabelReposition();
}

void TfrmGlyphora::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    // The block runs on the first show only, so later hiding and showing keeps the sizes the user
    // gave the panels. FShownOnce also lets GrowPanelsWith begin to work.
    if (!FShownOnce) {
        FShownOnce = true;
        FitOnScreen();
        // Dock sizes given before the first layout are only hints; give them again on the real frame.
        for (TDockPanel* Panel : {dpSymbolLibrary, dpDictionary, dxDockPanel2, dpSettings, dpPresets, dxCInfo})
            if (!Panel->AutoHide() && Panel->isVisible())
                resizeDocks({Panel}, {Panel->PanelSize()},
                            Panel->Side() == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal);
    }
    // Ends the start-up progress display now that the window is showing; on later shows the
    // pointer is already empty and this does nothing.
    FProgress.reset();
    ApplySkinColors();
}

// Apart from Shift+Enter in the caption field, every event watched here is only observed and still
// reaches its widget.
bool TfrmGlyphora::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == Edit1 && Event->type() == QEvent::KeyPress) {
        Edit1KeyDown(static_cast<QKeyEvent*>(Event)->key());
    } else if (Watched == edCaption && Event->type() == QEvent::KeyPress) {
        // Shift+Enter starts a new line of the caption; Enter alone applies the text.
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if ((Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) && (Key->modifiers() & Qt::ShiftModifier)) {
            edCaption->insert(QStringLiteral("\n"));
            // The new line is applied after the same pause as typed text. Returning true then
            // keeps the key from the field, whose returnPressed would apply the caption at once.
            FCaptionPause->start();
            return true;
        }
    } else if (Watched == AALabel1 && Event->type() == QEvent::Paint && !FFirstPaintSeen && isVisible()) {
        // Set before the callback is queued, so further paints cannot queue it again. OnFirstPaint
        // is tested when the queued call runs and may therefore still be assigned until then.
        FFirstPaintSeen = true;
        // After this paint has reached the screen, not before.
        QTimer::singleShot(0, this, [this] {
            if (OnFirstPaint) OnFirstPaint();
        });
    } else if (Watched == ScrollBox1->viewport() && Event->type() == QEvent::Resize) {
        // Docking, undocking and splitter drags resize the preview without resizing the window.
        QTimer::singleShot(0, this, [this] { LabelReposition(); });
    }
    return QMainWindow::eventFilter(Watched, Event);
}
