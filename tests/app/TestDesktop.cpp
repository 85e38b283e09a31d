// The window at home on the desktop, with the program's own scripts and data: the text field of the
// main toolbar, File > Open Recent, the remembered look, layout and folders (and settings files that
// must be ignored), files dropped onto the window, and View > Theme.
#include "DesignProbe.h"
#include "app/DataModule.h"
#include "app/DesignHistory.h"
#include "app/DockPanels.h"
#include "app/DocumentCommands.h"
#include "app/Glyphora.h"
#include "app/RecentFiles.h"
#include "app/SettingsPanel.h"
#include "app/UserSettings.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {
// Writes a 16 by 16 picture of one colour; QImage picks the file format from the suffix of Path.
// Path comes back so that the call can stand directly inside the list given to Drop.
QString WritePicture(const QString& Path, QRgb Color) {
    QImage Image(16, 16, QImage::Format_RGB32);
    Image.fill(Color);
    Image.save(Path);
    return Path;
}

// Creates or replaces the file, but not its folder, which has to exist already. QVERIFY in a
// helper marks the test as failed but leaves only the helper, so the calling test runs on.
void WriteBytes(const QString& Path, const QByteArray& Bytes) {
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Bytes);
}
} // namespace

// One window serves all the tests here, so what a test changes is still there for the next one.
// init puts back only the caption, the history and the collected messages; a test that changes the
// theme, the layout or the window size has to restore them itself.
class TestDesktop : public QObject {
    Q_OBJECT
    QTemporaryDir FFolder;
    // Declared before FWindow because the window is built on a reference to it. Members are
    // destroyed in reverse order, so the window goes first even if cleanupTestCase never ran.
    std::unique_ptr<TDataModule1> FData;
    std::unique_ptr<TfrmGlyphora> FWindow;
    // Handed to the message box closer in initTestCase. Tests read it to see that no message came,
    // or exactly one.
    QStringList FMessages;
    QTimer FMessageCloser;

    TfrmGlyphora& W() { return *FWindow; }
    TAALabel& Label() { return *FWindow->Label(); }
    TDesignHistory& History() { return *FWindow->History(); }
    TDocumentCommands& Docs() { return *FWindow->Documents(); }
    // Lets waiting events run first and flushes the history after them. Tests call it before they
    // count undo steps or go on from a new caption.
    void Settle() {
        QCoreApplication::processEvents();
        History().Flush();
    }
    // A design saved as Name in the scratch folder, with Text as its caption.
    QString SaveDocument(const QString& Name, const std::u16string& Text) {
        // The saved text stays behind as the window's caption. A test that wants to see the file
        // being opened has to set another caption first.
        W().ChangeMainText(Text);
        Settle();
        const QString Path = FFolder.filePath(Name);
        Docs().SaveSymFile(Path);
        return Path;
    }
    // Text as an input method commits it (how Chinese is typed).
    static void Commit(QLineEdit* Field, const QString& Text) {
        // Sent straight to the field, so the text is in it when the call returns. A commit string
        // replaces the selection, which is why callers select everything first.
        QInputMethodEvent Event;
        Event.setCommitString(Text);
        QApplication::sendEvent(Field, &Event);
    }
    QStringList RecentMenuTexts() {
        // The menu is never really opened here, so its signal is emitted by hand; that is the
        // moment when missing files are dropped from the list and the entries are brought up to
        // date.
        emit W().dxBarOpenRecent->aboutToShow();
        QStringList Texts;
        for (QAction* Item : W().dxBarOpenRecent->actions())
            if (!Item->isSeparator()) Texts << Item->text();
        return Texts;
    }
    // Plays the two halves of a drag onto the window itself, entering and dropping, without a drag
    // by the system. Files are full local paths. Returns after the window has dealt with them, so
    // callers can check the result at once.
    void Drop(const QStringList& Files) {
        QMimeData Data;
        QList<QUrl> Urls;
        for (const QString& File : Files)
            Urls << QUrl::fromLocalFile(File);
        Data.setUrls(Urls);
        QDragEnterEvent Enter(QPoint(20, 20), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&W(), &Enter);
        // Qt offers a drop only to a widget that accepted the drag before. Events sent by hand
        // skip that rule, so it is checked here.
        QVERIFY(Enter.isAccepted());
        QDropEvent DropEvent(QPointF(20, 20), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&W(), &DropEvent);
        QVERIFY(DropEvent.isAccepted());
        QTest::qWait(50); // the drop is handled once the drag has returned
        Settle();
    }

private slots:
    void initTestCase() {
        QVERIFY(FFolder.isValid());
        // Both folders are redirected before the data module and the window exist, so whatever
        // follows these variables lands in the scratch folder and not in the settings of the user
        // running the test.
        qputenv("XDG_STATE_HOME", FFolder.filePath("state").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", FFolder.filePath("config").toLocal8Bit());
        // Started before the window is made: a modal box would otherwise wait for a click that
        // never comes.
        CloseMessageBoxesAsTheyCome(FMessageCloser, this, FMessages);
        FData = std::make_unique<TDataModule1>();
        FData->ApplySkin(TDataModule1::TTheme::Light);
        FWindow = std::make_unique<TfrmGlyphora>(*FData, TDesignerOptions{GLYPHORA_BIN_DIR, true});
        FWindow->Loaded();
        FWindow->FormCreate();
        // Stands in for the question about unsaved changes. Tests open documents over a changed
        // caption, and Discard lets them go ahead without a dialog.
        Docs().AskSaveChanges = [](const QString&) { return int(QMessageBox::Discard); };
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    // Qt Test runs this before each test function and again before each data row. The history
    // starts only after the caption has been set and flushed, so that this change is not counted
    // as a step; the caption test relies on that when it expects exactly two.
    void init() {
        FMessages.clear();
        W().ChangeMainText(u"福");
        Settle();
        History().Start();
    }

    void CaptionFieldShowsAndEditsThePreviewText() {
        QLineEdit* Field = W().edCaption;
        QVERIFY(Field);
        QVERIFY(W().menuBar()->isAncestorOf(Field));
        QCOMPARE(Field->text(), QString::fromUtf8("福"));
        // Enter applies at once, as one step named after the field.
        Field->setFocus();
        Field->selectAll();
        // The selected 福 is replaced, so the field holds 龙 alone. Return then applies it without
        // waiting for the pause.
        Commit(Field, QString::fromUtf8("龙"));
        QTest::keyClick(Field, Qt::Key_Return);
        Settle();
        QCOMPARE(Label().Caption(), std::u16string(u"龙"));
        QCOMPARE(W().dxBarUndo->text(), QString("&Undo Type Text"));
        // A pause applies too; every applied edit is its own step.
        Field->selectAll();
        Commit(Field, QString::fromUtf8("龙凤"));
        // No events have run since the commit, so the preview must still show the old text. The
        // next line runs the event loop until the pause is over and the edit arrives.
        QCOMPARE(Label().Caption(), std::u16string(u"龙"));
        QTRY_COMPARE(Label().Caption(), std::u16string(u"龙凤"));
        Settle();
        // One step for 龙 applied by Return and one for 龙凤 applied by the pause. The two undos
        // below therefore lead from 龙凤 over 龙 back to 福.
        QCOMPARE(History().Stack().count(), 2);
        // Undo puts the text back in the preview and in the field.
        W().dxBarUndo->trigger();
        W().dxBarUndo->trigger();
        QCOMPARE(Label().Caption(), std::u16string(u"福"));
        QCOMPARE(Field->text(), QString::fromUtf8("福"));
        // A change from elsewhere shows in the field; Insert Text stays in the File menu.
        W().ChangeMainText(u"春");
        // Compared without Settle in between, so the field has to follow within the call itself.
        QCOMPARE(Field->text(), QString::fromUtf8("春"));
        QVERIFY(W().findChild<QAction*>("dxBarLargeButton2")->isEnabled());
    }

    void RecentFilesKeepTenNewestFirstAndPruneTheMissingWithANote() {
        W().Recent().SetFiles({});
        QStringList Saved;
        // Twelve saves are two more than the list holds. doc1 and doc2 fall out, doc12 (Saved[11])
        // is at the top and doc3 (Saved[2]) at the bottom.
        for (int I = 1; I <= 12; ++I)
            Saved << SaveDocument(QString("doc%1.sym").arg(I), u"字");
        QCOMPARE(W().Recent().Files().size(), TRecentFiles::MaxFiles);
        QCOMPARE(W().Recent().Files().first(), Saved.last());
        QCOMPARE(W().Recent().Files().last(), Saved[2]);
        QStringList Menu = RecentMenuTexts();
        // The ampersand marks the access key. The tenth entry is numbered 10 with the 0 as its
        // key, since 1 belongs to the first.
        QCOMPARE(Menu.first(), QString("&1 doc12.sym"));
        QCOMPARE(Menu[9], QString("1&0 doc3.sym"));
        // Opening moves a document to the top without a duplicate.
        QVERIFY(Docs().OpenSymFile(Saved[5]));
        // Saved[5] is doc6, which stood seventh. It moves up and its old place goes, so the size
        // stays the same.
        QCOMPARE(W().Recent().Files().first(), Saved[5]);
        QCOMPARE(W().Recent().Files().size(), TRecentFiles::MaxFiles);
        // Gone files leave the list when the menu opens, with a note naming them.
        QFile::remove(Saved[11]);
        // With doc12 and doc11 gone from the disk the list still names them until the menu is
        // about to show. It then shrinks from ten entries to eight.
        QFile::remove(Saved[10]);
        Menu = RecentMenuTexts();
        QCOMPARE(W().Recent().Files().size(), TRecentFiles::MaxFiles - 2);
        QVERIFY(!Menu.join("|").contains("doc12.sym"));
        QVERIFY2(W().statusBar()->currentMessage().contains("doc12.sym"), qPrintable(W().statusBar()->currentMessage()));
        QVERIFY(W().statusBar()->currentMessage().contains("doc11.sym"));
        // Choosing an entry opens it (through the question before changes are lost).
        W().ChangeMainText(u"乱");
        Settle();
        // After the pruning the order is doc6, doc10, doc9 and so on, so the second entry is
        // doc10, which is Saved[9].
        W().findChild<QAction*>("dxBarRecent2")->trigger();
        QTRY_COMPARE(Label().Caption(), std::u16string(u"字"));
        // All twelve documents carry the same caption, so only the path tells which one was
        // opened.
        QCOMPARE(Docs().DocumentPath(), Saved[9]);
        QCOMPARE(W().Recent().Files().first(), Saved[9]);
        QVERIFY(FMessages.isEmpty());
        // The list clears.
        W().findChild<QAction*>("dxBarRecentClear")->trigger();
        QTRY_VERIFY(W().Recent().Files().isEmpty());
        // An empty list leaves this single entry; the command that clears the list is not offered
        // either.
        QCOMPARE(RecentMenuTexts(), QStringList{"No Recent Files"});
    }

    void LookLayoutFoldersAndRecentFilesAreRemembered() {
        const QString Config = FFolder.filePath("remembered");
        W().UseSettings(std::make_unique<TUserSettings>(Config));
        // The folder does not exist yet. Having no settings file is the normal first start and
        // gives no note.
        QVERIFY(W().Settings()->Note().isEmpty());
        const QString Doc = SaveDocument("kept.sym", u"记");
        // These two folders are never created; the test only needs the paths to come back as they
        // were set.
        W().Documents()->LastFolder = FFolder.filePath("docs");
        W().SettingsPanel->LastPictureFolder = FFolder.filePath("pictures");
        // Pin the settings panel docked, auto-hide the library, close the translation panel.
        W().dpSettings->SetAutoHide(false);
        W().dpSymbolLibrary->SetAutoHide(true);
        W().dpDictionary->SetPanelVisible(false);
        W().SetTheme(TDataModule1::TTheme::Dark);
        // Differs from the 791 by 670 used for the reset below, so the later comparison can only
        // succeed if the size was read from the file.
        W().resize(760, 640);
        QCoreApplication::processEvents();
        W().SaveSettings();
        QVERIFY(QFile::exists(Config + "/glyphora.json"));

        // Everything back to the start (kept elsewhere, so that the file stays as saved), then the
        // settings read anew.
        W().UseSettings(std::make_unique<TUserSettings>(FFolder.filePath("elsewhere")));
        W().dpSettings->SetAutoHide(true);
        W().dpSymbolLibrary->SetAutoHide(false);
        W().dpDictionary->SetPanelVisible(true);
        W().SetTheme(TDataModule1::TTheme::Light);
        W().Recent().SetFiles({});
        W().Documents()->LastFolder.clear();
        W().SettingsPanel->LastPictureFolder.clear();
        W().resize(791, 670);
        QCoreApplication::processEvents();
        // Taking over the settings also applies them to the running window: panels, theme, size,
        // recent files and folders change without a restart. The events are run afterwards so that
        // the layout has settled before it is checked.
        W().UseSettings(std::make_unique<TUserSettings>(Config));
        QCoreApplication::processEvents();

        QVERIFY(!W().dpSettings->AutoHide());
        QVERIFY(W().dpSettings->isVisible());
        QVERIFY(W().dpSymbolLibrary->AutoHide());
        QVERIFY(!W().dpDictionary->PanelVisible());
        // The menu's check mark has to follow a panel that was closed by the settings and not by
        // the user.
        QVERIFY(!W().dxBarShowDictionary->isChecked());
        QCOMPARE(FData->Theme(), TDataModule1::TTheme::Dark);
        QVERIFY(W().findChild<QAction*>("dxBarThemeDark")->isChecked());
        QCOMPARE(W().size(), QSize(760, 640));
        QCOMPARE(W().Recent().Files().first(), Doc);
        QCOMPARE(W().Documents()->LastFolder, FFolder.filePath("docs"));
        QCOMPARE(W().SettingsPanel->LastPictureFolder, FFolder.filePath("pictures"));

        // Back to the designed layout for the other tests.
        W().dpSettings->SetAutoHide(true);
        W().dpSymbolLibrary->SetAutoHide(false);
        W().dpDictionary->SetPanelVisible(true);
        // Later tests depend on this: the one with unusable settings files expects the light
        // theme, and the theme test begins by checking that Light is ticked.
        W().SetTheme(TDataModule1::TTheme::Light);
        W().resize(791, 670);
    }

    // KeptAsItWas says what a later save may do to the file: damaged content is replaced, but a
    // file from a newer version must stay byte for byte.
    void UnusableSettingsFilesAreIgnoredWithOneLine_data() {
        QTest::addColumn<QByteArray>("Content");
        QTest::addColumn<QString>("NoteSays");
        QTest::addColumn<bool>("KeptAsItWas");
        // The readable part asks for the dark theme, so a reader that took over what it could
        // before the damage would be noticed by the theme check.
        QTest::newRow("not JSON") << QByteArray("{\"Look/Theme\": \"Dark\", \x01\x02 broken") << "damaged" << false;
        QTest::newRow("not an object") << QByteArray("[1, 2, 3]") << "damaged" << false;
        // This is well-formed JSON whose values could be applied. Only the version number forbids
        // it, and the test looks for both the dark theme and /x.sym to show that neither was
        // taken.
        QTest::newRow("newer version")
            << QByteArray("{\"Version\": 99, \"Look/Theme\": \"Dark\", \"Recent/Files\": [\"/x.sym\"]}")
            << "newer version" << true;
    }
    void UnusableSettingsFilesAreIgnoredWithOneLine() {
        QFETCH(QByteArray, Content);
        QFETCH(QString, NoteSays);
        QFETCH(bool, KeptAsItWas);
        // The hash of the content gives each row a folder of its own, so no row reads a file that
        // another one has saved.
        const QString Config = FFolder.filePath("bad-" + QString::number(qHash(Content)));
        QDir().mkpath(Config);
        WriteBytes(Config + "/glyphora.json", Content);
        W().UseSettings(std::make_unique<TUserSettings>(Config));
        // The defaults, one line saying why, and no message box in the way.
        QCOMPARE(FData->Theme(), TDataModule1::TTheme::Light);
        QVERIFY(!W().Recent().Files().contains("/x.sym"));
        const QString Note = W().Settings()->Note();
        QVERIFY2(Note.contains(NoteSays) && Note.contains(Config) && !Note.contains('\n'), qPrintable(Note));
        QCOMPARE(W().statusBar()->currentMessage(), Note);
        QVERIFY(FMessages.isEmpty());
        // Saving is tried in all rows; what is on the disk afterwards decides between the two
        // cases below.
        W().SaveSettings();
        QFile File(Config + "/glyphora.json");
        QVERIFY(File.open(QIODevice::ReadOnly));
        const QByteArray After = File.readAll();
        if (KeptAsItWas) {
            QCOMPARE(After, Content);
        } else {
            // Replaced whole by a file this program reads again.
            QVERIFY(QJsonDocument::fromJson(After).isObject());
            // A second reader on the same folder has no note to give, so the replacement is
            // accepted as a normal settings file.
            QVERIFY(TUserSettings(Config).Note().isEmpty());
        }
    }

    void DroppedFilesOpenOrBecomeThePictures_data() {
        QTest::addColumn<QString>("Kind");
        QTest::newRow("document") << "document";
        QTest::newRow("picture as texture") << "texture";
        QTest::newRow("picture as background") << "background";
        QTest::newRow("picture, menu cancelled") << "cancel";
    }
    void DroppedFilesOpenOrBecomeThePictures() {
        QFETCH(QString, Kind);
        QString Asked;
        // Replaces the menu that asks what a dropped picture is for: 0 means texture, 1 background
        // and -1 cancelled. Asked records the name it was given and stays empty if nobody asked,
        // which the document row checks.
        W().AskPictureUse = [&Asked, Kind](const QString& File) {
            Asked = File;
            return Kind == "texture" ? 0 : Kind == "background" ? 1 : -1;
        };
        if (Kind == "document") {
            const QString Path = SaveDocument("dropped.sym", u"落");
            // SaveDocument left 落 in the window. Without another caption the check after the drop
            // would pass even if nothing had been opened.
            W().ChangeMainText(u"福");
            Settle();
            Drop({Path});
            QCOMPARE(Label().Caption(), std::u16string(u"落"));
            QCOMPARE(Docs().DocumentPath(), Path);
            QVERIFY(Asked.isEmpty());
        } else {
            // The state before the drop, taken in three ways: the drawn pixels, the number of undo
            // steps and the two pictures a drop could replace.
            const QByteArray Before = RenderedPixels(Label());
            const int Steps = History().Stack().count();
            const auto TextureBefore = GetLabelPicture(Label(), "Effect.FontEffect.Texture.Picture").Graphic();
            const auto BackgroundBefore = GetLabelPicture(Label(), "Effect.BackGround").Graphic();
            Drop({WritePicture(FFolder.filePath("dropped.png"), qRgb(20, 160, 40))});
            // The question gets the bare file name, not the whole path.
            QCOMPARE(Asked, QString("dropped.png"));
            const auto Texture = GetLabelPicture(Label(), "Effect.FontEffect.Texture.Picture").Graphic();
            const auto Background = GetLabelPicture(Label(), "Effect.BackGround").Graphic();
            // Checks both directions at once: in the texture row the texture must have changed, in
            // the other rows it must not. The next line does the same for the background, so a
            // cancelled menu has to leave both alone.
            QCOMPARE(Texture != TextureBefore, Kind == "texture");
            QCOMPARE(Background != BackgroundBefore, Kind == "background");
            if (Kind == "texture") QVERIFY(W().SettingsPanel->cbTexture->isChecked());
            if (Kind == "cancel") {
                QCOMPARE(RenderedPixels(Label()), Before);
                QCOMPARE(History().Stack().count(), Steps);
            } else {
                QVERIFY(RenderedPixels(Label()) != Before);
                // One undoable step that gives the picture back.
                QCOMPARE(History().Stack().count(), Steps + 1);
                W().dxBarUndo->trigger();
                QCOMPARE(RenderedPixels(Label()), Before);
            }
        }
        QVERIFY2(FMessages.isEmpty(), qPrintable(FMessages.join(" / ")));
    }

    void BadDroppedFilesAreNamedInOneMessage_data() {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QByteArray>("Content");
        QTest::newRow("not a picture") << "notes.png" << QByteArray("just some text, no picture at all");
        QTest::newRow("not a document") << "broken.sym" << QByteArray("\x89 not json");
        // Empty content stands for a file that does not exist; the test then writes nothing.
        QTest::newRow("missing") << "gone.png" << QByteArray();
    }
    void BadDroppedFilesAreNamedInOneMessage() {
        QFETCH(QString, Name);
        QFETCH(QByteArray, Content);
        const QString Path = FFolder.filePath(Name);
        if (!Content.isEmpty()) WriteBytes(Path, Content);
        // Answers "texture", so a picture that could be read would change the preview. The
        // unchanged pixels at the end then show that the file was refused.
        W().AskPictureUse = [](const QString&) { return 0; };
        const QByteArray Before = RenderedPixels(Label());
        if (Content.isEmpty()) {
            QVERIFY(!W().OpenDroppedFile(Path)); // a file gone between the drag and the drop
        } else {
            Drop({Path});
        }
        // Waits for the message to be collected, as it may come after the drop has returned. A
        // second message would make the size wrong.
        QTRY_COMPARE(FMessages.size(), 1);
        QVERIFY2(FMessages.first().contains(Name), qPrintable(FMessages.first()));
        QCOMPARE(RenderedPixels(Label()), Before);
    }

    void ThemeSwitchKeepsThePreviewOnItsOwnBackground() {
        QVERIFY(W().findChild<QAction*>("dxBarThemeLight")->isChecked());
        // The palette, the preview and the icon key are kept from the light theme and compared
        // again after the way through the dark one.
        const QPalette Light = QApplication::palette();
        const QByteArray Picture = RenderedPixels(Label());
        QAction* Open = W().findChild<QAction*>("dxBarOpenSymFile");
        // The key identifies an icon's content. An equal key at the end means that the very same
        // icon is back, not one drawn anew.
        const qint64 LightIcon = Open->icon().cacheKey();
        // The darkest and the lightest ink of a command's icon.
        const auto InkRange = [Open] {
            const QImage Icon = Open->icon().pixmap(16, 16).toImage();
            // The limits start the wrong way round so that the first pixel counted sets both. Only
            // nearly opaque pixels count, because the transparent ground and the soft edges say
            // nothing about the ink's colour.
            int Low = 255, High = 0;
            for (int Y = 0; Y < Icon.height(); ++Y)
                for (int X = 0; X < Icon.width(); ++X)
                    if (qAlpha(Icon.pixel(X, Y)) > 200) {
                        Low = std::min(Low, QColor(Icon.pixel(X, Y)).lightness());
                        High = std::max(High, QColor(Icon.pixel(X, Y)).lightness());
                    }
            return std::pair{Low, High};
        };
        // The lightest ink is below the middle of the range from 0 to 255, so all of it is dark.
        // On the dark frame the test is turned round: there even the darkest ink must lie above
        // the middle.
        QVERIFY(InkRange().second < 128);
        // Goes through the menu command and not through SetTheme, so the command's connection is
        // tested as well.
        W().findChild<QAction*>("dxBarThemeDark")->trigger();
        QCoreApplication::processEvents();
        QVERIFY(FData->DarkSkin());
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 80);
        QVERIFY(W().palette().color(QPalette::Window).lightness() < 80);
        QVERIFY(W().palette().color(QPalette::WindowText).lightness() > 180);
        // The commands' icons turn light on the dark frame.
        QVERIFY(InkRange().first > 128);
        // The preview area is the design's, not the theme's.
        QCOMPARE(W().ScrollBox()->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(RenderedPixels(Label()), Picture);
        // The palette alone does not prove what is painted, so a pixel near the corner of the
        // preview area is read from a picture of the whole window.
        const QImage Shot = W().grab().toImage();
        const QPoint InPreview = W().ScrollBox()->mapTo(&W(), QPoint(3, 3));
        // The picture is measured in device pixels and the point in logical ones. At a scale of 2
        // the point (10, 20) is found at (20, 40).
        QCOMPARE(QColor(Shot.pixel(InPreview * Shot.devicePixelRatio())), QColor(Qt::white));
        // The picture is kept for looking at only if this variable names a folder.
        if (const QString Dir = qEnvironmentVariable("GLYPHORA_TEST_GRAB_DIR"); !Dir.isEmpty())
            Shot.save(Dir + "/dark-theme.png");
        W().findChild<QAction*>("dxBarThemeLight")->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::palette(), Light);
        QCOMPARE(Open->icon().cacheKey(), LightIcon);
        QCOMPARE(RenderedPixels(Label()), Picture);
    }

    void cleanupTestCase() {
        FMessageCloser.stop();
        // The window goes before the data module it was built on.
        FWindow.reset();
        FData.reset();
    }
};

// Widgets need a QApplication, which this macro creates, unlike the guiless one.
QTEST_MAIN(TestDesktop)
#include "TestDesktop.moc"
