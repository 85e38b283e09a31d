// Looks in the real window with the program's own scripts and data: the Presets panel (one undo
// step, the panel following, thumbnails of the preview's text), Save Look As Preset into a private
// data folder and back, the All Fonts chooser and the Bold and Italic switches.
#include "DesignProbe.h"
#include "app/DataModule.h"
#include "app/DesignHistory.h"
#include "app/DockPanels.h"
#include "app/DocumentCommands.h"
#include "app/FontChooser.h"
#include "app/Glyphora.h"
#include "app/PresetGallery.h"
#include "app/SettingsPanel.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Drives one live main window through simulated clicks, triggered actions and script statements,
// then checks the label's properties, its rendered pixels and the undo stack. The window and its
// data are built once and shared by the tests, so init() opens a new document and restarts the
// history before each one. A test acts, calls Settle(), and only then compares. Dialogs are
// answered by callbacks set on the window, and message boxes are closed by a timer that collects
// their texts.
class TestLooks : public QObject {
    Q_OBJECT
    QTemporaryDir FFolder;
    // Declared before the window, which is built on a reference to it, so that members destroyed
    // in reverse order take the window down first.
    std::unique_ptr<TDataModule1> FData;
    std::unique_ptr<TfrmGlyphora> FWindow;
    QStringList FMessages;
    QTimer FMessageCloser;

    TfrmGlyphora& W() { return *FWindow; }
    TAALabel& Label() { return *FWindow->Label(); }
    TDesignHistory& History() { return *FWindow->History(); }
    TPresetGallery& Gallery() { return *FWindow->PresetGallery; }
    // Lets queued events run and then flushes the history, in that order, so that changes made by
    // those events are in the undo stack before a test counts its steps.
    void Settle() {
        QCoreApplication::processEvents();
        History().Flush();
    }
    // A click on the gallery's thumbnail of the preset called Name, as the user makes it.
    void ClickPreset(const QString& Name) {
        const int Row = Gallery().IndexOf(Name);
        QVERIFY2(Row >= 0, qPrintable(Name));
        QListWidget* List = Gallery().List();
        // visualItemRect() answers in viewport coordinates, so a row scrolled out of view would
        // give a centre outside the viewport and the click would miss it.
        List->scrollToItem(List->item(Row));
        const QRect Cell = List->visualItemRect(List->item(Row));
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Cell.center());
        Settle();
    }
    // Must agree with the XDG_DATA_HOME that initTestCase() sets.
    QString UserPresets() const { return FFolder.filePath("data/glyphora/presets"); }

private slots:
    void initTestCase() {
        QVERIFY(FFolder.isValid());
        // Both variables are set before the data module and the window exist, so that nothing they
        // look up while being built comes from the user's real folders.
        qputenv("XDG_STATE_HOME", FFolder.filePath("state").toLocal8Bit());
        qputenv("XDG_DATA_HOME", FFolder.filePath("data").toLocal8Bit());
        // Started before the window is made: a modal message box would otherwise wait for a click
        // that never comes.
        CloseMessageBoxesAsTheyCome(FMessageCloser, this, FMessages);
        FData = std::make_unique<TDataModule1>();
        FWindow = std::make_unique<TfrmGlyphora>(*FData, TDesignerOptions{GLYPHORA_BIN_DIR, true});
        FWindow->Loaded();
        FWindow->FormCreate();
        // init() triggers New over the document the previous test changed; answering Discard here
        // keeps that from stopping at a question.
        W().Documents()->AskSaveChanges = [](const QString&) { return int(QMessageBox::Discard); };
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        // The gallery is shown docked, so that its thumbnails can be clicked.
        W().dpPresets->SetAutoHide(false);
        W().dpPresets->SetPanelVisible(true);
        Settle();
    }

    // Qt Test runs this before each test function. The text is set and settled before Start(), so
    // it belongs to the starting point and the undo stack counts from zero.
    void init() {
        W().findChild<QAction*>("dxBarNew")->trigger();
        W().ChangeMainText(u"福");
        Settle();
        History().Start();
        FMessages.clear();
    }

    void galleryAppliesAPresetAsOneUndoStep() {
        QVERIFY(Gallery().Count() >= 12);
        const QStringList Before = DesignSnapshot(Label());
        const QByteArray PixelsBefore = RenderedPixels(Label());
        // Counted relative to the present stack; the preset must add exactly one step, however
        // many properties it sets.
        const int Steps = History().Stack().count();
        ClickPreset("Gold gradient");
        QCOMPARE(History().Stack().count(), Steps + 1);
        QVERIFY2(W().dxBarUndo->text().contains("Gold gradient"), qPrintable(W().dxBarUndo->text()));
        QCOMPARE(DesignValue(Label(), "Effect.FontEffect.Gradual.Enabled"), QString("1"));
        QCOMPARE(DesignValue(Label(), "Caption"), QString::fromUtf8("福"));
        // The settings panel shows the new look, so its next change does not write the old one back.
        QVERIFY(W().SettingsPanel->cbGradual->isChecked());
        W().SettingsPanel->cbOutline->click();
        Settle();
        QCOMPARE(DesignValue(Label(), "Effect.FontEffect.Gradual.Enabled"), QString("1"));
        // Two undos for two steps: the first takes back the outline click, the second the preset.
        W().dxBarUndo->trigger();
        W().dxBarUndo->trigger();
        Settle();
        QCOMPARE(DesignSnapshot(Label()), Before);
        QCOMPARE(RenderedPixels(Label()), PixelsBefore);
        QCOMPARE(W().SettingsPanel->cbGradual->isChecked(), false);
    }

    void thumbnailsShowThePreviewsTextInEachLook() {
        W().RefreshPresetThumbnails(true);
        const QImage Gold = Gallery().Thumbnail(Gallery().IndexOf("Gold gradient"));
        const QImage Neon = Gallery().Thumbnail(Gallery().IndexOf("Neon glow"));
        QVERIFY(!Gold.isNull() && !Neon.isNull());
        QVERIFY(Gold != Neon);
        W().ChangeMainText(u"龙");
        // Even with false the thumbnails must be redrawn here, because the text went from 福 to 龙.
        W().RefreshPresetThumbnails(false);
        QVERIFY(Gallery().Thumbnail(Gallery().IndexOf("Gold gradient")) != Gold);
        // Drawing thumbnails leaves the preview and its history alone.
        Settle();
        QCOMPARE(DesignValue(Label(), "Caption"), QString::fromUtf8("龙"));
    }

    void savedLookAppearsInTheGalleryAndComesBack() {
        W().SettingsPanel->cbOutline->click();
        // One part of the look comes from the panel and one from a script, so the saved preset has
        // to carry both.
        W().Host()->ExecStatements("import spam\nspam.MainForm.AALabel1.Effect.FontEffect.Noise = 30\n");
        Settle();
        const QStringList Look = DesignSnapshot(Label());
        int Asked = 0;
        W().AskPresetName = [] { return std::optional<QString>("My look"); };
        // The comma expression counts the question and then answers no.
        W().AskPresetOverwrite = [&](const QString&) { return ++Asked, false; };
        QVERIFY(W().SaveLookAsPreset());
        // The file name is made from the preset's name with the space turned into a hyphen.
        const QString File = UserPresets() + "/My-look.json";
        QVERIFY(QFile::exists(File));
        QCOMPARE(Asked, 0);
        const int Mine = Gallery().IndexOf("My look");
        QCOMPARE(Mine, Gallery().Count() - 1); // after the built-ins
        QVERIFY(!Gallery().Presets().back().BuiltIn);

        // Another look is applied first, otherwise the comparison after clicking My look would
        // hold even if the click did nothing.
        ClickPreset("Neon glow");
        QVERIFY(DesignSnapshot(Label()) != Look);
        ClickPreset("My look");
        QCOMPARE(DesignSnapshot(Label()), Look);

        // The same name again asks before replacing (and keeps the file when told no); a built-in's
        // name is refused with a message.
        QFile F(File);
        QVERIFY(F.open(QIODevice::ReadOnly));
        const QByteArray Saved = F.readAll();
        F.close();
        // AskPresetName still gives My look, so this save meets the existing file, asks once and
        // returns false.
        QVERIFY(!W().SaveLookAsPreset());
        QCOMPARE(Asked, 1);
        QVERIFY(F.open(QIODevice::ReadOnly));
        QCOMPARE(F.readAll(), Saved);
        F.close();
        // Differs from the built-in Gold gradient only in case, so the refusal shows that names
        // are compared without regard to it.
        W().AskPresetName = [] { return std::optional<QString>("gold GRADIENT"); };
        QVERIFY(!W().SaveLookAsPreset());
        // init() emptied the list, so the one message is this refusal.
        QCOMPARE(FMessages.size(), 1);
        QVERIFY(!QFile::exists(UserPresets() + "/gold-GRADIENT.json"));
    }

    void allFontsListsFacesThatCoverTheTextAndSetsOneUndoably() {
        W().ChangeMainText(u"永远");
        Settle();
        History().Start();
        {
            TFontChooser Chooser(Label());
            const QStringList Families = Chooser.Families();
            // This and the next check need both Chinese fonts installed on the machine that runs
            // the test.
            QVERIFY(Families.contains("WenQuanYi Zen Hei"));
            QVERIFY(Families.contains("AR PL UKai CN"));
            QVERIFY(!Families.contains("DejaVu Sans")); // it has no Chinese
            QVERIFY(Chooser.ChosenFamily() == QString::fromStdString(Label().Font().Name) || Chooser.ChosenFamily().isEmpty());
            Chooser.SearchField()->setText("zen");
            const QStringList Shown = Chooser.ShownFamilies();
            // Also keeps the loop below from passing on an empty list.
            QVERIFY(Shown.contains("WenQuanYi Zen Hei"));
            for (const QString& F : Shown)
                QVERIFY2(F.contains("zen", Qt::CaseInsensitive), qPrintable(F));
            Chooser.DrawAllPreviews();
            QVERIFY(!Chooser.List()->item(0)->icon().isNull());
        }
        const std::string Before = Label().Font().Name;
        // Stands in for the user at the dialog: it picks a family and returns it as the choice to
        // apply.
        W().RunFontChooser = [](TFontChooser& Chooser) {
            Chooser.SelectFamily("WenQuanYi Zen Hei");
            return Chooser.ChosenFamily();
        };
        W().dxBarAllFonts->trigger();
        Settle();
        QCOMPARE(Label().Font().Name, std::string("WenQuanYi Zen Hei"));
        QCOMPARE(W().edFontName->text(), QString("WenQuanYi Zen Hei"));
        // Start() came after the text change, so the font is the only step.
        QCOMPARE(History().Stack().count(), 1);
        // A later change of the panel keeps the chosen face.
        W().SettingsPanel->cbOutline->click();
        Settle();
        QCOMPARE(Label().Font().Name, std::string("WenQuanYi Zen Hei"));
        W().dxBarUndo->trigger();
        W().dxBarUndo->trigger();
        Settle();
        QCOMPARE(Label().Font().Name, Before);
        W().RunFontChooser = nullptr;
    }

    void boldAndItalicFollowTheFontStyleAndUndo() {
        QVERIFY(W().dxBarBold->isCheckable() && W().dxBarItalic->isCheckable());
        QCOMPARE(W().dxBarBold->shortcut(), QKeySequence("Ctrl+B"));
        QCOMPARE(W().dxBarItalic->shortcut(), QKeySequence("Ctrl+I"));
        const QByteArray Plain = RenderedPixels(Label());
        W().dxBarBold->trigger();
        Settle();
        // Each set style is written with a comma after it, so bold alone reads "fsBold," and both
        // read "fsBold,fsItalic,".
        QCOMPARE(DesignValue(Label(), "Font.Style"), QString("fsBold,"));
        QVERIFY(W().dxBarBold->isChecked());
        QVERIFY(RenderedPixels(Label()) != Plain);
        W().dxBarItalic->trigger();
        Settle();
        QCOMPARE(DesignValue(Label(), "Font.Style"), QString("fsBold,fsItalic,"));
        QCOMPARE(History().Stack().count(), 2);
        W().dxBarUndo->trigger();
        Settle();
        QVERIFY(W().dxBarBold->isChecked() && !W().dxBarItalic->isChecked());
        W().dxBarUndo->trigger();
        Settle();
        QVERIFY(!W().dxBarBold->isChecked());
        QCOMPARE(RenderedPixels(Label()), Plain);
        // A script's change shows in the switches too.
        W().Host()->ExecStatements("import spam\nspam.MainForm.AALabel1.Font.Style = 'fsItalic'\n");
        Settle();
        QVERIFY(W().dxBarItalic->isChecked() && !W().dxBarBold->isChecked());
    }

    // Releases the window while the data module it refers to is still alive.
    void cleanupTestCase() { FWindow.reset(); }
};

// Supplies a main() with a QApplication, which widgets need; the moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLooks)
#include "TestLooks.moc"
