// The main window's export commands with a real interpreter: Save BMP / Save As Png / Save As
// EPS(outline) through the shared save dialog, Print through the report preview (printed to PDF and
// read back with Ghostscript), the clipboard content and the rules of its keys.
#include "ScriptFolder.h"
#include "app/DataModule.h"
#include "app/ExportCommands.h"
#include "app/Glyphora.h"
#include "app/HiddenForms.h"
#include "export/PrintReport.h"
#include "render/AACtrls/AALabel.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {
// The gui module for the window's interpreter, with most functions empty. Temporary names are
// numbered by the length of the list, so the first BMP is print0.bmp, and they go to a tmp folder
// under the directory that is current when the module runs.
const char* ExportGui() {
    return R"PY(import spam, os
calls = ['gui']
temp_files = []
temp_folder = os.path.join(os.getcwd(), 'tmp')
class FontManagerStub:
    def _UninstallFonts(self): pass
    def GetCount(self): return 0
FontManager = FontManagerStub()
def GuiInit(): pass
def GuiFini(): pass
def GetFontName(index): return 'DejaVu Sans'
def SaveCurrentEffectAsDefaultEffect(): pass
def SyncSettingsPanelToToolBar(): pass
def RefreshControl(): pass
def GetFontIndex(): return 0
def UpdateControl(): pass
def GetTempFiles(): return temp_files
def GetTempFileName(suffix):
    if not os.path.isdir(temp_folder): os.makedirs(temp_folder)
    name = os.path.join(temp_folder, 'print%d%s' % (len(temp_files), suffix))
    temp_files.append(name)
    calls.append('GetTempFileName(%s)' % suffix)
    return name
)PY";
}

// Answers the next modal save dialog: checks its extension and filter, then chooses Name or cancels.
void AnswerSaveDialog(TfrmGlyphora& Window, QString Ext, QString Filter, QString Name, QString* Seen = nullptr) {
    // A timer of zero fires as soon as an event loop runs, which here is the loop of the modal
    // dialog. The function must therefore be called before the command is triggered.
    QTimer::singleShot(0, &Window, [&Window, Ext, Filter, Name, Seen] {
        auto* Dialog = Window.findChild<TSavePictureDialog*>("dlgSavePicture");
        QVERIFY(Dialog && Dialog->isVisible());
        // Stored before the comparisons, so the caller gets what the dialog showed even when one
        // of them fails.
        if (Seen) *Seen = Dialog->defaultSuffix() + "|" + Dialog->nameFilters().join(";");
        QCOMPARE(Dialog->defaultSuffix(), Ext);
        QCOMPARE(Dialog->nameFilters(), QStringList{Filter});
        if (Name.isEmpty()) {
            Dialog->reject();
        } else {
            Dialog->selectFile(Name);
            // QFileDialog keeps accept() protected. Calling it by name still reaches the dialog's
            // own version, which checks the name and adds the default extension.
            QMetaObject::invokeMethod(Dialog, "accept");
        }
    });
}

// The same, with the name typed into the dialog's name field as a user types it (a field that still
// has the focus from the last time keeps its text against selectFile).
void TypeIntoSaveDialog(TfrmGlyphora& Window, QString Ext, QString Filter, QString Name, int Dpi = 0) {
    QTimer::singleShot(0, &Window, [&Window, Ext, Filter, Name, Dpi] {
        auto* Dialog = Window.findChild<TSavePictureDialog*>("dlgSavePicture");
        QVERIFY(Dialog && Dialog->isVisible());
        QCOMPARE(Dialog->defaultSuffix(), Ext);
        QCOMPARE(Dialog->nameFilters(), QStringList{Filter});
        // This is the object name of the input field in Qt's own file dialog; a native dialog of
        // the platform would have no such child.
        auto* Field = Dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(Field);
        // Zero leaves the resolution alone. The dialog is shared between commands, so the value
        // set by an earlier export would then still apply.
        if (Dpi) {
            auto* Resolution = Dialog->findChild<QSpinBox*>("dlgSavePictureResolution");
            QVERIFY(Resolution && Resolution->isVisible());
            Resolution->setValue(Dpi);
        }
        Field->setText(Name);
        QMetaObject::invokeMethod(Dialog, "accept");
    });
}

// Builds the picture that the exports are compared with straight from the label's bitmap, without
// going through any of the export code.
QImage ImageOfLabel(const TAALabel& Label) {
    const TBitmap24& B = Label.GetBitmap();
    QImage Image(B.Width(), B.Height(), QImage::Format_RGB32);
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) {
            // A pixel takes three bytes in the order blue, green, red: pixel 5 starts at byte 15
            // and its red is byte 17. Hence the reversed order in qRgb.
            const std::uint8_t* P = B.ScanLine(y) + 3 * x;
            Image.setPixel(x, y, qRgb(P[2], P[1], P[0]));
        }
    return Image;
}

// Ink box of an image: pixels darker than Limit (the PDF's picture may be stored with lossy
// compression, which leaves faint noise around the ink).
QRect InkBox(const QImage& Image, int Limit) {
    // The box starts empty and grows by one pixel at a time, so a picture without ink returns an
    // invalid rectangle. A limit of 255 counts everything that is not pure white, 128 only the
    // darker half of the greys.
    QRect Box;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (qGray(Image.pixel(x, y)) < Limit) Box |= QRect(x, y, 1, 1);
    return Box;
}
} // namespace

// The tests share one window showing one character, one save dialog and the system clipboard. What
// one test leaves in the dialog or on the clipboard is still there for the next, so each arms the
// dialog or clears the clipboard before it runs a command.
class TestExportCommands : public QObject {
    Q_OBJECT
    QTemporaryDir FFolder;
    std::unique_ptr<TDataModule1> FData;
    std::unique_ptr<TfrmGlyphora> FWindow;
    // The window is handed a plain pointer to this form and does not receive ownership, so the
    // form has to stay alive as long as the window can export.
    std::unique_ptr<TfrmEpsOutline> FOutline;
    QString FOldCwd;

    TExportCommands& Exports() { return FWindow->Exports(); }
    QAction* Command(const char* Name) { return FWindow->findChild<QAction*>(Name); }
    QString Path(const QString& Name) { return FFolder.path() + "/" + Name; }
    // Puts a text on the clipboard so that a picture from an earlier copy cannot be taken for the
    // result of the next one.
    void ClearClipboard() { QGuiApplication::clipboard()->setText("not the picture"); }
    bool ClipboardHoldsPicture() {
        const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
        // The text must be gone as well as the picture present, which shows that the content was
        // replaced since ClearClipboard().
        return Data && Data->hasImage() && !Data->hasText();
    }

private slots:
    void initTestCase() {
        QVERIFY(FFolder.isValid());
        FOldCwd = QDir::currentPath();
        // The current directory is changed before the scripts run, because gui.py takes its
        // temporary folder from it. The old one is kept in FOldCwd.
        QDir::setCurrent(FFolder.path());
        // The scripts have to be in place before the window is built, since it is given this
        // folder as its program folder.
        WriteLibs(FFolder.path());
        WriteText(FFolder.path() + "/gui.py", ExportGui());
        WriteText(FFolder.path() + "/crypto.py", "\n");
        FData = std::make_unique<TDataModule1>();
        FWindow =
            std::make_unique<TfrmGlyphora>(*FData, TDesignerOptions{FFolder.path().toStdString(), false});
        FWindow->Loaded();
        FWindow->FormCreate();
        FOutline = std::make_unique<TfrmEpsOutline>();
        FWindow->Exports().SetOutlineWindow(FOutline.get());
        // One character, so that the outline export converts exactly one glyph and its window
        // title reads "1".
        FWindow->ChangeMainText(u"\u6D4B");
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }
    void cleanupTestCase() {
        // The window goes before the outline form it points to. The current directory is restored
        // last, so that the process is no longer inside the temporary folder when that is removed.
        FWindow.reset();
        FOutline.reset();
        QDir::setCurrent(FOldCwd);
    }

    void SaveCommandsWriteTheirFormatThroughTheSharedDialog() {
        TAALabel& Label = *FWindow->Label();
        // An existing file is replaced without a question.
        WriteText(Path("pic.bmp"), "old");
        // Each answer serves one dialog only, so it is armed again directly before each command.
        AnswerSaveDialog(*FWindow, "bmp", "BMP (*.bmp)", Path("pic.bmp"));
        Command("dxBarSaveToBmp")->trigger();
        QImageReader Bmp(Path("pic.bmp"));
        QCOMPARE(Bmp.format(), QByteArray("bmp"));
        const QImage BmpImage = Bmp.read();
        QCOMPARE(BmpImage.size(), Label.size());
        // The saved picture must equal the label's bitmap pixel for pixel; both are in
        // Format_RGB32, so the format plays no part.
        QCOMPARE(BmpImage.convertToFormat(QImage::Format_RGB32), ImageOfLabel(Label));

        // The vector documents: the design's SVG text at the label's size, and a PDF.
        AnswerSaveDialog(*FWindow, "svg", "SVG (*.svg)", Path("pic.svg"));
        Command("dxExportSvg")->trigger();
        QFile Svg(Path("pic.svg"));
        QVERIFY(Svg.open(QIODevice::ReadOnly));
        const QByteArray SvgText = Svg.readAll();
        QVERIFY(SvgText.startsWith("<?xml"));
        // Compared as text with the label's size in whole units, so a label of 300 by 120 needs
        // exactly width="300" height="120" in this order.
        QVERIFY(SvgText.contains(
            QString("width=\"%1\" height=\"%2\"").arg(Label.width()).arg(Label.height()).toUtf8()));
        AnswerSaveDialog(*FWindow, "pdf", "PDF (*.pdf)", Path("pic.pdf"));
        Command("dxExportPdf")->trigger();
        QFile Pdf(Path("pic.pdf"));
        QVERIFY(Pdf.open(QIODevice::ReadOnly));
        QVERIFY(Pdf.readAll().startsWith("%PDF-"));

        // Without an extension the dialog's default one is added.
        AnswerSaveDialog(*FWindow, "png", "PNG (*.png)", Path("pic"));
        Command("dxExportPng")->trigger();
        QImage Png(Path("pic.png"));
        QVERIFY(!Png.isNull());
        QCOMPARE(Png.size(), Label.size());
        QVERIFY(Png.hasAlphaChannel());
        QCOMPARE(qAlpha(Png.pixel(0, 0)), 0);            // white background
        // The corner is transparent by the check before; this one makes sure that the picture is
        // not blank altogether.
        QVERIFY(InkBox(Png.convertToFormat(QImage::Format_RGB32), 255).isValid());

        AnswerSaveDialog(*FWindow, "eps", "EPS (*.eps)", Path("pic.eps"));
        Command("dxBarLargeButton1")->trigger();
        QFile Eps(Path("pic.eps"));
        QVERIFY(Eps.open(QIODevice::ReadOnly));
        QVERIFY(Eps.readLine().startsWith("%!PS-Adobe-2.0 EPSF-2.0\r\n"));
        QCOMPARE(FOutline->DialogFont().Name, Label.Font().Name); // the label's font went over
        QCOMPARE(FOutline->windowTitle(), QString("1"));          // one glyph converted
        // The outline window does the conversion without being shown to the user.
        QVERIFY(!FOutline->isVisible());
    }

    void NewExportsWriteTheirFilesFromTheMenu() {
        TAALabel& Label = *FWindow->Label();
        // The transparent PNG: the label's size, real partial alpha, the background left out.
        TypeIntoSaveDialog(*FWindow, "png", "PNG (*.png)", Path("alpha"));
        Command("dxExportPngAlpha")->trigger();
        const QImage Alpha(Path("alpha.png"));
        QCOMPARE(Alpha.size(), Label.size());
        // Counts pixels that are neither fully clear nor fully opaque. A picture with its
        // background merely cut out would have hardly any, while smooth edges give many.
        int Partial = 0;
        for (int y = 0; y < Alpha.height(); ++y)
            for (int x = 0; x < Alpha.width(); ++x) Partial += qAlpha(Alpha.pixel(x, y)) > 0 && qAlpha(Alpha.pixel(x, y)) < 255;
        QVERIFY(Partial > 10);
        QCOMPARE(qAlpha(Alpha.pixel(0, 0)), 0);

        // Cutting outlines: SVG by default, the outline EPS by its extension.
        TypeIntoSaveDialog(*FWindow, "svg", "Outlines for cutting (*.svg *.eps)", Path("cut"));
        Command("dxExportCutOutlines")->trigger();
        QFile Svg(Path("cut.svg"));
        QVERIFY(Svg.open(QIODevice::ReadOnly));
        const QByteArray SvgText = Svg.readAll();
        // A path whose data ends in Z is closed, which a cutter needs in order to come back to its
        // starting point; the EPS counterpart is closepath.
        QVERIFY(SvgText.contains("<svg") && SvgText.contains("Z\""));
        TypeIntoSaveDialog(*FWindow, "svg", "Outlines for cutting (*.svg *.eps)", Path("cut.eps"));
        Command("dxExportCutOutlines")->trigger();
        QFile CutEps(Path("cut.eps"));
        QVERIFY(CutEps.open(QIODevice::ReadOnly));
        QVERIFY(CutEps.readAll().contains("closepath"));

        // The 3D model: binary STL by default, OBJ by its extension.
        TypeIntoSaveDialog(*FWindow, "stl", "3D model (*.stl *.obj)", Path("model"));
        Command("dxExport3DModel")->trigger();
        // A binary STL has an 80-byte header, a 4-byte count and 50 bytes for each triangle. More
        // than 5084 bytes therefore means more than 100 triangles.
        QVERIFY(QFileInfo(Path("model.stl")).size() > 84 + 50 * 100);
        TypeIntoSaveDialog(*FWindow, "stl", "3D model (*.stl *.obj)", Path("model.obj"));
        Command("dxExport3DModel")->trigger();
        QFile Obj(Path("model.obj"));
        QVERIFY(Obj.open(QIODevice::ReadOnly));
        // In an OBJ file a line starting with "f" is a face, so the model has surfaces and not
        // just a list of points.
        QVERIFY(Obj.readAll().contains("\nf "));
    }

    void PngAtAResolutionIsDrawnAtThatSize() {
        TAALabel& Label = *FWindow->Label();
        for (const char* Name : {"dxExportPng", "dxExportPngAlpha"}) {
            const QString File = Path(QString(Name) + "-192.png");
            // 192 dots per inch is twice the design's own 96, so the picture should have twice the
            // label's width and height.
            TypeIntoSaveDialog(*FWindow, "png", "PNG (*.png)", File, 192);
            Command(Name)->trigger();
            const QImage Big(File);
            // Four pixels are allowed for rounding at the edges: a label 300 wide may give 596 to
            // 604.
            QVERIFY2(std::abs(Big.width() - 2 * Label.width()) <= 4, qPrintable(QString::number(Big.width())));
            QVERIFY(std::abs(Big.height() - 2 * Label.height()) <= 4);
            // PNG stores the resolution in dots per metre: 192 / 0.0254 = 7559.06, kept as 7559.
            QCOMPARE(Big.dotsPerMeterX(), 7559); // 192 dpi in the pHYs chunk
            // Back to the design's own resolution for the next export.
            auto* Dialog = FWindow->findChild<TSavePictureDialog*>("dlgSavePicture");
            // The spin box keeps its value between exports, and an answer without a resolution
            // would not reset it, so the following tests would get pictures of double size.
            Dialog->findChild<QSpinBox*>("dlgSavePictureResolution")->setValue(96);
        }
        // Other exports do not offer it.
        QTimer::singleShot(0, FWindow.get(), [this] {
            // The box still exists in the shared dialog for a BMP and is only hidden, so its
            // visibility is checked and not whether it is found. The check has to run while the
            // dialog is open.
            auto* Dialog = FWindow->findChild<TSavePictureDialog*>("dlgSavePicture");
            QVERIFY(!Dialog->findChild<QSpinBox*>("dlgSavePictureResolution")->isVisible());
            Dialog->reject();
        });
        Command("dxBarSaveToBmp")->trigger();
    }

    void CancelledDialogWritesNothing_data() {
        // Name is the object name of the action, Ext and Filter what its dialog must offer. A new
        // export command needs a row here to have its cancelling checked.
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Ext");
        QTest::addColumn<QString>("Filter");
        QTest::newRow("bmp") << QString("dxBarSaveToBmp") << QString("bmp") << QString("BMP (*.bmp)");
        QTest::newRow("png") << QString("dxExportPng") << QString("png") << QString("PNG (*.png)");
        QTest::newRow("eps") << QString("dxBarLargeButton1") << QString("eps") << QString("EPS (*.eps)");
        QTest::newRow("svg") << QString("dxExportSvg") << QString("svg") << QString("SVG (*.svg)");
        QTest::newRow("pdf") << QString("dxExportPdf") << QString("pdf") << QString("PDF (*.pdf)");
        QTest::newRow("png transparent") << QString("dxExportPngAlpha") << QString("png") << QString("PNG (*.png)");
        QTest::newRow("cut") << QString("dxExportCutOutlines") << QString("svg")
                             << QString("Outlines for cutting (*.svg *.eps)");
        QTest::newRow("3d") << QString("dxExport3DModel") << QString("stl") << QString("3D model (*.stl *.obj)");
    }
    void CancelledDialogWritesNothing() {
        QFETCH(QString, Name);
        QFETCH(QString, Ext);
        QFETCH(QString, Filter);
        // The names are compared and not just counted, so a file that took the place of another
        // would be noticed too.
        const QStringList Before = QDir(FFolder.path()).entryList(QDir::Files);
        AnswerSaveDialog(*FWindow, Ext, Filter, QString());
        Command(Name.toUtf8().constData())->trigger();
        QCOMPARE(QDir(FFolder.path()).entryList(QDir::Files), Before);
    }

    void UnwritablePathIsReportedAndLeavesNoFile() {
        // The window reports to stderr without dialogs; the command ends and nothing is left behind.
        AnswerSaveDialog(*FWindow, "png", "PNG (*.png)", Path("missing-folder/pic.png"));
        Command("dxExportPng")->trigger();
        QVERIFY(!QFile::exists(Path("missing-folder/pic.png")));
        QVERIFY(FWindow->isVisible());
    }

    void PlacementRuleInReportUnits_data() {
        QTest::addColumn<QSizeF>("Picture");
        QTest::addColumn<QPointF>("Expected");
        // A side as long as the page or longer starts at 0, a shorter one is centred. The width
        // 800 exceeds 794, so left is 0; the height gives (1123 - 300) / 2 = 411.5.
        QTest::newRow("800 x 300: wider than the page") << QSizeF(800, 300) << QPointF(0, 411.5);
        QTest::newRow("small: centred") << QSizeF(100, 51) << QPointF(347, 536);
        QTest::newRow("794 wide: left 0") << QSizeF(794, 10) << QPointF(0, 556.5);
        // One unit below the limit at 794: (794 - 793) / 2 = 0.5. Together with the row before it
        // this fixes the boundary, and the two rows after it do the same for the height.
        QTest::newRow("793 wide: centred") << QSizeF(793, 10) << QPointF(0.5, 556.5);
        QTest::newRow("1123 tall: top 0") << QSizeF(10, 1123) << QPointF(392, 0);
        QTest::newRow("1122 tall: centred") << QSizeF(10, 1122) << QPointF(392, 0.5);
    }
    void PlacementRuleInReportUnits() {
        QFETCH(QSizeF, Picture);
        QFETCH(QPointF, Expected);
        // An A4 page in units of 1/96 inch, rounded up to whole units. The expected points in the
        // table are worked out from these two numbers.
        QCOMPARE(ReportPageSize(), QSizeF(794, 1123));
        QCOMPARE(PlacePicture(ReportPageSize(), Picture), Expected);
    }

    void PrintDrawsThePictureAtThePrintersResolutionCentredAndDeletesTheTempFile() {
        const QString Pdf = Path("report.pdf");
        TPrintReport& Report = Exports().Report();
        bool Shown = false, Maximised = false;
        double Zoom = 0;
        // Called while the preview is open and the command still waits for it, so everything that
        // needs the preview or its printer happens in here.
        Report.OnPreviewShown = [&](QPrintPreviewDialog& Preview) {
            Shown = true;
            Maximised = Preview.windowState().testFlag(Qt::WindowMaximized);
            auto* View = Preview.findChild<QPrintPreviewWidget*>();
            Zoom = View ? View->zoomFactor() : 0;
            // With this variable set, a picture of the preview is kept for looking at; the checks
            // do not depend on it.
            if (const QString Shot = qEnvironmentVariable("GLYPHORA_PREVIEW_SHOT"); !Shot.isEmpty()) {
                Preview.resize(1000, 700);
                QTest::qWait(200);
                Preview.grab().save(Shot);
            }
            // The printer is switched to a PDF file before print(), so no real printer is needed
            // and the result can be read back.
            Report.Printer().setOutputFormat(QPrinter::PdfFormat);
            Report.Printer().setOutputFileName(Pdf);
            if (View) View->print(); // the preview's print command, to PDF
            // Closes the preview so that the trigger below can return. The printing itself is
            // already done.
            Preview.reject();
        };
        Command("dxBarPrint")->trigger();
        // The function refers to local variables of this test, so it must not remain in the
        // report, which lives on after them.
        Report.OnPreviewShown = nullptr;
        QVERIFY(Shown);
        QVERIFY(Maximised);
        QCOMPARE(Zoom, 1.0);
        // The stub adds each name it gives out to temp_files, so the last entry is the file of
        // this print, and it must be gone once the command has ended.
        const QString Temp = QString::fromStdString(FWindow->Host()->EvalText("temp_files[-1]"));
        QVERIFY(Temp.endsWith(".bmp"));
        QVERIFY(!QFile::exists(Temp));

        // Read the page back at 96 dots per inch, one pixel per report unit.
        const QString Png = qEnvironmentVariable("GLYPHORA_KEEP_REPORT", Path("report.png"));
        QProcess Gs;
        // Ghostscript draws the page at 96 dots per inch, so positions in the picture can be
        // compared directly with report units.
        Gs.start("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r96",
                        "-sOutputFile=" + Png, Pdf});
        QVERIFY(Gs.waitForFinished(60000));
        QCOMPARE(Gs.exitCode(), 0);
        const QImage Page(Png);
        // A4 at 96 per inch: 793.7 x 1122.5 dots.
        QVERIFY(std::abs(Page.width() - 794) <= 1 && std::abs(Page.height() - 1123) <= 1);
        const QSize Picture = FWindow->Label()->size();
        // Centred on the printable area (190 x 277 mm inside the 10 mm margins), not by the page rule.
        const double Margin = 10 * ReportUnits::PerMm;
        // The offset inside the margins. The area is about 718.1 units wide, so a picture 300 wide
        // gets (718.1 - 300) / 2 = 209.05, and the margin of about 37.8 is added when the expected
        // box is moved.
        const QPointF At((190 * ReportUnits::PerMm - Picture.width()) / 2, (277 * ReportUnits::PerMm - Picture.height()) / 2);
        const QRect Ink = InkBox(Page, 128);
        // The label's own ink box, moved to where the picture should lie. Comparing ink and not
        // the picture's frame is needed because the white border cannot be seen on a white page.
        const QRect Ideal = InkBox(ImageOfLabel(*FWindow->Label()), 128)
                                .translated(qRound(Margin + At.x()), qRound(Margin + At.y()));
        QVERIFY2(std::abs(Ink.left() - Ideal.left()) <= 2 && std::abs(Ink.top() - Ideal.top()) <= 2 &&
                     std::abs(Ink.right() - Ideal.right()) <= 2 && std::abs(Ink.bottom() - Ideal.bottom()) <= 2,
                 qPrintable(QString("ink at %1,%2 %3x%4, expected %5,%6 %7x%8 (picture %9x%10)")
                                .arg(Ink.x()).arg(Ink.y()).arg(Ink.width()).arg(Ink.height())
                                .arg(Ideal.x()).arg(Ideal.y()).arg(Ideal.width()).arg(Ideal.height())
                                .arg(Picture.width()).arg(Picture.height())));

        // The PDF holds the picture the engine drew at the printer's resolution, losslessly: poppler
        // lists one image of the label's size times resolution / 96, not JPEG-encoded.
        QProcess Images;
        Images.start("pdfimages", {"-list", Pdf});
        QVERIFY(Images.waitForFinished(60000));
        QCOMPARE(Images.exitCode(), 0);
        const QStringList Rows = QString::fromUtf8(Images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // A transparency mask would be listed as an image of its own, so three rows also mean that
        // the picture was stored without one.
        QCOMPARE(Rows.size(), 3); // two header lines and the one image
        const QStringList Fields = Rows[2].simplified().split(' ');
        // At 300 dots per inch the scale is 3.125. The limit of 3 asks for at least 288, well
        // above the resolution of the screen picture.
        const double Scale = Report.Printer().resolution() / 96.0;
        QVERIFY(Scale >= 3);
        // Columns count from 0: 3 is the width, 4 the height and 8 the encoding. A label 200 wide
        // at scale 3.125 should give 625, and 2 + 2 % of that, or 14.5, is allowed either way.
        QVERIFY2(std::abs(Fields[3].toInt() - Picture.width() * Scale) <= 2 + 0.02 * Picture.width() * Scale,
                 qPrintable(Rows[2]));
        QVERIFY2(std::abs(Fields[4].toInt() - Picture.height() * Scale) <= 2 + 0.02 * Picture.height() * Scale,
                 qPrintable(Rows[2]));
        QCOMPARE(Fields[8], QString("image")); // the encoding: Flate, not "jpeg"
    }

    void CopyPutsThePictureAsImageAndPng() {
        ClearClipboard();
        Command("dxBCopyClipBoard")->trigger();
        const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(Data && Data->hasImage());
        const QImage Expected = ImageOfLabel(*FWindow->Label());
        // The clipboard may hand the picture over in another format, so it is converted before
        // being compared with the label's bitmap.
        QCOMPARE(qvariant_cast<QImage>(Data->imageData()).convertToFormat(QImage::Format_RGB32), Expected);
        QVERIFY(Data->hasFormat("image/png"));
        QImage FromPng;
        // Programs that ask for the PNG data must get the same picture as those that take the
        // image, so the bytes are decoded and compared as well.
        QVERIFY(FromPng.loadFromData(Data->data("image/png"), "PNG"));
        QCOMPARE(FromPng.convertToFormat(QImage::Format_RGB32), Expected);

        ClearClipboard();
        FWindow->btntestbtn->click();
        QVERIFY(ClipboardHoldsPicture());
    }

    void CtrlCInATextFieldCopiesThePictureWhileTheWindowIsActive() {
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QVERIFY(Exports().JvApplicationHotKey1->Active());
        QLineEdit* Field = FWindow->dxbSize->findChild<QLineEdit*>();
        Field->setFocus();
        // With text selected the field has something of its own to copy, so a picture on the
        // clipboard shows that the hot key came before the field.
        Field->selectAll();
        ClearClipboard();
        QTest::keyClick(Field, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(ClipboardHoldsPicture());
        // With Shift it is not the hot key.
        ClearClipboard();
        QTest::keyClick(Field, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!ClipboardHoldsPicture());

        // Another window active: the hot key is off and the field copies its own text.
        QWidget Other;
        QLineEdit OtherField("other text", &Other);
        Other.show();
        Other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Other));
        // The hot key follows the activation of the window; left on, it would take Ctrl+C away
        // from other windows.
        QVERIFY(!Exports().JvApplicationHotKey1->Active());
        OtherField.setFocus();
        OtherField.selectAll();
        ClearClipboard();
        QTest::keyClick(&OtherField, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("other text"));

        // A hot-key message that arrives while the window is not active switches it off, no copy.
        const int Before = Exports().JvApplicationHotKey1->HotKeyId();
        // Switched on by hand while the other window is active, a state that activation alone does
        // not produce, to imitate a key message that arrives late.
        Exports().JvApplicationHotKey1->SetActive(true);
        QVERIFY(Exports().JvApplicationHotKey1->HotKeyId() > Before); // a new identifier each time
        ClearClipboard();
        Exports().JvApplicationHotKey1HotKey();
        QVERIFY(!Exports().JvApplicationHotKey1->Active());
        QVERIFY(!ClipboardHoldsPicture());

        // Activating the window again must switch the hot key back on after it was switched off in
        // both ways above.
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QVERIFY(Exports().JvApplicationHotKey1->Active());
    }

    void KeypadThreeWithCtrlCopiesOnKeyUp_data() {
        QTest::addColumn<int>("Key");
        QTest::addColumn<int>("Mods");
        QTest::addColumn<int>("Buttons");
        QTest::addColumn<bool>("Copies");
        const int Kp = int(Qt::KeypadModifier), Ctrl = int(Qt::ControlModifier);
        const int Shift = int(Qt::ShiftModifier), Alt = int(Qt::AltModifier);
        // The only row that copies. Each of the others changes one thing: an added modifier, a
        // missing one, another key or a pressed mouse button.
        QTest::newRow("ctrl + keypad 3") << int(Qt::Key_3) << (Ctrl | Kp) << 0 << true;
        QTest::newRow("shift + ctrl + keypad 3") << int(Qt::Key_3) << (Ctrl | Kp | Shift) << 0 << false;
        QTest::newRow("alt + ctrl + keypad 3") << int(Qt::Key_3) << (Ctrl | Kp | Alt) << 0 << false;
        QTest::newRow("ctrl + main 3") << int(Qt::Key_3) << Ctrl << 0 << false;
        QTest::newRow("ctrl + C") << int(Qt::Key_C) << Ctrl << 0 << false;
        QTest::newRow("keypad 3 alone") << int(Qt::Key_3) << Kp << 0 << false;
        QTest::newRow("ctrl + keypad 3 with a mouse button") << int(Qt::Key_3) << (Ctrl | Kp) << int(Qt::LeftButton) << false;
    }
    void KeypadThreeWithCtrlCopiesOnKeyUp() {
        QFETCH(int, Key);
        QFETCH(int, Mods);
        QFETCH(int, Buttons);
        QFETCH(bool, Copies);
        // The rule is a static function of key, modifiers and buttons, so it can be checked here
        // without a window, focus or clipboard.
        QCOMPARE(TExportCommands::IsCopyKeyUp(Key, Qt::KeyboardModifiers(Mods), Qt::MouseButtons(Buttons)),
                 Copies);
    }

    void KeypadKeyUpCountsOnlyOnTheWindowItself() {
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        QLineEdit* Field = FWindow->dxbSize->findChild<QLineEdit*>();
        Field->setFocus();
        ClearClipboard();
        // The same key that copies below is released in a child field first, where it must have no
        // effect.
        QTest::keyRelease(Field, Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);
        QVERIFY(!ClipboardHoldsPicture());
        // The field gives up the focus, so that the second release meets the window with no input
        // field in use.
        if (QWidget* Focus = QApplication::focusWidget()) Focus->clearFocus();
        QTest::keyRelease(FWindow.get(), Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);
        QVERIFY(ClipboardHoldsPicture());
    }
};

QTEST_MAIN(TestExportCommands)
#include "TestExportCommands.moc"
