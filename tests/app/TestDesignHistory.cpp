// Never losing the user's work, in the real window with the program's own scripts and data: every
// kind of design change is one undoable step that restores the exact picture, steps of one control
// merge, the modified mark follows the saved design, changes are never discarded without asking,
// panels only show, an unsaved design survives a crash, and documents carry their pictures.
#include "DesignProbe.h"
#include "app/DataModule.h"
#include "app/DesignHistory.h"
#include "app/DockPanels.h"
#include "app/DocumentCommands.h"
#include "app/EffectToolbars.h"
#include "app/Glyphora.h"
#include "app/HiddenForms.h"
#include "app/SettingsPanel.h"
#include "app/StyleGallery.h"
#include "browse/DictTree.h"
#include "browse/TranslatePanel.h"
#include "browse/VendorTree.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Pictures show up here only as held or not, so two designs with different textures can have equal
// snapshots. Tests that care which picture is used also compare Pixels.
QStringList Snapshot(const TAALabel& Label) {
    return DesignSnapshot(Label);
}

// Bytes are compared exactly, with no tolerance, so one changed colour value in one pixel fails a
// test. The size in front keeps two buffers of different shape apart.
QByteArray Pixels(const TAALabel& Label) {
    return RenderedPixels(Label);
}

// Writes a 24 by 24 checkerboard with cells of 6 pixels. Pixel (0,0) gives (0 + 0) % 2 = 0 and
// takes B, pixel (6,0) gives 1 and takes A, pixel (6,6) gives 2 % 2 = 0 and takes B again.
QString WritePattern(const QString& Path, QRgb A, QRgb B) {
    QImage Image(24, 24, QImage::Format_RGB32);
    for (int Y = 0; Y < 24; ++Y)
        for (int X = 0; X < 24; ++X) Image.setPixel(X, Y, ((X / 6 + Y / 6) % 2) ? A : B);
    // PNG is lossless, so the two colours reach the design exactly as given.
    Image.save(Path, "PNG");
    return Path;
}

} // namespace

// All tests share one window, built in initTestCase, and drive it through its real controls and
// actions. The dialogs they would meet are replaced by hooks that answer at once. As state carries
// over from test to test, init puts the design back first, and a test that changes a setting
// outside the design puts that back itself.
class TestDesignHistory : public QObject {
    Q_OBJECT
    QTemporaryDir FFolder;
    // Declared before the window, which is built from a reference to it. Members are destroyed in
    // reverse order, so the window goes first.
    std::unique_ptr<TDataModule1> FData;
    std::unique_ptr<TfrmGlyphora> FWindow;
    // FMessages collects the text of message boxes, FQuestions the save questions put to the user.
    // Tests check both, either for exact wording or for having stayed empty.
    QStringList FMessages, FQuestions;
    // What the save question is answered with. Discard is the resting value, so that New, Open and
    // closing go ahead unless a test wants otherwise.
    int FAnswer = QMessageBox::Discard;
    QTimer FMessageCloser;

    TfrmGlyphora& W() { return *FWindow; }
    TAALabel& Label() { return *FWindow->Label(); }
    TDesignHistory& History() { return *FWindow->History(); }
    TDocumentCommands& Docs() { return *FWindow->Documents(); }
    TSettingsPanel& Panel() { return *FWindow->SettingsPanel; }
    TEffectToolbars& Bars() { return *FWindow->EffectBars; }
    // The action is looked up by object name, and the name must exist: findChild gives null for an
    // unknown one and the result is used directly.
    void Trigger(const char* Name) { FWindow->findChild<QAction*>(Name)->trigger(); }
    QString UndoText() { return FWindow->dxBarUndo->text(); }
    // Call this after a change and before counting steps or comparing designs: events still queued
    // are delivered first, then the history is flushed, so that the flush sees their effect.
    void Settle() {
        QCoreApplication::processEvents();
        History().Flush();
    }
    // A fresh, saved-looking start for each test: the start-up look, no steps, not modified.
    void Fresh() {
        // Must come before New, which asks about a modified design left by the previous test; a
        // leftover Cancel would stop it.
        FAnswer = QMessageBox::Discard;
        Trigger("dxBarNew");
        // New leaves the caption empty, so a character is put in to give the tests something to
        // render.
        W().ChangeMainText(u"福");
        Settle();
        // Comes after Settle, so that the steps made by New and by the caption are dropped and do
        // not count in the test.
        History().Start();
        Docs().UpdateTitle();
        // Cleared last, because New above may itself have asked a question.
        FQuestions.clear();
        FMessages.clear();
    }

    // What a row needs before its change: a saved document to open, a design that New replaces.
    void Prepare(const QString& Kind) {
        // Saves a document with another caption and the outline switched, then puts both back.
        // Opening it is then a visible change; without the way back, the design would already
        // equal the document.
        if (Kind == "open") {
            W().ChangeMainText(u"龙");
            Panel().cbOutline->click();
            Settle();
            Docs().SaveSymFile(FFolder.filePath("step.sym"));
            W().ChangeMainText(u"福");
            Panel().cbOutline->click();
        } else if (Kind == "new") {
            // Moves the design away from the start-up look in two places, so that New has
            // something to replace.
            Panel().cbShadow->click();
            W().ChangeMainText(u"龙");
        } else if (Kind == "radio" && !Panel().cbGradual->isChecked()) {
            // Clicked only when the group is off, since a click on a checked box would switch it
            // off.
            Panel().cbGradual->click(); // a group's controls work while it is on
        } else if ((Kind == "texture mode" || Kind == "texture picture") && !Panel().cbTexture->isChecked()) {
            Panel().cbTexture->click();
        }
        Settle();
        // Forgets the steps of the preparation, so that the one step counted later can only come
        // from Change.
        History().Start();
    }

    // Performs the change of one table row.
    void Change(const QString& Kind) {
        // Values are moved relative to what the control shows, and two-way choices go to the one
        // not chosen, so that a change happens whatever state Prepare left.
        if (Kind == "panel spin") {
            Panel().seShadowBlur->setValue(Panel().seShadowBlur->value() + 7);
        } else if (Kind == "toolbar arrow") {
            Bars().dxbOtherAngle->stepBy(5);
        } else if (Kind == "check box") {
            Panel().cbOutline->click();
        } else if (Kind == "group switch") {
            Panel().cbGradual->click();
        } else if (Kind == "radio") {
            (Panel().rbCenterToTB->isChecked() ? Panel().rbLeftToRight : Panel().rbCenterToTB)->click();
        } else if (Kind == "texture mode") {
            (Panel().rbCenter->isChecked() ? Panel().rbTile : Panel().rbCenter)->click();
        } else if (Kind == "toolbar colour") {
            Bars().dxbForegroundColor->SetColor(QColor(10, 120, 40));
        } else if (Kind == "style combo") {
            // Wraps round at the end: with 10 entries, index 9 goes to (9 + 1) % 10 = 0.
            Bars().dxbStyle->setCurrentIndex((Bars().dxbStyle->currentIndex() + 1) % Bars().dxbStyle->count());
        } else if (Kind == "texture picture") {
            const QString File = WritePattern(FFolder.filePath("tex.png"), qRgb(200, 30, 30), qRgb(30, 30, 200));
            // Stands in for the file dialog. The path is captured by value because the hook stays
            // installed after this function returns.
            Panel().ChoosePicture = [File] { return std::optional<QString>(File); };
            Panel().btnOpenPic->click();
        } else if (Kind == "script") {
            // Changes the design from a script, with no control involved; it must still become a
            // named step.
            W().Host()->ExecStatements("import spam\nspam.MainForm.AALabel1.Effect.FontEffect.Noise = 30\n");
        } else if (Kind == "background picture") {
            const QString File = WritePattern(FFolder.filePath("back.png"), qRgb(250, 240, 200), qRgb(220, 250, 220));
            W().Host()->ExecStatements("import spam\nspam.MainForm.AALabel1.Effect.BackGround = r'''" +
                                       File.toStdString() + "'''\n");
        } else if (Kind == "insert text") {
            // The timer is started before the action is triggered, so that it can fire while the
            // dialog is up and Trigger has not yet returned. It looks for the form among the
            // visible top-level windows, fills it in and presses Return.
            QTimer::singleShot(50, [] {
                for (QWidget* Top : QApplication::topLevelWidgets())
                    if (auto* Form = qobject_cast<TfrmTextInsert*>(Top); Form && Form->isVisible()) {
                        Form->TntEdit1->setText("寿比南山");
                        QTest::keyClick(Form->TntEdit1, Qt::Key_Return);
                    }
            });
            Trigger("dxBarLargeButton2");
        } else if (Kind == "translation") {
            TTranslatePanel* Translate = W().TranslatePanel();
            Translate->edWord->setText("love");
            QTest::keyClick(Translate->edWord, Qt::Key_Return);
            Translate->lbWordInfos->setCurrentRow(0);
            // Selecting a row in code does not emit itemClicked, so the click is sent by hand for
            // the row just made current.
            emit Translate->lbWordInfos->itemClicked(Translate->lbWordInfos->item(0));
        } else if (Kind == "library") {
            TDictTreeModel& Model = *W().DictModel();
            const QModelIndex Leaf = Model.IndexOf(Model.Root(0)->Child(0));
            // Activates the first entry under the first root. Merely moving to an entry must
            // change nothing, which another test checks.
            emit W().DictTree()->activated(Leaf);
        } else if (Kind == "open") {
            Docs().ChooseOpenFile = [this] { return FFolder.filePath("step.sym"); };
            Trigger("dxBarOpenSymFile");
        } else if (Kind == "new") {
            Trigger("dxBarNew");
        } else {
            // QFAIL returns from this function only; the calling test carries on with an unchanged
            // design.
            QFAIL(qPrintable("no such change: " + Kind));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(FFolder.isValid());
        // Set before the window exists, so that recovery copies land in the temporary folder and
        // not among the user's own files.
        qputenv("XDG_STATE_HOME", FFolder.filePath("state").toLocal8Bit());
        // Started before the window is built, so that a message box during start-up is closed as
        // well and cannot hold up the run.
        CloseMessageBoxesAsTheyCome(FMessageCloser, this, FMessages);
        FData = std::make_unique<TDataModule1>();
        FWindow = std::make_unique<TfrmGlyphora>(*FData, TDesignerOptions{GLYPHORA_BIN_DIR, true});
        FWindow->Loaded();
        FWindow->FormCreate();
        // Records each question and answers it from FAnswer, read at the time of asking, so a test
        // can change its answer between two commands.
        Docs().AskSaveChanges = [this](const QString& Question) {
            FQuestions << Question;
            return FAnswer;
        };
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    // Qt Test calls this before each test function and again before each row of a data table, so
    // every row starts from the same design.
    void init() { Fresh(); }

    void StartsUntitledAndUnmodified() {
        QVERIFY(!History().Stack().canUndo());
        // The [*] is Qt's placeholder for the modified mark. windowTitle gives it back unresolved,
        // so the text is the same whether or not the design is modified.
        QCOMPARE(W().windowTitle(), QString::fromUtf8("Untitled[*] \u2014 Glyphora"));
        QVERIFY(!W().isWindowModified());
        QVERIFY(!W().dxBarUndo->isEnabled());
        QVERIFY(W().dxBarUndo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
        QVERIFY(W().dxBarRedo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
        QVERIFY(W().dxBarRedo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
        QVERIFY(W().FastBar->actions().contains(W().dxBarUndo));
    }

    // Kind picks the branches in Prepare and Change; Step is what the undo text must go on with
    // after "Undo". Row names are for the test log, so "console script" can run the kind "script".
    void EachKindOfChangeIsOneStepThatUndoesToTheSamePicture_data() {
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Step");
        QTest::newRow("panel spin") << "panel spin" << "Shadow Blur";
        QTest::newRow("toolbar arrow") << "toolbar arrow" << "Angle";
        QTest::newRow("check box") << "check box" << "Outline";
        QTest::newRow("group switch") << "group switch" << "Gradient";
        QTest::newRow("radio") << "radio" << "Gradient Style";
        QTest::newRow("texture mode") << "texture mode" << "Texture Mode";
        QTest::newRow("toolbar colour") << "toolbar colour" << "Text Color";
        QTest::newRow("style combo") << "style combo" << "Style";
        QTest::newRow("texture picture") << "texture picture" << "Texture Picture";
        QTest::newRow("console script") << "script" << "Noise";
        QTest::newRow("background picture") << "background picture" << "Background Picture";
        QTest::newRow("Insert Text") << "insert text" << "Insert Text";
        QTest::newRow("translation pick") << "translation" << QString::fromUtf8("Translation 爱");
        QTest::newRow("library pick") << "library" << "Symbol";
        QTest::newRow("Open") << "open" << "Open step.sym";
        QTest::newRow("New") << "new" << "New";
    }
    // Takes the design as values and as pixels before and after one change, then walks undo and
    // redo and expects to land on exactly those two states. The control values are noted too,
    // since restoring the label alone would leave the panel and toolbar showing the undone change.
    void EachKindOfChangeIsOneStepThatUndoesToTheSamePicture() {
        QFETCH(QString, Kind);
        QFETCH(QString, Step);
        // Spray draws from the random stream: its grain must come back with the rest.
        Panel().seSpray->setValue(2);
        Prepare(Kind);
        const QStringList Before = Snapshot(Label());
        const QByteArray BeforePixels = Pixels(Label());
        const int BlurShown = Panel().seShadowBlur->value();
        const int StyleShown = Bars().dxbStyle->currentIndex();
        Change(Kind);
        Settle();
        const QStringList After = Snapshot(Label());
        const QByteArray AfterPixels = Pixels(Label());
        // Without this check a change that did nothing would let the comparisons after undo pass
        // for no reason.
        QVERIFY2(After != Before, "the change changed the design");
        QCOMPARE(History().Stack().count(), 1);
        // Only the beginning is compared, so the text may go on after the step's name. The
        // ampersand marks the menu's access key.
        QVERIFY2(UndoText().startsWith("&Undo " + Step), qPrintable(UndoText()));

        Trigger("dxBarUndo");
        QCOMPARE(Snapshot(Label()), Before);
        QVERIFY2(Pixels(Label()) == BeforePixels, "undo gives the picture back pixel for pixel");
        QCOMPARE(Panel().seShadowBlur->value(), BlurShown); // the controls show the restored design
        QCOMPARE(Bars().dxbStyle->currentIndex(), StyleShown);
        QCOMPARE(Panel().ievPreviewBox->SelectedIndex(), StyleShown);
        QCOMPARE(History().Stack().count(), 1); // showing it in the controls made no new step
        Trigger("dxBarRedo");
        QCOMPARE(Snapshot(Label()), After);
        QVERIFY2(Pixels(Label()) == AfterPixels, "redo gives the changed picture back");
        // Undo and redo move along the stack without adding to it, so the count stays at one
        // throughout.
        QCOMPARE(History().Stack().count(), 1);
        QVERIFY(History().Stack().canUndo());
    }

    // A spin box held down or digits typed: one step. Another control, a pause, or a save between
    // two changes start a new step; going back to where the step began leaves no step at all.
    void ChangesOfOneControlMerge() {
        // The starting value is kept because every later value is given relative to it, and three
        // undos must lead back to it.
        QSpinBox* Blur = Panel().seShadowBlur;
        const int Start = Blur->value();
        for (int K = 1; K <= 5; ++K) {
            // Five values, Start - 1 to Start - 5, each settled on its own, so the single step
            // comes from merging and not from the changes arriving together.
            Blur->setValue(Start - K);
            Settle();
        }
        QCOMPARE(History().Stack().count(), 1);
        Panel().seAlpha->setValue(Panel().seAlpha->value() - 3);
        Settle();
        QCOMPARE(History().Stack().count(), 2);
        Blur->setValue(Start - 6);
        Settle();
        QCOMPARE(History().Stack().count(), 3); // the alpha step came between
        Trigger("dxBarUndo");
        Trigger("dxBarUndo");
        Trigger("dxBarUndo");
        QCOMPARE(Blur->value(), Start);

        // Begins again with an empty history; the steps above are undone but would still be there
        // to redo.
        Fresh();
        Blur->setValue(Start + 1);
        Settle();
        Blur->setValue(Start);
        Settle();
        QVERIFY(!History().Stack().canUndo()); // back where it began
        QVERIFY(!W().isWindowModified());

        Blur->setValue(Start + 1);
        Settle();
        // Saving at Start + 1 closes that step. Merging Start + 2 into it would leave no undo
        // position that matches the file.
        Docs().SaveSymFile(FFolder.filePath("merge.sym"));
        Blur->setValue(Start + 2);
        Settle();
        QCOMPARE(History().Stack().count(), 2); // the saved design stays one undo away
        Trigger("dxBarUndo");
        QVERIFY(!W().isWindowModified());

        // With no time allowed for merging, even two quick changes of one control stay apart; the
        // short waits make sure the clock has moved on.
        History().MergeWindowMs = 0;
        QTest::qWait(5);
        Blur->setValue(Start + 3);
        Settle();
        QTest::qWait(5);
        Blur->setValue(Start + 4);
        Settle();
        // Start + 1 was still on the stack, the undone Start + 2 was dropped by the next change,
        // and Start + 3 and Start + 4 came on top: three steps.
        QCOMPARE(History().Stack().count(), 3); // a pause between them
        // The window is shared, so the merge time is put back for the tests that follow.
        History().MergeWindowMs = 1000;
    }

    // The mark depends on where the saved design lies in the history, not on whether something was
    // done since. Here the save sits after step one of two: undoing step two clears the mark,
    // undoing step one sets it, and redoing step one clears it again.
    void ModifiedMarkFollowsTheSavedDesign() {
        const QString Doc = FFolder.filePath("mark.sym");
        Panel().seAngle->setValue(Panel().seAngle->value() + 10);
        Settle();
        QVERIFY(W().isWindowModified());
        Docs().SaveSymFile(Doc);
        QVERIFY(!W().isWindowModified());
        QCOMPARE(W().windowTitle(), QString::fromUtf8("mark.sym[*] \u2014 Glyphora"));
        Panel().cbOutline->click();
        Settle();
        QVERIFY(W().isWindowModified());
        Trigger("dxBarUndo"); // back to the saved design
        QVERIFY(!W().isWindowModified());
        Trigger("dxBarUndo"); // before it
        QVERIFY(W().isWindowModified());
        Trigger("dxBarRedo");
        QVERIFY(!W().isWindowModified());
    }

    void ChangesAreNeverDiscardedWithoutAsking() {
        // Nothing changed: nothing to ask.
        QVERIFY(W().close());
        QVERIFY(FQuestions.isEmpty());
        W().show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));

        const QString Doc = FFolder.filePath("ask.sym");
        Docs().SaveSymFile(Doc);
        W().ChangeMainText(u"龙");
        Settle();
        const QStringList Changed = Snapshot(Label());

        // Cancel keeps the window open and the design as it is, for New, Open and closing.
        FAnswer = QMessageBox::Cancel;
        // Stays false only if Open puts the save question before its file dialog and stops at
        // Cancel.
        bool OpenAsked = false;
        Docs().ChooseOpenFile = [&OpenAsked] {
            OpenAsked = true;
            return QString();
        };
        Trigger("dxBarNew");
        Trigger("dxBarOpenSymFile");
        QVERIFY(!W().close());
        QVERIFY(W().isVisible());
        QVERIFY(!OpenAsked);
        // One question each from New, Open and closing, all naming the saved file.
        QCOMPARE(FQuestions, QStringList(3, "Save changes to ask.sym?"));
        QCOMPARE(Snapshot(Label()), Changed);

        // Save writes the document it came from, then New goes on.
        FAnswer = QMessageBox::Save;
        Trigger("dxBarNew");
        // Read back from disk, so this shows the changed caption was written before New cleared
        // the design.
        QVERIFY(QString::fromUtf8(ReadAll(Doc)).contains(QString("龙")));
        QVERIFY(Label().Caption().empty());
        QVERIFY(!W().isWindowModified());

        // An untitled design asks where to save; cancelling that dialog cancels the whole command.
        W().ChangeMainText(u"虎");
        Settle();
        int Dialogs = 0;
        // An empty path is how the save dialog reports that it was cancelled. The counter shows it
        // was really reached.
        Docs().ChooseSaveFile = [&Dialogs] {
            ++Dialogs;
            return QString();
        };
        Trigger("dxBarNew");
        QCOMPARE(Dialogs, 1);
        QCOMPARE(ToQString(Label().Caption()), QString("虎"));
        QCOMPARE(FQuestions.last(), QString("Save changes to Untitled?"));

        // Discard goes on without writing anything.
        FAnswer = QMessageBox::Discard;
        QVERIFY(W().close());
        QVERIFY(!W().isVisible());
        W().show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    // Sliding panels in, giving them focus and moving the current row are all ways of looking.
    // Each could reach the design through a focus or selection signal, so values and history must
    // both stay as they were.
    void OpeningPanelsAndMovingInTreesNeverChangesTheDesign() {
        const QStringList Before = Snapshot(Label());
        for (TDockPanel* Panel : {W().dpDictionary, W().dxDockPanel2, W().dxCInfo}) {
            QVERIFY(Panel->AutoHide());
            Panel->SlideIn();
            QTest::qWait(50);
            // A panel may have no content widget yet, hence the check after it has slid in.
            if (QWidget* Content = Panel->Content()) Content->setFocus();
            QTest::qWait(20);
            Panel->SlideOut(false);
        }
        W().dpSymbolLibrary->SetPanelVisible(true);
        W().DictTree()->setFocus();
        W().DictTree()->setCurrentIndex(W().DictModel()->index(3, 0));
        // A real key press, which moves the current row as a user would, in addition to the move
        // made in code above.
        QTest::keyClick(W().DictTree(), Qt::Key_Down);
        auto* Vendor = W().vtSC;
        Vendor->setCurrentIndex(Vendor->model()->index(1, 0));
        Settle();
        QCOMPARE(Snapshot(Label()), Before);
        QVERIFY(!History().Stack().canUndo());
    }

    void AnUnsavedDesignSurvivesACrash() {
        QCOMPARE(Docs().RecoveryTimer()->interval(), 30000);
        QCOMPARE(Docs().RecoveryFolder(), FFolder.filePath("state") + "/glyphora");
        // The timeout signal is private to QTimer, so it is fired by name through the meta-object.
        // This also spares the test the 30 seconds.
        QMetaObject::invokeMethod(Docs().RecoveryTimer(), "timeout"); // unmodified: nothing to keep
        QVERIFY(!QFile::exists(Docs().RecoveryFile()));

        Panel().seShadowBlur->setValue(Panel().seShadowBlur->value() - 20);
        W().ChangeMainText(u"龍鳳");
        Settle();
        const QStringList Unsaved = Snapshot(Label());
        const QByteArray UnsavedPixels = Pixels(Label());
        QMetaObject::invokeMethod(Docs().RecoveryTimer(), "timeout");
        QVERIFY(QFile::exists(Docs().RecoveryFile()));
        // The copy holds the user's unsaved work, so neither the group nor others may read its
        // folder.
        QCOMPARE(QFileInfo(Docs().RecoveryFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
        // The bytes are kept in memory, because starting afresh or closing may remove the file;
        // the later parts write them back to play the copy of a run that died.
        const QByteArray Kept = ReadAll(Docs().RecoveryFile());

        // The program dies; the next start finds the copy (the design is the start-up look again).
        Fresh();
        QDir().mkpath(Docs().RecoveryFolder());
        WriteAll(Docs().RecoveryFile(), Kept);
        QString Asked;
        // The hook answers 1 to restore, 0 to discard and -1 when there is no way to ask.
        Docs().AskRestore = [&Asked](const QString& Question) {
            Asked = Question;
            return 1;
        };
        QVERIFY(Docs().OfferRecovery());
        QVERIFY2(Asked.contains("Restore"), qPrintable(Asked));
        QCOMPARE(Snapshot(Label()), Unsaved);
        QVERIFY(Pixels(Label()) == UnsavedPixels);
        // A restored design is in no document yet, so it must count as modified, or closing would
        // drop it without a question.
        QVERIFY(W().isWindowModified());
        QVERIFY(UndoText().contains("Restore Unsaved Design"));

        // A clean exit removes the copy.
        QMetaObject::invokeMethod(Docs().RecoveryTimer(), "timeout");
        QVERIFY(QFile::exists(Docs().RecoveryFile()));
        FAnswer = QMessageBox::Discard;
        QVERIFY(W().close());
        QVERIFY(!QFile::exists(Docs().RecoveryFile()));
        W().show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));

        // A start that cannot ask leaves another run's copy where it is; one that asks and hears
        // "discard" removes it.
        Fresh();
        QDir().mkpath(Docs().RecoveryFolder());
        WriteAll(Docs().RecoveryFile(), Kept);
        Docs().AskRestore = [](const QString&) { return -1; };
        QVERIFY(!Docs().OfferRecovery());
        // Closing removes a copy of the program's own, but this one was neither restored nor
        // discarded, so it has to outlive the exit.
        QVERIFY(W().close());
        QVERIFY(QFile::exists(Docs().RecoveryFile()));
        W().show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        Docs().AskRestore = [](const QString&) { return 0; };
        QVERIFY(!Docs().OfferRecovery());
        QVERIFY(!QFile::exists(Docs().RecoveryFile()));

        // A damaged copy is set aside with one line, never loaded half.
        Docs().AskRestore = [](const QString&) { return 1; };
        Fresh();
        const QStringList Before = Snapshot(Label());
        QDir().mkpath(Docs().RecoveryFolder());
        // Half of the file is cut off while the hook above answers "restore", so only the check of
        // the copy itself can stop the loading.
        WriteAll(Docs().RecoveryFile(), Kept.left(Kept.size() / 2));
        QVERIFY(!Docs().OfferRecovery());
        QCOMPARE(Snapshot(Label()), Before);
        QVERIFY(!History().Stack().canUndo());
        QVERIFY(!QFile::exists(Docs().RecoveryFile()));
        QCOMPARE(QDir(Docs().RecoveryFolder()).entryList({"recovery-damaged-*.sym"}).size(), 1);
        QVERIFY2(Docs().RecoveryNote().contains("set aside") && !Docs().RecoveryNote().contains('\n'),
                 qPrintable(Docs().RecoveryNote()));
        QVERIFY(FMessages.isEmpty());
        // The hook is taken out again so that no later test gets its answer.
        Docs().AskRestore = nullptr;
    }

    // A design with a texture and a background picture reopens with the same pixels after its
    // picture files are gone; a later change of another control keeps the pictures.
    void DocumentsCarryTheirPictures() {
        const QString Texture = WritePattern(FFolder.filePath("paper.png"), qRgb(180, 20, 20), qRgb(250, 200, 40));
        const QString Back = WritePattern(FFolder.filePath("silk.png"), qRgb(240, 240, 255), qRgb(255, 240, 240));
        if (!Panel().cbTexture->isChecked()) Panel().cbTexture->click();
        Panel().ChoosePicture = [Texture] { return std::optional<QString>(Texture); };
        Panel().btnOpenPic->click();
        // The path goes into a raw Python string, so that backslashes in it are not read as
        // escapes.
        W().Host()->ExecStatements("import spam\nspam.MainForm.AALabel1.Effect.BackGround = r'''" +
                                   Back.toStdString() + "'''\n");
        Settle();
        const QStringList Saved = Snapshot(Label());
        const QByteArray SavedPixels = Pixels(Label());
        const QString Doc = FFolder.filePath("pictured.sym");
        Docs().SaveSymFile(Doc);
        // With both files gone, the pictures can only come from inside the document.
        QVERIFY(QFile::remove(Texture) && QFile::remove(Back));

        Trigger("dxBarNew");
        // Makes sure New let go of the texture; otherwise the reopened design could pass by still
        // holding the old one.
        QVERIFY(!GetLabelPicture(Label(), "Effect.FontEffect.Texture.Picture").Graphic());
        Docs().ChooseOpenFile = [Doc] { return Doc; };
        Trigger("dxBarOpenSymFile");
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join(" / ")));
        QCOMPARE(Snapshot(Label()), Saved);
        QVERIFY2(Pixels(Label()) == SavedPixels, "the reopened design has the saved pixels");
        QVERIFY(!Panel().imTexturePreview->Empty());

        // The angle goes up by one and back before anything settles, so the design should end
        // exactly as saved. A control that wrote its whole group back without the pictures would
        // show here.
        Panel().seAngle->setValue(Panel().seAngle->value() + 1);
        Panel().seAngle->setValue(Panel().seAngle->value() - 1);
        Settle();
        QCOMPARE(Snapshot(Label()), Saved);

        // A version 1 document (no pictures) shows no picture of the design before it.
        const QString Old = FFolder.filePath("old.sym");
        // The caption is a JSON escape that the reader has to decode. Values the document leaves
        // out must not linger from the pictured design: the texture is expected to be off and both
        // pictures gone, while the blur takes the given 3.
        WriteAll(Old, R"({"format": "glyphora-sym", "version": 1, "caption": "\u9f99",
                          "effect": {"Effect.FontEffect.Blur": 3}})");
        Docs().ChooseOpenFile = [Old] { return Old; };
        Trigger("dxBarOpenSymFile");
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join(" / ")));
        QCOMPARE(ToQString(Label().Caption()), QString("龙"));
        QVERIFY(!GetLabelPicture(Label(), "Effect.FontEffect.Texture.Picture").Graphic());
        QVERIFY(!GetLabelPicture(Label(), "Effect.BackGround").Graphic());
        QCOMPARE(std::get<bool>(GetLabelProperty(Label(), "Effect.FontEffect.Texture.Enabled")), false);
        QCOMPARE(std::get<std::int64_t>(GetLabelProperty(Label(), "Effect.FontEffect.Blur")), std::int64_t(3));
        Trigger("dxBarUndo"); // opening is one step
        // The picture files no longer exist, so the undo step must hold the pictures itself.
        QCOMPARE(Snapshot(Label()), Saved);
    }

    // Opening is all or nothing: a document whose picture cannot be decoded must leave the design
    // and its history as they were, with one message naming both the document and the picture.
    void ADamagedPictureRefusesTheWholeDocument() {
        const QString Texture = WritePattern(FFolder.filePath("tile.png"), qRgb(0, 0, 0), qRgb(255, 255, 255));
        if (!Panel().cbTexture->isChecked()) Panel().cbTexture->click();
        Panel().ChoosePicture = [Texture] { return std::optional<QString>(Texture); };
        Panel().btnOpenPic->click();
        Settle();
        const QString Good = FFolder.filePath("good.sym"), Bad = FFolder.filePath("bad-picture.sym");
        Docs().SaveSymFile(Good);
        // The picture's bytes cut short, the digest sealed again: only the decoder can tell.
        W().Host()->ExecStatements("import json, base64, symdigest\n"
                                   "d = json.load(open(r'''" + Good.toStdString() + "''', encoding='utf-8'))\n"
                                   "p = d['pictures']['Effect.FontEffect.Texture.Picture']\n"
                                   "p['data'] = base64.b64encode(base64.b64decode(p['data'])[:60]).decode()\n"
                                   "d.pop('digest')\n"
                                   "open(r'''" + Bad.toStdString() + "''', 'w', encoding='utf-8')"
                                   ".write(json.dumps(symdigest.seal(d)))\n");
        W().ChangeMainText(u"龙");
        Settle();
        // Taken after the caption was changed, so the comparison shows the user's current design
        // is kept, not just some earlier one.
        const QStringList Before = Snapshot(Label());
        const int Steps = History().Stack().count();
        FAnswer = QMessageBox::Discard;
        Docs().ChooseOpenFile = [Bad] { return Bad; };
        Trigger("dxBarOpenSymFile");
        QCOMPARE(Snapshot(Label()), Before);
        QCOMPARE(History().Stack().count(), Steps);
        QCOMPARE(FMessages.size(), 1);
        QVERIFY2(FMessages[0].contains("bad-picture.sym") && FMessages[0].contains("tile.png"),
                 qPrintable(FMessages[0]));
    }

    // The design is replaced as a whole: a long text before and a large size in the document never
    // meet in one picture on the way.
    void ADocumentIsCheckedAsAWhole() {
        const QString Doc = FFolder.filePath("large.sym");
        W().ChangeMainText(u"福");
        // One character at this height makes a large but acceptable picture, and so do 150
        // characters at 133. Mixed, 150 full-width characters at 2400 would be about 360000 pixels
        // wide, so setting the size before the caption would meet a picture far larger than either
        // design.
        SetLabelPropertyFromText(Label(), "Font.Height", "-2400");
        Settle();
        Docs().SaveSymFile(Doc);
        SetLabelPropertyFromText(Label(), "Font.Height", "-133");
        W().ChangeMainText(std::u16string(150, u'寿'));
        Settle();
        Docs().ChooseOpenFile = [Doc] { return Doc; };
        Trigger("dxBarOpenSymFile");
        // An empty list means that no intermediate state was refused on the way.
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join(" / ")));
        QCOMPARE(ToQString(Label().Caption()), QString("福"));
        QCOMPARE(std::get<std::int64_t>(GetLabelProperty(Label(), "Font.Height")), std::int64_t(-2400));
    }

    // The window is taken down here, while the application object, the data module and the
    // temporary folder still exist.
    void cleanupTestCase() { FWindow.reset(); }
};

// Creates the QApplication that the widgets need and runs the private slots in the order they are
// declared.
QTEST_MAIN(TestDesignHistory)
#include "TestDesignHistory.moc"
