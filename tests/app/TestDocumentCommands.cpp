// The document commands, Insert Text, Help, About and the browsing panels in the main window, with
// the application scripts and data of the build's program folder: what a user does and sees.
#include "DesignProbe.h"
#include "app/AboutForm.h"
#include "app/DataModule.h"
#include "app/DocumentCommands.h"
#include "app/Glyphora.h"
#include "app/HelpWindow.h"
#include "app/HiddenForms.h"
#include "browse/DictTree.h"
#include "browse/TranslatePanel.h"
#include "browse/VendorTree.h"
#include "export/RasterExport.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace {
// Every readable property of the label with its value, so that two states compare as text.
QStringList Snapshot(const TAALabel& Label) {
    // The lines follow the order of LabelProperties(), so two snapshots match only if the same
    // properties hold the same values in that order. A value of a type not tested below gives an
    // empty text after the equals sign.
    QStringList Result;
    for (const TPropInfo& Info : LabelProperties()) {
        const TPropValue V = GetLabelProperty(Label, Info.Path);
        QString Text;
        // Doubles go through QString::number with its default six significant digits, so a smaller
        // difference between two states does not show. A list is written with a comma after each
        // item, for example "a,b,".
        if (const auto* I = std::get_if<std::int64_t>(&V)) Text = QString::number(*I);
        else if (const auto* B = std::get_if<bool>(&V)) Text = *B ? "true" : "false";
        else if (const auto* D = std::get_if<double>(&V)) Text = QString::number(*D);
        else if (const auto* S = std::get_if<std::string>(&V)) Text = QString::fromStdString(*S);
        else if (const auto* L = std::get_if<std::vector<std::string>>(&V))
            for (const std::string& Item : *L) Text += QString::fromStdString(Item) + ",";
        Result << QString::fromStdString(Info.Path) + "=" + Text;
    }
    return Result;
}

} // namespace

// The tests share one window, one interpreter and one folder, and run in the order they are
// declared. A test that patches a script module, minimises the window or leaves a text behind
// therefore affects the next ones, which is why they set the caption they need and undo their
// patches.
class TestDocumentCommands : public QObject {
    Q_OBJECT
    QTemporaryDir FFolder;
    // Declared before the window, which is built with a reference to it, so that members destroyed
    // in reverse order let the window go first.
    std::unique_ptr<TDataModule1> FData;
    std::unique_ptr<TfrmGlyphora> FWindow;
    // Texts of the message boxes closed since the last test or data row. An expected failure is
    // checked as exactly one entry here, an undisturbed run as an empty list.
    QStringList FMessages;
    QTimer FMessageCloser;
    // The "Effect." lines of the label's snapshot taken at the end of initTestCase, which New has
    // to bring back.
    QStringList FStartLook;

    TDocumentCommands& Docs() { return *FWindow->Documents(); }
    TAALabel& Label() { return *FWindow->Label(); }
    // Finds the action by its object name. trigger() runs the command before it returns, so
    // results can be checked on the next line; a command that opens a modal window returns only
    // after that window has closed.
    void Trigger(const char* Action) { FWindow->findChild<QAction*>(Action)->trigger(); }
    void OpenPath(const QString& Path) {
        // Stands in for the open dialog. The function stays installed after the call, so a later
        // open without OpenPath would get the same path again.
        Docs().ChooseOpenFile = [Path] { return Path; };
        Trigger("dxBarOpenSymFile");
    }
    void SavePath(const QString& Path) {
        Docs().ChooseSaveFile = [Path] { return Path; };
        Trigger("dxBarSaveSymFile");
    }
    // A design a user could make: a word, another colour, no shadow, a gradient, a turn.
    void MakeDesign() {
        // Each property set here should differ from the starting look, so that the later
        // comparison with FStartLook and with the reopened document covers text, colour, switches,
        // an enumeration and a number.
        FWindow->ChangeMainText(u"爱情");
        SetLabelPropertyFromText(Label(), "Font.Color", "#1060C0");
        SetLabelPropertyFromText(Label(), "Effect.FontEffect.Shadow.Enabled", "0");
        SetLabelPropertyFromText(Label(), "Effect.FontEffect.Gradual.Style", "gsCenterToLR");
        SetLabelPropertyFromText(Label(), "Effect.FontEffect.Gradual.StartColor", "#FF8000");
        SetLabelPropertyFromText(Label(), "Effect.FontEffect.Gradual.EndColor", "#8000FF");
        SetLabelPropertyFromText(Label(), "Effect.FontEffect.Gradual.Enabled", "1");
        SetLabelPropertyFromText(Label(), "Effect.FontEffect.Angle", "12");
        FWindow->LabelReposition(); // as after every change made from the window's controls
    }
    // Runs Body once the modal window of type T is up; fails the test when none comes.
    template <class T> void WhenShown(std::function<void(T&)> Body) {
        // The count is shared because each timer shot works on its own copy of the function; a
        // plain captured number would start again with each copy.
        auto Attempts = std::make_shared<int>(0);
        auto Poll = std::make_shared<std::function<void()>>();
        *Poll = [Body, Attempts, Poll] {
            for (QWidget* W : QApplication::topLevelWidgets())
                if (auto* Form = qobject_cast<T*>(W); Form && Form->isVisible()) {
                    // Body has to close the window, since the trigger() that opened it is still
                    // waiting in the modal loop. Returning without a new timer shot makes sure
                    // that Body runs once.
                    Body(*Form);
                    return;
                }
            // One look every 20 ms and at most 200 looks, which gives a window about four seconds
            // to appear before the warning is logged.
            if (++*Attempts < 200) QTimer::singleShot(20, *Poll);
            else qWarning("the window never appeared");
        };
        // The call only arms the timer and returns, so it has to come before the trigger() that
        // opens the modal window; the shots then arrive inside that window's own event loop.
        QTimer::singleShot(20, *Poll);
    }

private slots:
    void initTestCase() {
        QVERIFY(FFolder.isValid());
        // Started before the window exists, so that a message box raised during start-up is closed
        // and recorded too instead of blocking the run.
        CloseMessageBoxesAsTheyCome(FMessageCloser, this, FMessages);
        FData = std::make_unique<TDataModule1>();
        FData->ApplySkin();
        FWindow = std::make_unique<TfrmGlyphora>(*FData, TDesignerOptions{GLYPHORA_BIN_DIR, true});
        FWindow->Loaded();
        FWindow->FormCreate();
        // Each test starts from a design of its own; the question before discarding changes has a
        // test of its own (TestDesignHistory).
        Docs().AskSaveChanges = [](const QString&) { return int(QMessageBox::Discard); };
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        // New puts back the effect of the start; text and font stay the user's.
        FStartLook = Snapshot(Label()).filter(QRegularExpression("^Effect\\."));
    }

    // Qt Test calls this after each test function and after each data row, so a count of one
    // message always refers to the current row.
    void cleanup() { FMessages.clear(); }

    void SaveNewOpenReturnsToTheSavedDesign() {
        MakeDesign();
        // Taken before saving and compared after New and Open, so the comparison covers the whole
        // trip through the file and not just what the save left in memory.
        const QStringList Saved = Snapshot(Label());
        const QString Path = FFolder.filePath("love design.sym");
        Docs().ChooseSaveFile = [] { return QString(); }; // a cancelled dialog saves nothing
        Trigger("dxBarSaveSymFile");
        QVERIFY(!QFile::exists(Path));
        SavePath(Path);
        QVERIFY(QFile::exists(Path));
        // windowTitle() returns the text with Qt's "[*]" placeholder still in it; the mark for
        // unsaved changes replaces it only on screen. The state itself is read from
        // isWindowModified().
        QCOMPARE(FWindow->windowTitle(), QString("love design.sym[*] \u2014 Glyphora"));
        QCOMPARE(QString::fromStdString(Docs().DocumentTitle()), QString("love design"));
        QVERIFY(!FWindow->isWindowModified());

        Trigger("dxBarNew");
        QCOMPARE(ToQString(Label().Caption()), QString());
        QCOMPARE(Snapshot(Label()).filter(QRegularExpression("^Effect\\.")), FStartLook);
        QCOMPARE(FWindow->windowTitle(), QString("Untitled[*] \u2014 Glyphora")); // a new document
        QVERIFY(!FWindow->isWindowModified());

        OpenPath(Path);
        // All properties are compared here, text and font included, while the check after New is
        // limited to the "Effect." lines.
        QCOMPARE(Snapshot(Label()), Saved);
        QCOMPARE(FWindow->windowTitle(), QString("love design.sym[*] \u2014 Glyphora"));
        QVERIFY(!FWindow->isWindowModified());
        QCOMPARE(FMessages, QStringList());

        // The headless renderer shows the saved design with the same pixels as the window's Save As Png.
        const QString FromWindow = FFolder.filePath("window.png"), FromCli = FFolder.filePath("cli.png");
        SaveAsPng(Label(), FromWindow.toStdString());
        QProcess Cli;
        // The program runs as a process of its own and knows the design only from the file, so
        // equal pixels show that the document holds all that the drawing needs.
        Cli.start(GLYPHORA_EXE, {"render", "--doc", Path, "-o", FromCli});
        QVERIFY(Cli.waitForFinished(60000));
        QCOMPARE(Cli.exitCode(), 0);
        const QImage A(FromWindow), B(FromCli);
        // Only the window's picture needs a null check: a missing second picture has size 0 x 0
        // and fails the size comparison that follows.
        QVERIFY(!A.isNull());
        QCOMPARE(B.size(), A.size());
        // Both pictures are brought to one format first, because QImage's comparison also takes
        // the format into account and the two files may load differently.
        QVERIFY(B.convertToFormat(QImage::Format_ARGB32) == A.convertToFormat(QImage::Format_ARGB32));
    }

    void BadDocumentsLeaveTheDesignUntouched_data() {
        // Kind selects how the bad file is made and becomes part of its name. Reason is a phrase
        // that has to appear, in any case of letters, both in the window's message and in the
        // error output of the command line.
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Reason");
        QTest::newRow("a picture") << "png" << "not a symbol document";
        QTest::newRow("someone else's JSON") << "foreign" << "not a symbol document";
        QTest::newRow("cut short") << "truncated" << "not a symbol document";
        QTest::newRow("edited by hand") << "edited" << "damaged";
        QTest::newRow("from a newer version") << "newer" << "unsupported document version";
        // No branch of the test writes a file for this kind, so the path simply does not exist.
        QTest::newRow("missing") << "missing" << "No such file";
    }
    void BadDocumentsLeaveTheDesignUntouched() {
        QFETCH(QString, Kind);
        QFETCH(QString, Reason);
        // The good document holds 福 while the design shown later holds 龙. If a bad file were
        // loaded even in part, the snapshot would change.
        FWindow->ChangeMainText(u"福");
        const QString Good = FFolder.filePath("good.sym");
        Docs().SaveSymFile(Good);
        const QByteArray Doc = ReadAll(Good);
        const QString Bad = FFolder.filePath("bad-" + Kind + ".sym");
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end: 8 bytes of PNG signature, 4 bytes of chunk length and the 4 letters IHDR make 16.
        if (Kind == "png") WriteAll(Bad, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        if (Kind == "foreign") WriteAll(Bad, R"({"name": "not ours", "version": 1})");
        if (Kind == "truncated") WriteAll(Bad, Doc.left(Doc.size() / 2));
        if (Kind == "edited") WriteAll(Bad, QByteArray(Doc).replace("\"Effect.FontEffect.Alpha\": 100",
                                                                     "\"Effect.FontEffect.Alpha\": 40"));
        // The version is raised and the document is then sealed again with symdigest, so that the
        // version is what gets refused. Without the new seal the file would be a case like the
        // hand-edited one, where "damaged" is expected.
        if (Kind == "newer")
            FWindow->Host()->ExecStatements("import json, symdigest\n"
                                            "d = json.load(open(r'''" + Good.toStdString() + "''', encoding='utf-8'))\n"
                                            "d['version'] = 4\n"
                                            "open(r'''" + Bad.toStdString() + "''', 'w', encoding='utf-8')"
                                            ".write(json.dumps(symdigest.seal(d)))\n");
        // replace() does nothing when it does not find its text. This check catches a change in
        // how the number is written, which would otherwise leave a good document under the bad
        // name.
        if (Kind == "edited") QVERIFY(ReadAll(Bad) != Doc);
        FWindow->ChangeMainText(u"龙");
        // A title that no document command would set, so that any update of the title during the
        // failed open is noticed.
        FWindow->setWindowTitle("current");
        const QStringList Before = Snapshot(Label());
        OpenPath(Bad);
        QCOMPARE(Snapshot(Label()), Before);
        QCOMPARE(FWindow->windowTitle(), QString("current"));
        QCOMPARE(FMessages.size(), 1);
        QVERIFY2(FMessages[0].contains(Reason, Qt::CaseInsensitive) && FMessages[0].contains("bad-" + Kind),
                 qPrintable(FMessages[0]));

        QProcess Cli;
        Cli.start(GLYPHORA_EXE, {"render", "--doc", Bad, "-o", FFolder.filePath("bad.png")});
        QVERIFY(Cli.waitForFinished(60000));
        QCOMPARE(Cli.exitCode(), 1);
        const QString Err = QString::fromUtf8(Cli.readAllStandardError());
        // Exactly one line break means the error is a single line, without a script traceback
        // around it.
        QCOMPARE(Err.count('\n'), 1);
        QVERIFY2(Err.contains(Reason, Qt::CaseInsensitive), qPrintable(Err));
        // The output name is the same for all rows, so a picture written by one row would also
        // fail the rows after it.
        QVERIFY(!QFile::exists(FFolder.filePath("bad.png")));
    }

    // Documents named from outside (glyphora FILE.sym, a second start): each opens as File > Open
    // would; one that cannot be opened is named in one message and leaves the design as it was.
    void DocumentsNamedFromOutsideOpen_data() {
        // An "@" in a name stands for the row's temporary folder, whose path is known only when
        // the row runs. Names without it stay relative.
        QTest::addColumn<QStringList>("Names");
        QTest::addColumn<int>("Opened");
        QTest::addColumn<QString>("Title"); // "" the title stays
        QTest::addColumn<QStringList>("Named"); // one message naming each
        QTest::newRow("a document") << QStringList{"@/one.sym"} << 1 << "one.sym" << QStringList();
        QTest::newRow("a name relative to the starting folder")
            << QStringList{"one.sym"} << 1 << "one.sym" << QStringList();
        QTest::newRow("missing") << QStringList{"@/gone.sym"} << 0 << "" << QStringList{"gone.sym"};
        QTest::newRow("not a document") << QStringList{"@/notes.txt"} << 0 << "" << QStringList{"notes.txt"};
        QTest::newRow("a folder") << QStringList{"@/folder.sym"} << 0 << "" << QStringList{"folder.sym"};
        // The missing name comes first, so this row also shows that one failure does not stop the
        // names after it.
        QTest::newRow("missing, then a document")
            << QStringList{"@/gone.sym", "@/one.sym"} << 1 << "one.sym" << QStringList{"gone.sym"};
        QTest::newRow("two documents: the last shows")
            << QStringList{"@/one.sym", "@/two.sym"} << 2 << "two.sym" << QStringList();
    }
    void DocumentsNamedFromOutsideOpen() {
        QFETCH(QStringList, Names);
        QFETCH(int, Opened);
        QFETCH(QString, Title);
        QFETCH(QStringList, Named);
        // A fresh folder for each row, so that the same file names can be used again without
        // meeting the files of an earlier row.
        QTemporaryDir Folder;
        FWindow->ChangeMainText(u"一");
        Docs().SaveSymFile(Folder.filePath("one.sym"));
        FWindow->ChangeMainText(u"二");
        Docs().SaveSymFile(Folder.filePath("two.sym"));
        WriteAll(Folder.filePath("notes.txt"), "shopping: rice, tea\n");
        // A folder that carries the document extension, so the name alone gives no ground for
        // refusing it.
        QVERIFY(QDir(Folder.path()).mkdir("folder.sym"));
        FWindow->ChangeMainText(u"龙");
        FWindow->setWindowTitle("current");
        const QStringList Before = Snapshot(Label());
        // QFETCH made a local copy of the list, so changing the names here leaves the table as it
        // is.
        for (QString& Name : Names)
            Name.replace("@", Folder.path());
        // The second argument is the starting folder against which "one.sym" is resolved. The
        // result counts the documents that opened, not the names given: a missing file followed by
        // a good one gives 1.
        QCOMPARE(Docs().OpenFromOutside(Names, Folder.path()), Opened);
        if (Title.isEmpty()) {
            QCOMPARE(Snapshot(Label()), Before);
            QCOMPARE(FWindow->windowTitle(), QString("current"));
        } else {
            QCOMPARE(FWindow->windowTitle(), Title + "[*] \u2014 Glyphora");
            QCOMPARE(ToQString(Label().Caption()), QString(Title == "one.sym" ? "一" : "二"));
        }
        // The messages are expected in the order of the names, one for each that failed, so they
        // can be compared by position.
        QCOMPARE(FMessages.size(), Named.size());
        for (int I = 0; I < Named.size(); ++I)
            QVERIFY2(FMessages[I].contains(Named[I]), qPrintable(FMessages[I]));
    }

    void DocumentFromOutsideBringsTheWindowToTheFront() {
        FWindow->showMinimized();
        // The window system carries out minimising and activation later than the call, so both are
        // polled with QTRY_VERIFY instead of being checked once.
        QTRY_VERIFY(FWindow->isMinimized());
        const QString Path = FFolder.filePath("front.sym");
        FWindow->ChangeMainText(u"前");
        Docs().SaveSymFile(Path);
        QCOMPARE(Docs().OpenFromOutside({Path}), 1);
        QVERIFY(!FWindow->isMinimized());
        QVERIFY(FWindow->isVisible());
        QTRY_VERIFY(FWindow->isActiveWindow());
        // Later tests need the window in its normal state, whatever state the opening restored.
        FWindow->showNormal();
    }

    void FailedSaveKeepsTheOldFileWhole() {
        const QString Path = FFolder.filePath("keep.sym");
        FWindow->ChangeMainText(u"福");
        Docs().SaveSymFile(Path);
        const QByteArray Old = ReadAll(Path);
        FWindow->setWindowTitle("current");
        FWindow->ChangeMainText(u"寿");
        // The disk fills up while the new document is being written.
        FWindow->Host()->ExecStatements("import os\n_fsync = os.fsync\n"
                                        "def _full(fd):\n    raise OSError(28, 'No space left on device')\n"
                                        "os.fsync = _full\n");
        SavePath(Path);
        // The interpreter outlives this test, so the real fsync has to come back. The save has
        // already ended here because SavePath returns only after the command is done.
        FWindow->Host()->ExecStatements("os.fsync = _fsync\n");
        QCOMPARE(ReadAll(Path), Old);
        // Looks for temporary files left by the failed save. Their names begin with a dot, so they
        // are listed only with QDir::Hidden.
        QCOMPARE(QDir(FFolder.path()).entryList({".sym-*"}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(FWindow->windowTitle(), QString("current"));
        QCOMPARE(FMessages.size(), 1);
        QVERIFY2(FMessages[0].contains("No space left on device"), qPrintable(FMessages[0]));
        QVERIFY(FWindow->Memo1->toPlainText().contains("Traceback"));
    }

    void ScriptErrorWhileOpeningIsShownWithItsTraceback() {
        const QString Path = FFolder.filePath("fine.sym");
        Docs().SaveSymFile(Path);
        FWindow->setWindowTitle("current");
        // An earlier failure may have left its own "Traceback" in the memo, which would satisfy
        // the last check without this error being logged.
        FWindow->Memo1->clear();
        // The file itself is good, so the only possible error is the division by zero raised by
        // the replaced loader. The original is kept in _load and put back after the attempt.
        FWindow->Host()->ExecStatements("import symdoc\n_load = symdoc.load\nsymdoc.load = lambda p, l: 1 / 0\n");
        OpenPath(Path);
        FWindow->Host()->ExecStatements("symdoc.load = _load\n");
        QCOMPARE(FWindow->windowTitle(), QString("current"));
        QCOMPARE(FMessages.size(), 1);
        QVERIFY2(FMessages[0].contains("ZeroDivisionError"), qPrintable(FMessages[0]));
        QVERIFY(FWindow->Memo1->toPlainText().contains("Traceback"));
    }

    void InsertTextNeedsATextAndKeepsIt() {
        FWindow->ChangeMainText(u"龙");
        bool SawEmpty = false;
        // Armed before the trigger below, which does not return until the dialog has closed. The
        // checks on the dialog therefore run in the middle of that call.
        WhenShown<TfrmTextInsert>([&SawEmpty](TfrmTextInsert& Form) {
            QCOMPARE(Form.windowTitle(), QString("Text Insert"));
            Form.TntEdit1->clear();
            QTest::mouseClick(Form.Button1, Qt::LeftButton);
            QTest::keyClick(Form.TntEdit1, Qt::Key_Return);
            SawEmpty = Form.isVisible(); // "OK" and Enter do nothing without a text
            Form.TntEdit1->insert("中国");
            QTest::keyClick(Form.TntEdit1, Qt::Key_Return);
        });
        Trigger("dxBarLargeButton2");
        // The flag starts as false, so this also fails when the dialog never came up and the
        // function was not run.
        QVERIFY(SawEmpty);
        QCOMPARE(ToQString(Label().Caption()), QString("中国"));
        QCOMPARE(FWindow->lvInfo->item(0, 0)->text(), QString("zhōngguó")); // one word, read as one
        QCOMPARE(FWindow->lvInfo->item(0, 1)->text(), QString());

        QString Kept;
        // The second visit ends with the other button. It shows that the dialog offers the last
        // accepted text again and that leaving this way keeps "changed" out of the label.
        WhenShown<TfrmTextInsert>([&Kept](TfrmTextInsert& Form) {
            Kept = Form.TntEdit1->text();
            Form.TntEdit1->setText("changed");
            QTest::mouseClick(Form.Button2, Qt::LeftButton);
        });
        Trigger("dxBarLargeButton2");
        QCOMPARE(Kept, QString("中国"));
        QCOMPARE(ToQString(Label().Caption()), QString("中国"));
    }

    void HelpShowsTheManualWithItsPictures() {
        Trigger("dxBarButton1");
        THelpWindow* Help = Docs().HelpWindow();
        QVERIFY(Help && Help->isVisible());
        QTextBrowser* Browser = Help->Browser();
        QVERIFY2(Browser->documentTitle().contains("Glyphora"), qPrintable(Browser->documentTitle()));
        const QString Html = Browser->toHtml();
        const QRegularExpression Img("<img[^>]*src=\"([^\"]+)\"");
        int Pictures = 0;
        for (auto It = Img.globalMatch(Html); It.hasNext();) {
            const QUrl Source(It.next().captured(1));
            // The picture is requested from the browser's own document, so a source that the
            // browser cannot resolve fails here even if the file exists somewhere.
            const QVariant Picture = Browser->document()->resource(QTextDocument::ImageResource, Source);
            QVERIFY2(Picture.isValid() && !Picture.value<QImage>().isNull(), qPrintable(Source.toString()));
            ++Pictures;
        }
        // Without a lower limit the test would pass when the pattern matched nothing and the loop
        // never ran.
        QVERIFY(Pictures >= 3);
        Help->close();
    }

    void AboutShowsTheProgramAndTheSite() {
        int SiteOpened = 0;
        QString LinkText;
        bool HasPicture = false;
        WhenShown<TfrmSplash>([&](TfrmSplash& About) {
            HasPicture = About.Image1->pixmap().height() > 250 && About.Image1->pixmap().width() > 300;
            LinkText = About.Label6->text();
            // Replaces the opening of the web site with a counter, so that the click can be
            // checked without starting a browser.
            About.OnOpenWebSite = [&SiteOpened] { ++SiteOpened; };
            QTest::mouseClick(About.Label6, Qt::LeftButton);
            QTest::keyClick(&About, Qt::Key_Escape); // ends the fade and closes at once
        });
        Trigger("dxbAbout");
        QVERIFY(HasPicture);
        QVERIFY2(LinkText.startsWith("Click here to visit Website:") && LinkText.contains(FData->WebSiteAddress()),
                 qPrintable(LinkText));
        QCOMPARE(SiteOpened, 1);
    }

    void TranslatingLoveShowsItsSymbolAndPinyin() {
        TTranslatePanel* Panel = FWindow->TranslatePanel();
        Panel->edWord->setText("love");
        QTest::keyClick(Panel->edWord, Qt::Key_Return);
        QVERIFY(Panel->lbWordInfos->count() > 3);
        QCOMPARE(Panel->lbWordInfos->item(0)->text(), QString("爱"));
        QCOMPARE(Panel->laDictResult->text(), QString("found %1").arg(Panel->lbWordInfos->count()));
        Panel->lbWordInfos->setCurrentRow(0);
        // Selecting a row does not emit itemClicked, which belongs to a mouse click, so the signal
        // is sent by hand to run what a click runs.
        emit Panel->lbWordInfos->itemClicked(Panel->lbWordInfos->item(0));
        QCOMPARE(ToQString(Label().Caption()), QString("爱"));
        QCOMPARE(FWindow->lvInfo->item(0, 0)->text(), QString("ài"));
    }

    void VendorTreeShowsTheScriptsSymbols() {
        TVendorTreeModel* Model = FWindow->VendorModel();
        const std::int64_t Count = FWindow->Host()->EvalObject("__import__('vtsymbols').g_SymbolTree.nodes").Length();
        QCOMPARE(Model->RootCount(), int(Count));
        const QModelIndex First = Model->index(0, 0);
        // The children of a root are loaded on request. They have to be fetched before an index
        // below the root is asked for, or there is no child to select.
        QVERIFY(Model->canFetchMore(First));
        Model->fetchMore(First);
        const QString Before = ToQString(Label().Caption());
        FWindow->vtSC->setCurrentIndex(Model->index(0, 0, First));
        QCOMPARE(ToQString(Label().Caption()), Before); // the focus alone changes nothing
        emit FWindow->vtSC->activated(Model->index(0, 0, First)); // Enter or a double-click
        // The expected character is asked from the scripts and not written here, so the test keeps
        // working when the symbol data changes.
        const QString Expected =
            QString::fromStdString(FWindow->Host()->EvalText("__import__('vtsymbols').get_child_node("
                                                             "__import__('vtsymbols').get_parent_node(0), 0).chinese"));
        QCOMPARE(ToQString(Label().Caption()), Expected);
    }

    // The window goes first, while the data module it was built with still exists.
    void cleanupTestCase() { FWindow.reset(); }
};

QTEST_MAIN(TestDocumentCommands)
#include "TestDocumentCommands.moc"
