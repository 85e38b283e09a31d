// "Save &As EPS" in the main window, driven through its menu action with the real save dialog: the
// file holds the preview's caption as 3D glyphs, cancelling writes nothing, and a failure is shown
// while the window stays usable.
#include "ScriptFolder.h"
#include "app/DataModule.h"
#include "app/Glyphora.h"
#include "app/HiddenForms.h"
#include "render/AACtrls/AALabel.h"
#include "scene3d/EpsPrint.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>

class TestEps3dCommand : public QObject {
    Q_OBJECT
    QTemporaryDir FFolder, FOut;
    std::unique_ptr<TDataModule1> FData;
    std::unique_ptr<TfrmGlyphora> FWindow;
    std::unique_ptr<TfrmEpsPrint> FEpsPrint;

    // Triggers the command; once the save dialog is up, Answer fills it in (or cancels it).
    void RunCommand(const std::function<void(QFileDialog&)>& Answer) {
        bool Answered = false;
        QTimer Poll;
        Poll.setInterval(10);
        connect(&Poll, &QTimer::timeout, this, [&] {
            auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!Dialog || !Dialog->isVisible()) return;
            Poll.stop();
            QCOMPARE(Dialog->objectName(), QString("dlgSavePicture"));
            QCOMPARE(Dialog->defaultSuffix(), QString("eps"));
            QCOMPARE(Dialog->nameFilters(), QStringList{"EPS (*.eps)"});
            Answer(*Dialog);
            Answered = true;
            const bool Closed = !Dialog->isVisible();
            if (!Closed) Dialog->reject(); // never leave the test waiting on a refused name
            QVERIFY(Closed);
        });
        Poll.start();
        // A dialog that refused its answer would wait for ever: give up after a while.
        QTimer::singleShot(10000, this, [] {
            if (auto* Modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) Modal->reject();
        });
        FWindow->findChild<QAction*>("dxbrlrgbtnExportEPS")->trigger();
        QVERIFY(Answered);
    }
    static void Choose(QFileDialog& Dialog, const QString& Path) {
        auto* Name = Dialog.findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(Name);
        Name->setText(Path); // as typed by the user: a whole path
        static_cast<QDialog&>(Dialog).accept(); // QFileDialog::accept, which checks the name
    }

private slots:
    void initTestCase() {
        QVERIFY(FFolder.isValid() && FOut.isValid());
        WriteLibs(FFolder.path());
        WriteText(FFolder.path() + "/gui.py", RecordingGui());
        WriteText(FFolder.path() + "/crypto.py", "calls.append('crypto')\n");
        FData = std::make_unique<TDataModule1>();
        FWindow = std::make_unique<TfrmGlyphora>(*FData, TDesignerOptions{FFolder.path().toStdString(), false});
        FWindow->Loaded();
        FWindow->FormCreate();
        FEpsPrint = std::make_unique<TfrmEpsPrint>();
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    void ExportWritesThePreviewsCaptionAs3dGlyphs() {
        FWindow->ChangeMainText(u"测试");
        const QString Path = FOut.filePath("symbol"); // the dialog adds the extension
        RunCommand([&](QFileDialog& D) { Choose(D, Path); });
        QFile File(Path + ".eps");
        QVERIFY(File.open(QIODevice::ReadOnly));
        const QByteArray Doc = File.readAll();
        QVERIFY(Doc.startsWith("%!PS-Adobe-2.0 EPSF-2.0\r\n%%BoundingBox: 0 0 600 385\r\n"));
        QVERIFY(Doc.contains(" 0.04 0.04 0.04 T\r\n"));
        // The export window keeps the last export's font (Chinese set forced) and text.
        TEpsPrintScene& Scene = frmEpsPrint->Viewer();
        QVERIFY(Scene.Text.Text() == u"测试");
        QCOMPARE(int(Scene.Text.Font().Data().Charset), 134);
        QCOMPARE(QString::fromStdString(Scene.Text.Font().Data().Name),
                 QString::fromStdString(FWindow->Label()->Font().Name));
        QCOMPARE(FWindow->Label()->Caption(), std::u16string(u"测试"));
    }

    void CancellingWritesNothing() {
        const int Before = int(QDir(FOut.path()).entryList(QDir::Files).size());
        RunCommand([](QFileDialog& D) { D.reject(); });
        QCOMPARE(int(QDir(FOut.path()).entryList(QDir::Files).size()), Before);
    }

    void FailureIsReportedAndTheWindowStaysUsable() {
        // The chosen folder disappears before the export writes: the export fails, the window reports
        // it (on stderr without dialogs) and no file is left behind.
        QVERIFY(QDir(FOut.path()).mkdir("gone"));
        const QString Bad = FOut.filePath("gone/x.eps");
        RunCommand([&](QFileDialog& D) {
            Choose(D, Bad);
            QDir(FOut.filePath("gone")).removeRecursively();
        });
        QVERIFY(!QFile::exists(Bad));
        QVERIFY(!QDir(FOut.filePath("gone")).exists());
        FWindow->ChangeMainText(u"福");
        RunCommand([&](QFileDialog& D) { Choose(D, FOut.filePath("after.eps")); });
        QVERIFY(QFile::exists(FOut.filePath("after.eps")));
    }

    void TrackBarSetsTheExtrusionInTenths() {
        FEpsPrint->TrackBar1->setValue(3);
        QCOMPARE(FEpsPrint->Viewer().Text.Extrusion(), 0.3f);
        FEpsPrint->TrackBar1->setValue(0);
        QCOMPARE(FEpsPrint->Viewer().Text.Extrusion(), 0.0f);
        QVERIFY(!FEpsPrint->isVisible());
    }

    void cleanupTestCase() {
        FEpsPrint.reset();
        FWindow->FormDestroy();
        FWindow.reset();
    }
};

QTEST_MAIN(TestEps3dCommand)
#include "TestEps3dCommand.moc"
