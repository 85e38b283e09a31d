// The main window with a real interpreter and recording scripts: start-up order, the re-entry guard,
// the library callbacks, centring, caption, view commands, auto-hide panels, console and shutdown.
#include "ScriptFolder.h"
#include "app/DataModule.h"
#include "app/DockPanels.h"
#include "app/Glyphora.h"
#include "browse/DictTree.h"
#include "tests/browse/TreeShape.h"
#include "render/AACtrls/AALabel.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Drives one main window, built on a real Python interpreter and small scripts in a temporary
// folder, from start-up to shutdown. The scripts append their calls to a Python list named calls;
// a test empties the list, acts on a widget or on the interpreter, and compares the list, the
// widgets and the preview label. Qt Test runs the slots in the order they are declared and the
// tests share the window, so order matters: the start-up check needs the untouched list, the
// console tests build on what was typed before, and exit and shutdown come last. A slot ending in
// _data supplies the rows for the slot named without that ending.
class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir FFolder;
    // The window is built from this data module, so the module is declared first: members are
    // destroyed in reverse order, which ends the window before the module, as cleanupTestCase also
    // does by hand.
    std::unique_ptr<TDataModule1> FData;
    std::unique_ptr<TfrmGlyphora> FWindow;

    // The list is joined inside Python and split again here, so a single string crosses from the
    // interpreter. With no calls recorded the result is a list holding one empty string, because
    // split keeps empty parts; counting or searching for a name still works then.
    QStringList Calls() {
        return QString::fromStdString(FWindow->Host()->EvalText("'|'.join(calls)")).split('|');
    }
    // Deleting the slice empties the same list object, so a script that holds a reference to it
    // goes on recording into the list that Calls() reads.
    void ResetCalls() { FWindow->Host()->ExecStatements("del calls[:]"); }
    QString MemoLastLine() { return FWindow->Memo1->document()->lastBlock().text(); }
    // Acts as a user at the console line: the text replaces what the line holds, then one key is
    // sent. Return runs the line; tests pass Key_Up or Key_Down to ask for the command history
    // instead.
    void Type(const QString& Text, Qt::Key Key = Qt::Key_Return) {
        FWindow->Edit1->setText(Text);
        QTest::keyClick(FWindow->Edit1, Key);
    }

private slots:
    // The scripts are written first because creating the window runs them. If a check in this slot
    // fails, Qt Test skips all the tests, so none of them has to test the pointers again.
    void initTestCase() {
        QVERIFY(FFolder.isValid());
        WriteLibs(FFolder.path());
        WriteText(FFolder.path() + "/gui.py", RecordingGui());
        // This script uses calls without defining or importing it, so it has to run after the
        // script that creates the list. Its one entry marks its place in the start-up order.
        WriteText(FFolder.path() + "/crypto.py", "calls.append('crypto')\n");
        FData = std::make_unique<TDataModule1>();
        FData->ApplySkin();
        FWindow =
            std::make_unique<TfrmGlyphora>(*FData, TDesignerOptions{FFolder.path().toStdString(), false});
        // The test itself calls Loaded, then FormCreate, and shows the window last. Whatever the
        // scripts record up to the end of this slot is the sequence that the next test compares in
        // full.
        FWindow->Loaded();
        FWindow->FormCreate();
        FWindow->show();
        // Clicks, visibility checks and geometry further down need a window that is really on
        // screen, so a window that never appears fails here and not in some later test.
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    // Runs first: nothing has touched the scripts since start-up.
    void StartupCallsScriptsInOrder() {
        // The list is compared as a whole, so an extra call fails just as a missing one does. It
        // has 17 entries: eight up to GetFontIndex, then three times the same group of three.
        const QStringList Expected{"gui",
                                   "crypto",
                                   "GuiInit",
                                   "GetFontName(0)",
                                   "SaveCurrentEffectAsDefaultEffect",
                                   "SyncSettingsPanelToToolBar",
                                   "RefreshControl",
                                   "GetFontIndex",
                                   // the refresh ends with three updates (shadow, gradual, texture)
                                   "SyncSettingsPanelToToolBar",
                                   "GetFontName(-1)",
                                   "UpdateControl",
                                   "SyncSettingsPanelToToolBar",
                                   "GetFontName(-1)",
                                   "UpdateControl",
                                   "SyncSettingsPanelToToolBar",
                                   "GetFontName(-1)",
                                   "UpdateControl"};
        QCOMPARE(Calls(), Expected);
        // One face name has to arrive both in the panel's edit and on the preview's font; a
        // start-up that filled only one of the two fails here.
        QCOMPARE(FWindow->edFontName->text(), QString("DejaVu Sans"));
        QCOMPARE(QString::fromStdString(FWindow->Label()->Font().Name), QString("DejaVu Sans"));
        // The guard has to be down again after start-up, otherwise a user's later change would be
        // taken for one of the window's own writes and would not reach the scripts.
        QVERIFY(!FWindow->Updating());
        // The settings panel starts out of view, so isVisible would be false for everything on it.
        // isHidden tells whether the widget itself was hidden, which is what is meant here.
        QVERIFY(FWindow->edFontName->isHidden());
        QVERIFY(FWindow->btntestbtn->isHidden());
        QVERIFY(FWindow->dxDockPanel4->isHidden());
        QCOMPARE(FWindow->dxCInfoTabs->count(), 1);
        QCOMPARE(FWindow->dxCInfoTabs->currentWidget(), FWindow->dxpInfo);
    }

    // Covers both sides of the guard: values that the window copies from the scripts into the
    // controls start no update of their own, while a change from outside does. The size moves from
    // 57 to 64 in the second refresh, so the silence is not just the silence of an unchanged
    // control.
    void RefreshDoesNotBounceIntoUpdateButPanelChangesDo() {
        // RefreshControl moved seFontSize during start-up, and no UpdateControl followed.
        QCOMPARE(FWindow->seFontSize->value(), 57);
        QCOMPARE(FWindow->dxbSize->value(), 57); // the refresh's updates copied it to the toolbar
        ResetCalls();
        FWindow->RefreshFromScripts();
        QCOMPARE(Calls().mid(0, 2), QStringList({"RefreshControl", "GetFontIndex"}));
        // A refresh ends with three updates. A fourth would mean that moving the size control from
        // 57 to 64 had got past the guard.
        QCOMPARE(Calls().count("UpdateControl"), 3);
        QCOMPARE(FWindow->seFontSize->value(), 64);
        ResetCalls();
        FWindow->seFontSize->setValue(100); // a user's change is an update
        // One change gives one copy to the toolbar, one font lookup and one update. If the toolbar
        // answered the copy into dxbSize with a change of its own, further entries would follow
        // and the comparison would fail.
        QCOMPARE(Calls(), QStringList({"SyncSettingsPanelToToolBar", "GetFontName(-1)", "UpdateControl"}));
        QCOMPARE(FWindow->dxbSize->value(), 100);
        QVERIFY(!FWindow->Updating());
    }

    // A Python error during an update has to be caught before it leaves the slot, since Qt does
    // not support exceptions passing through signal delivery. The guard has to be released on this
    // path as well, or the window would ignore every change after the first failure.
    void FailingUpdateEndsOnlyThatActionAndClearsGuard() {
        // Each new definition is followed by BindScriptFunctions so that the host takes up the new
        // function. The second pair further down puts a recording version back, which the tests
        // after this one need.
        FWindow->Host()->ExecStatements("def UpdateControl():\n    raise RuntimeError('panel refused')\n");
        FWindow->Host()->BindScriptFunctions();
        FWindow->seFontSize->setValue(120); // must not throw out of the signal
        QVERIFY(!FWindow->Updating());
        QVERIFY(FWindow->Memo1->toPlainText().contains("RuntimeError: panel refused"));
        FWindow->Host()->ExecStatements("def UpdateControl():\n    calls.append('UpdateControl')\n");
        FWindow->Host()->BindScriptFunctions();
        ResetCalls();
        // The value has to differ from the 120 set above, because a spin box sends valueChanged
        // only when its value really changes.
        FWindow->seFontSize->setValue(121);
        QVERIFY(Calls().contains("UpdateControl"));
    }

    void ScriptsBuildLibraryTreeThroughSpam() {
        // The text gives each root with its children in brackets: root A has A1 and A2, root B has
        // B1. Later tests count on these places, where Root(1)->Child(0) is B1 and Root(0) is A.
        QCOMPARE(Shape(*FWindow->DictModel()), QString("A(A1,A2),B(B1)"));
        QCOMPARE(FWindow->DictTree()->objectName(), QString("vtrDictTree"));
        QVERIFY(FWindow->DictTree()->isHeaderHidden());
    }

    void FocusedNodeFillsInfoPickedNodeThePreview() {
        TDictTreeModel& Model = *FWindow->DictModel();
        const QString Before = QString::fromStdU16String(FWindow->Label()->Caption());
        const QModelIndex B1 = Model.IndexOf(Model.Root(1)->Child(0));
        // Setting the current index moves the focus but sends no activated signal. The test emits
        // that signal itself further down, so it does not depend on whether the desktop activates
        // items by single or double click.
        FWindow->DictTree()->setCurrentIndex(B1);
        QCOMPARE(FWindow->lvInfo->item(0, 0)->text(), QString("b1-py"));
        QCOMPARE(QString::fromStdU16String(FWindow->Label()->Caption()), Before); // focus alone: no change
        emit FWindow->DictTree()->activated(B1);
        QCOMPARE(QString::fromStdU16String(FWindow->Label()->Caption()), QString("B1-sym"));
        // Both the focus and the pick filled the table for this node, so a single row shows that
        // the old content is replaced and not added to.
        QCOMPARE(FWindow->lvInfo->rowCount(), 1);
        QCOMPARE(FWindow->lvInfo->item(0, 0)->text(), QString("b1-py"));
        QCOMPARE(FWindow->lvInfo->item(0, 1)->text(), QString("b1-mean"));
        // The new caption may have changed the label's size, so the expected place is worked out
        // from the sizes as they are now. The arithmetic of CentredLabelPos has its own table of
        // rows below.
        const QRect Box(0, 0, FWindow->ScrollBox()->width(), FWindow->ScrollBox()->height());
        QCOMPARE(FWindow->Label()->pos(), CentredLabelPos(Box, FWindow->Label()->size()));
    }

    // In the shown window each change re-renders the preview once and the paint that follows only
    // copies it: a caption that resizes the preview, and scripts writing single properties through
    // MainForm, resizing or not.
    void EachChangeRendersThePreviewOnce_data() {
        // An empty statement marks the row that goes through ChangeMainText; the text of the other
        // rows is run as Python.
        QTest::addColumn<QString>("Statement");
        QTest::newRow("caption through ChangeMainText") << QString();
        QTest::newRow("script: longer caption") << "spam.MainForm.AALabel1.Caption = 'WWWWWWWW'";
        QTest::newRow("script: shadow on, wider") << "spam.MainForm.AALabel1.Effect.FontEffect.Shadow.Enabled = True";
        QTest::newRow("script: angle") << "spam.MainForm.AALabel1.Effect.FontEffect.Angle = 45";
        QTest::newRow("script: alpha, same size") << "spam.MainForm.AALabel1.Effect.FontEffect.Alpha = 55";
    }
    void EachChangeRendersThePreviewOnce() {
        QFETCH(QString, Statement);
        try {
            // The steps are in a function of their own so that an exception from the script host
            // turns into a failure with its text. A failed comparison returns only from
            // RenderOnce, which is enough because nothing follows the call.
            RenderOnce(Statement);
        } catch (const std::exception& E) {
            QFAIL(E.what());
        }
    }
    // Though declared among the slots, this is no test of its own, since Qt Test runs only slots
    // without parameters. It first sets the caption to Ab, the shadow off, the angle to 0 and
    // alpha to 100, so that each row makes a real change whatever the row before it left behind.
    void RenderOnce(const QString& Statement) {
        TAALabel* L = FWindow->Label();
        FWindow->ChangeMainText(u"Ab");
        FWindow->Host()->ExecStatements("import spam\nspam.MainForm.AALabel1.Effect.FontEffect.Shadow.Enabled = False\n"
                                        "spam.MainForm.AALabel1.Effect.FontEffect.Angle = 0\n"
                                        "spam.MainForm.AALabel1.Effect.FontEffect.Alpha = 100\n");
        // Paints still waiting from the reset are done before the counters are read, so that they
        // cannot be counted against the change under test.
        QCoreApplication::processEvents();
        const int Renders = L->RenderCount();
        const long Draws = TAAFontEx::DrawCount();
        if (Statement.isEmpty())
            FWindow->ChangeMainText(u"Abcdefgh");
        else
            FWindow->Host()->ExecStatements(Statement.toStdString() + "\n");
        // This comparison stands before the repaint because the render belongs to the change, not
        // to the paint. With 12 renders before, the count has to be 13 when the statement returns
        // and still 13 after the forced repaint; the engine's draw count may also rise by only
        // one.
        QCOMPARE(L->RenderCount(), Renders + 1);
        L->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(L->RenderCount(), Renders + 1);
        QCOMPARE(TAAFontEx::DrawCount(), Draws + 1);
    }

    void PickedNodeTooLargeToRenderReportsAndKeepsTheTree() {
        // The pick runs inside Qt's item view code: a render failure must end there, reported.
        TDictTreeModel& Model = *FWindow->DictModel();
        Model.ClearInsertionPoint();
        // The symbol text is 400 characters long, which makes a picture beyond what the preview
        // can render. The other two texts are what the info table has to show for this node.
        FWindow->AddNode("huge", QString(400, QChar(0x798F)), "fu", "luck");
        TDictNode* Huge = Model.CurrentNode();
        try {
            FWindow->DictTree()->setCurrentIndex(Model.IndexOf(Huge));
            emit FWindow->DictTree()->activated(Model.IndexOf(Huge));
        } catch (const std::exception& E) {
            QFAIL(qPrintable(QString("escaped the pick: ") + E.what()));
        }
        QCOMPARE(FWindow->lvInfo->item(0, 0)->text(), QString("fu"));
        // Picking a normal node afterwards shows that neither the tree nor the preview is stuck
        // after the failure, and it leaves a small caption for the tests that follow.
        FWindow->DictTree()->setCurrentIndex(Model.IndexOf(Model.Root(0)));
        emit FWindow->DictTree()->activated(Model.IndexOf(Model.Root(0)));
        QCOMPARE(QString::fromStdU16String(FWindow->Label()->Caption()), QString("A-sym"));
    }

    void CentredLabelPosFollowsIntegerRule_data() {
        QTest::addColumn<QRect>("Box");
        QTest::addColumn<QSize>("Label");
        QTest::addColumn<QPoint>("Expected");
        // With the box at the origin, each coordinate is the box's size less the label's, halved
        // in integers, and never below 0. In width (500 - 100) / 2 is 200; in height (429 - 100) /
        // 2 is 164, (429 - 428) / 2 is 0, and a label 600 high also gives 0.
        QTest::newRow("label as high as box") << QRect(0, 0, 500, 429) << QSize(100, 429) << QPoint(200, 0);
        QTest::newRow("label one less than 429 box")
            << QRect(0, 0, 500, 429) << QSize(100, 428) << QPoint(200, 0);
        QTest::newRow("100 label in 429 box") << QRect(0, 0, 500, 429) << QSize(100, 100) << QPoint(200, 164);
        QTest::newRow("label taller than box") << QRect(0, 0, 500, 429) << QSize(100, 600) << QPoint(200, 0);
        QTest::newRow("label wider than box") << QRect(0, 0, 300, 429) << QSize(301, 100) << QPoint(0, 164);
        QTest::newRow("odd sizes truncate") << QRect(0, 0, 301, 301) << QSize(51, 51) << QPoint(125, 125);
        // The offset enters the sum once, before the halving: (10 + 300 - 100) / 2 is 105 and (20
        // + 300 - 100) / 2 is 110. Adding the whole offset after the halving would give 110 and
        // 120.
        QTest::newRow("box offset counts once")
            << QRect(10, 20, 300, 300) << QSize(100, 100) << QPoint(105, 110);
    }
    void CentredLabelPosFollowsIntegerRule() {
        QFETCH(QRect, Box);
        QFETCH(QSize, Label);
        QTEST(CentredLabelPos(Box, Label), "Expected");
    }

    void CaptionUsesFirstThreeVersionCharacters_data() {
        QTest::addColumn<QString>("Version");
        QTest::addColumn<QString>("Caption");
        // Three characters are taken, dot included, so 3.7.6 becomes 3.7. A shorter version is
        // used as it is, and an empty one leaves the name with its trailing space, which the last
        // row expects.
        QTest::newRow("release") << "3.7.6"
                                 << "Glyphora 3.7";
        QTest::newRow("two characters") << "37"
                                        << "Glyphora 37";
        QTest::newRow("no version") << ""
                                    << "Glyphora ";
    }
    void CaptionUsesFirstThreeVersionCharacters() {
        QFETCH(QString, Version);
        QTEST(CaptionFor(Version), "Caption");
    }

    void WindowIsTheDesignedFrame() {
        // The [*] is Qt's placeholder for the mark of a modified document. windowTitle() returns
        // it as it was set, while the title bar shows an asterisk or nothing in its place.
        QCOMPARE(FWindow->windowTitle(), QString("Untitled[*] \u2014 Glyphora"));
        QCOMPARE(FWindow->size(), QSize(791, 590));
        QCOMPARE(FWindow->objectName(), QString("frmGlyphora"));
        for (const char* Name : {"FastBar", "Other", "Shadow", "Effect"})
            QVERIFY2(FWindow->findChild<QToolBar*>(Name), Name);
        // "Other" beside the file buttons; "Shadow" and "Effect" share the second row.
        QCOMPARE(FWindow->toolBarBreak(FWindow->Other), false);
        // toolBarBreak tells whether a new row starts at the given bar, so true for Shadow and
        // false for Effect put these two together on the second row.
        QCOMPARE(FWindow->toolBarBreak(FWindow->Shadow), true);
        QCOMPARE(FWindow->toolBarBreak(FWindow->Effect), false);
        for (const char* Name : {"dxBarSaveToBmp", "dxExportPng", "dxBarPrint", "dxBCopyClipBoard",
                                 "dxBarOpenSymFile", "dxBarExit"})
            QVERIFY2(FWindow->findChild<QAction*>(Name), Name);
        QCOMPARE(FWindow->findChild<QAction*>("dxBarExit")->shortcut(), QKeySequence("Ctrl+Q"));
        QCOMPARE(FWindow->findChild<QAction*>("dxBarSaveToBmp")->toolTip(), QString("Save BMP"));
        QCOMPARE(FWindow->findChild<QAction*>("dxbrlrgbtnExportEPS")->toolTip(), QString("Save As EPS"));
        QVERIFY(FWindow->dpSymbolLibrary->isVisible());
        QCOMPARE(FWindow->dpSymbolLibrary->width(), 195);
        // These four start as tabs at the window's edge, with no overlay open, whereas the symbol
        // library above is docked. The tests of view commands, tabs and pinning begin from this
        // state.
        for (TDockPanel* Panel :
             {FWindow->dpSettings, FWindow->dpDictionary, FWindow->dxCInfo, FWindow->dxDockPanel2})
            QVERIFY2(Panel->AutoHide() && !Panel->IsSlidIn(), qPrintable(Panel->objectName()));

        QStringList Menus;
        for (QAction* Menu : FWindow->menuBar()->actions())
            Menus << Menu->text();
        QCOMPARE(Menus, QStringList({"&File", "&View", "&Edit", "&Effect", "&Help"}));
        auto* Tip = FWindow->findChild<QLabel*>("StatusBar1Panel0");
        QVERIFY(Tip);
        // The tip is compared letter for letter, so changing it in the window means changing it
        // here too.
        QCOMPARE(Tip->text(),
                 QString("tips: You can press \"Ctrl-C\" to copy the symbols and use \"Ctrl-V\" to paste "
                         "the symbols in image process sofwares like \"Photoshop\", \"MS Paint\""));
        QVERIFY(FWindow->ClearMemTimer()->isActive());
        // QTimer counts in milliseconds, so the timer fires every 10 seconds.
        QCOMPARE(FWindow->ClearMemTimer()->interval(), 10000);
    }

    void DockPanelsHaveTheirDesignedPlaces_data() {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Caption");
        QTest::addColumn<int>("Side");
        QTest::addColumn<int>("Size");
        // Size is the width for a panel on the left or right and the height for one at the bottom;
        // this 195 is the width checked in the test before.
        QTest::newRow("library") << "dpSymbolLibrary"
                                 << "Symbols Library" << int(Qt::LeftDockWidgetArea) << 195;
        QTest::newRow("settings") << "dpSettings"
                                  << "Settings" << int(Qt::RightDockWidgetArea) << 208;
        QTest::newRow("translation") << "dpDictionary"
                                     << "Translation" << int(Qt::LeftDockWidgetArea) << 184;
        // The doubled ampersand is Qt's way to write one literal & where a single one would mark a
        // shortcut letter; the panel's tab shows it as one. The trailing space belongs to the
        // caption.
        QTest::newRow("info container")
            << "dxCInfo"
            << "Pronunciation && Meaning " << int(Qt::BottomDockWidgetArea) << 140;
        QTest::newRow("website symbols") << "dxDockPanel2"
                                         << "Symbols From Our Website" << int(Qt::LeftDockWidgetArea) << 185;
    }
    void DockPanelsHaveTheirDesignedPlaces() {
        QFETCH(QString, Name);
        auto* Panel = FWindow->findChild<TDockPanel*>(Name);
        QVERIFY(Panel);
        QTEST(Panel->windowTitle(), "Caption");
        // Side and size are asked of the panel and not read from its geometry, since four of the
        // five panels are auto-hidden and have no place in the layout at this point.
        QTEST(int(Panel->Side()), "Side");
        QTEST(Panel->PanelSize(), "Size");
        QVERIFY(Panel->features() & QDockWidget::DockWidgetFloatable);
    }

    void ViewCommandsToggleTwiceBackToStart_data() {
        QTest::addColumn<QString>("Command");
        QTest::addColumn<QString>("Panel");
        QTest::newRow("settings (auto-hidden)") << "dxBarSettings"
                                                << "dpSettings";
        QTest::newRow("symbol library (docked)") << "dxBarShowSymbolLibrary"
                                                 << "dpSymbolLibrary";
        QTest::newRow("translation (auto-hidden)") << "dxBarShowDictionary"
                                                   << "dpDictionary";
    }
    void ViewCommandsToggleTwiceBackToStart() {
        QFETCH(QString, Command);
        QFETCH(QString, Panel);
        QAction* Check = FWindow->findChild<QAction*>(Command);
        auto* Dock = FWindow->findChild<TDockPanel*>(Panel);
        QVERIFY(Check && Dock);
        // PanelVisible covers two kinds of panel: an auto-hidden one counts as visible while it
        // has its tab, a docked one while it is on screen. Hence the two branches after each
        // trigger. The second trigger brings back the start state, which the next row and later
        // tests share.
        QVERIFY(Check->isChecked() && Dock->PanelVisible());
        Check->trigger();
        QVERIFY(!Check->isChecked());
        QVERIFY(!Dock->PanelVisible());
        if (Dock->AutoHide())
            QVERIFY(FWindow->AutoHide().TabsOf(Dock).empty());
        else
            QVERIFY(Dock->isHidden());
        Check->trigger();
        QVERIFY(Check->isChecked() && Dock->PanelVisible());
        if (Dock->AutoHide())
            QCOMPARE(FWindow->AutoHide().TabsOf(Dock).size(), std::size_t(1));
        else
            QVERIFY(Dock->isVisible());
    }

    void ClosingDockedPanelFromItsTitleUnchecksViewItem() {
        auto* Close = FWindow->dpSymbolLibrary->titleBarWidget()->findChild<QToolButton*>("CloseButton");
        QTest::mouseClick(Close, Qt::LeftButton);
        QVERIFY(FWindow->dpSymbolLibrary->isHidden());
        // The title's button hides the panel without the view command being triggered, so the
        // check mark has to follow the panel. If it stayed checked, the next trigger would only
        // uncheck it and the panel would not come back.
        QVERIFY(!FWindow->dxBarShowSymbolLibrary->isChecked());
        FWindow->dxBarShowSymbolLibrary->trigger();
        QVERIFY(FWindow->dpSymbolLibrary->isVisible());
        QVERIFY(FWindow->dxBarShowSymbolLibrary->isChecked());
    }

    void AutoHideTabSlidesPanelInAndClickElsewhereHidesIt() {
        TDockPanel* Settings = FWindow->dpSettings;
        const auto Tabs = FWindow->AutoHide().TabsOf(Settings);
        QCOMPARE(Tabs.size(), std::size_t(1));
        QVERIFY(Tabs[0]->isVisible());
        QCOMPARE(FWindow->AutoHide().Strip(Qt::RightDockWidgetArea), Tabs[0]->parentWidget());
        QTest::mouseClick(Tabs[0], Qt::LeftButton);
        QVERIFY(Settings->IsSlidIn());
        const QRect Site = FWindow->AutoHide().DockSiteRect();
        // The overlay ends flush with the right edge of the dock site. QRect::right() is left +
        // width - 1, hence the + 1: for a site starting at 0 and 700 wide, right() is 699 and the
        // overlay starts at 700 - 208 = 492. The comparison is repeated for a while because the
        // geometry may arrive after IsSlidIn turns true.
        QTRY_COMPARE(Settings->Overlay()->geometry(),
                     QRect(Site.right() + 1 - 208, Site.top(), 208, Site.height()));
        // The overlay lies over the preview, not beside it.
        QVERIFY(Settings->Overlay()->geometry().intersects(
            QRect(FWindow->ScrollBox()->mapTo(FWindow.get(), QPoint()), FWindow->ScrollBox()->size())));
        // A picture is written only if the environment variable names a folder; otherwise this
        // step does nothing.
        if (const QString Dir = qEnvironmentVariable("GLYPHORA_TEST_GRAB_DIR"); !Dir.isEmpty())
            FWindow->grab().save(Dir + "/settings-slid-in.png");
        QTest::mouseClick(FWindow->seFontSize, Qt::LeftButton); // inside the panel: stays
        QVERIFY(Settings->IsSlidIn());
        // The point lies at the top left of the preview, away from the overlay at the right edge,
        // so the click really lands outside the panel.
        QTest::mouseClick(FWindow->ScrollBox()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!Settings->IsSlidIn());
        QVERIFY(!Settings->isVisible());
        QTest::mouseClick(FWindow->AutoHide().TabsOf(Settings)[0], Qt::LeftButton);
        QVERIFY(Settings->IsSlidIn());
        QTest::keyClick(FWindow->seFontSize, Qt::Key_Escape); // Esc inside the panel hides it too
        QVERIFY(!Settings->IsSlidIn());
    }

    void BottomTabContainerShowsItsPage() {
        const auto Tabs = FWindow->AutoHide().TabsOf(FWindow->dxCInfo);
        QCOMPARE(Tabs.size(), std::size_t(1)); // the console page left the container at start-up
        QCOMPARE(Tabs[0]->text(), QString("Pronunciation & Meaning "));
        QTest::mouseClick(Tabs[0], Qt::LeftButton);
        QVERIFY(FWindow->dxCInfo->IsSlidIn());
        // For a panel at the bottom the designed size is its height, where the settings panel was
        // measured by its width.
        QTRY_COMPARE(FWindow->dxCInfo->Overlay()->height(), 140);
        QVERIFY(FWindow->lvInfo->isVisible());
        QTest::mouseClick(Tabs[0], Qt::LeftButton); // the tab again closes it
        QVERIFY(!FWindow->dxCInfo->IsSlidIn());
    }

    void PinDocksAndUnpinReturnsToAutoHide() {
        TDockPanel* Settings = FWindow->dpSettings;
        // The signal is expected once for each change between tab and dock: one after pinning, two
        // after unpinning. A layout done twice in one step would show in the count.
        QSignalSpy Layout(FWindow.get(), &TfrmGlyphora::PanelLayoutDone);
        QTest::mouseClick(FWindow->AutoHide().TabsOf(Settings)[0], Qt::LeftButton);
        // The overlay and the docked title bar each have a button of this name, so the search
        // starts from the part in use and not from the window, where it could find the other one.
        auto* Pin = Settings->Overlay()->findChild<QToolButton*>("PinButton");
        QVERIFY(Pin);
        QTest::mouseClick(Pin, Qt::LeftButton);
        QVERIFY(!Settings->AutoHide());
        QVERIFY(!Settings->IsSlidIn());
        QTRY_VERIFY(Settings->isVisible());
        QVERIFY(FWindow->AutoHide().TabsOf(Settings).empty());
        QCOMPARE(FWindow->dockWidgetArea(Settings), Qt::RightDockWidgetArea);
        QCOMPARE(Layout.count(), 1);
        QVERIFY(FWindow->seFontSize->isVisible());
        // Docked, the panel takes room from the preview, and the label is centred in what is left.
        QTRY_VERIFY(FWindow->ScrollBox()->mapTo(FWindow.get(), QPoint()).x() +
                        FWindow->ScrollBox()->width() <=
                    Settings->mapTo(FWindow.get(), QPoint()).x());
        // The box is measured only after the wait above, when the scroll box has given up its room
        // to the panel. Measured earlier it would hold the old width, and the retried comparison
        // below could not succeed.
        const QRect Box(0, 0, FWindow->ScrollBox()->width(), FWindow->ScrollBox()->height());
        QTRY_COMPARE(FWindow->Label()->pos(), CentredLabelPos(Box, FWindow->Label()->size()));

        auto* DockPin = Settings->titleBarWidget()->findChild<QToolButton*>("PinButton");
        QTest::mouseClick(DockPin, Qt::LeftButton);
        QVERIFY(Settings->AutoHide());
        QCOMPARE(Layout.count(), 2);
        QTRY_VERIFY(!Settings->isVisible());
        QCOMPARE(FWindow->AutoHide().TabsOf(Settings).size(), std::size_t(1));
        QVERIFY(FWindow->seFontSize->parentWidget() != nullptr); // content kept, not lost
    }

    // Runs before any other console test, so nothing has been remembered yet.
    void ConsoleUpBeforeAnythingGivesEmptyLine() {
        // The text typed first shows that Up replaces the line even when there is no command to
        // recall: it has to vanish, not stay.
        Type("typed but not run", Qt::Key_Up);
        QCOMPARE(FWindow->Edit1->text(), QString());
    }

    void ConsoleRunsStatementsAndShowsTheirOutput() {
        Type("print('hello' + ' console')");
        QCOMPARE(MemoLastLine(), QString("hello console"));
        QCOMPARE(FWindow->Edit1->text(), QString());
        QCOMPARE(QString::fromStdString(FWindow->LastCommand()), QString("print('hello' + ' console')"));
        // The line is run as a statement, so its value is not echoed as Python's interactive
        // prompt would do. It is remembered all the same, which Up shows next, and Down then leads
        // back to an empty line.
        Type("1 + 1"); // an expression alone shows nothing
        QCOMPARE(MemoLastLine(), QString("hello console"));
        Type("", Qt::Key_Up);
        QCOMPARE(FWindow->Edit1->text(), QString("1 + 1"));
        QTest::keyClick(FWindow->Edit1, Qt::Key_Down);
        QCOMPARE(FWindow->Edit1->text(), QString());
    }

    void ConsoleClearIsExactWordAndNotRemembered() {
        Type("print('before clear')");
        Type("clear");
        QCOMPARE(FWindow->Memo1->toPlainText(), QString());
        QCOMPARE(FWindow->Edit1->text(), QString());
        // The word clear does not become the last command; that is still the print before it.
        QCOMPARE(QString::fromStdString(FWindow->LastCommand()), QString("print('before clear')"));
        // Python tells this name apart from clear and raises NameError. A line that fails stays in
        // the edit, while one that succeeds empties it, but both become the last command.
        Type("Clear"); // any other spelling is a statement, and this one fails
        QCOMPARE(FWindow->Edit1->text(), QString("Clear"));
        QCOMPARE(QString::fromStdString(FWindow->LastCommand()), QString("Clear"));
        QVERIFY2(FWindow->Memo1->toPlainText().contains("NameError"),
                 qPrintable(FWindow->Memo1->toPlainText()));
    }

    void ConsoleInputWithoutDialogsIsEndOfInput() {
        // Nobody can answer here, so Python's input() has to end with EOFError at once and must
        // not wait. The failed line stays in the edit, which is why the test clears it at the end.
        Type("input('prompt')");
        QVERIFY2(FWindow->Memo1->toPlainText().contains("EOFError"),
                 qPrintable(FWindow->Memo1->toPlainText()));
        QCOMPARE(FWindow->Edit1->text(), QString("input('prompt')"));
        FWindow->Edit1->clear();
    }

    void ConsoleLineRules() {
        Type("clear");
        // An output line is cut after 257 characters, so 300 of them give two blocks of 257 and
        // 43. The clear before it makes sure that the first block is this output.
        Type("print('x' * 300)");
        QCOMPARE(FWindow->Memo1->blockCount(), 2);
        QCOMPARE(FWindow->Memo1->document()->firstBlock().text().size(), 257);
        QCOMPARE(MemoLastLine().size(), 43);
        // Text without a line end is held back, so the last line is still the one of 43
        // characters. The next print adds its text and the line end, and both parts appear
        // together as one line.
        Type("import sys; sys.stdout.write('waiting')");
        QCOMPARE(MemoLastLine().size(), 43);
        Type("print(' now')");
        QCOMPARE(MemoLastLine(), QString("waiting now"));
        Type("for i in range(1005): print('line %d' % i)");
        QCOMPARE(FWindow->Memo1->blockCount(), 1000);
        QCOMPARE(FWindow->Memo1->document()->firstBlock().text(), QString("line 5"));
        QCOMPARE(MemoLastLine(), QString("line 1004"));
    }

    void ScriptConsoleCommandShowsTheHiddenPanel() {
        QVERIFY(FWindow->dxDockPanel4->isHidden());
        FWindow->dxBarScriptConsole->trigger();
        QVERIFY(FWindow->dxDockPanel4->isVisible());
        QVERIFY(!FWindow->dxDockPanel4->isFloating());
        // Closing the panel puts it back to hidden, the state it had since start-up.
        FWindow->dxDockPanel4->close();
    }

    void ExitClosesTheWindow() {
        QCOMPARE(FWindow->dxBarExit->text(), QString("E&xit"));
        FWindow->dxBarExit->trigger();
        // Closing only hides the window; the object lives on and the shutdown test still uses it.
        QVERIFY(!FWindow->isVisible());
    }

    void ShutdownDeletesListedFilesAndUninstallsFonts() {
        QTemporaryDir Scratch;
        const QString Existing = Scratch.path() + "/a.tmp";
        WriteText(Existing, "x");
        // The script's own list is refilled in place. One path exists and one does not, so a
        // missing file has to be passed over without stopping the shutdown.
        FWindow->Host()->ExecStatements("temp_files[:] = ['" + Existing.toStdString() + "', '" +
                                        Scratch.path().toStdString() + "/missing.tmp']");
        ResetCalls();
        FWindow->FormDestroy();
        QVERIFY(!QFile::exists(Existing));
        // Both paths are kept in the window's list, also the one that had no file to delete.
        QCOMPARE(FWindow->TempFiles().size(), 2);
        // FormDestroy is called by hand while the interpreter is still running, so the recorded
        // call can be read; after the window is gone there would be nothing left to ask.
        QCOMPARE(Calls(), QStringList({"_UninstallFonts"}));
        // Caption and font name are emptied as well, so the preview no longer names a face once
        // the fonts are uninstalled.
        QCOMPARE(QString::fromStdU16String(FWindow->Label()->Caption()), QString());
        QCOMPARE(QString::fromStdString(FWindow->Label()->Font().Name), QString());
    }

    void cleanupTestCase() {
        FWindow.reset(); // finalises the interpreter: GuiFini runs, nothing crashes
        FData.reset();
    }
};

// The macro supplies main() with an application object. The include after it is needed because a
// class with Q_OBJECT is defined in this .cpp file, and its generated code has to be compiled
// along with it.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
