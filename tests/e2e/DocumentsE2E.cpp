// The designer program run end to end on a real X server, driven as a user would drive it: translate
// "love", pick the symbol, change style, shadow and gradient, save, New, reopen, and check that the
// preview returns to the saved look; "glyphora render --doc" of the saved file must give the pixels
// of the window's own Save As Png; Save As SVG and Save As PDF from the File menu must draw (in
// librsvg and poppler) as the window's picture. Screenshots of each step are kept (the manual shows them).
// Usage: e2e_documents OUTPUT_DIR GLYPHORA_EXE
#include "E2EDriver.h"
#include "../app/DesignProbe.h"
#include "app/AboutForm.h"
#include "app/Designer.h"
#include "app/DockPanels.h"
#include "app/DocumentCommands.h"
#include "app/ExportCommands.h"
#include "app/Glyphora.h"
#include "app/HelpWindow.h"
#include "app/HiddenForms.h"
#include "browse/DictTree.h"
#include "browse/TranslatePanel.h"
#include "browse/VendorTree.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/LabelProperties.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstring>

namespace {
using namespace e2e;

QStringList Look(const TAALabel& Label) {
    return DesignSnapshot(Label);
}

QString Value(const TAALabel& Label, const char* Path) {
    return DesignValue(Label, Path);
}

// Docks an auto-hidden panel so that it stays in view (as a user pins it).
void Pin(TDockPanel* Panel) {
    Panel->SetPanelVisible(true);
    if (Panel->AutoHide()) Panel->SetAutoHide(false);
    Settle();
}

void Unpin(TDockPanel* Panel) {
    Panel->SetAutoHide(true);
    Settle();
}

template <class T> T* Find(TfrmGlyphora& W, const char* Name) {
    T* Found = W.findChild<T*>(Name);
    Check(Found != nullptr, QString("the window has %1").arg(Name));
    return Found;
}

// Runs Body on the first visible top-level window of type T, once it is up.
template <class T> void WhenShown(std::function<void(T&)> Body) {
    auto Poll = std::make_shared<std::function<void(int)>>();
    *Poll = [Body, Poll](int Left) {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* Form = qobject_cast<T*>(W); Form && Form->isVisible()) {
                Body(*Form);
                return;
            }
        if (Left > 0) QTimer::singleShot(50, [Poll, Left] { (*Poll)(Left - 1); });
    };
    QTimer::singleShot(50, [Poll] { (*Poll)(100); });
}

// The window's own Save As Png command once its save dialog has given the name.
void SaveAsPngFromMenu(TfrmGlyphora& W, const QString& Path) {
    QFile::remove(Path);
    auto* Exports = W.findChild<TExportCommands*>();
    Check(Exports != nullptr, "the window has its export commands");
    if (Exports) Exports->SaveAsPng(Path);
    Check(QFile::exists(Path), "Save As Png wrote " + QFileInfo(Path).fileName());
}

// Ink of a picture over white: pixels at least about half covered.
QImage InkOf(const QImage& Picture) {
    QImage Flat(Picture.size(), QImage::Format_RGB32);
    Flat.fill(Qt::white);
    QPainter(&Flat).drawImage(0, 0, Picture);
    QImage Ink(Picture.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < Flat.height(); ++y)
        for (int x = 0; x < Flat.width(); ++x) {
            const QRgb C = Flat.pixel(x, y);
            Ink.setPixel(x, y, (765 - qRed(C) - qGreen(C) - qBlue(C)) > 200 ? 255 : 0);
        }
    return Ink;
}

double InkOverlap(const QImage& A, const QImage& B) {
    const QImage IA = InkOf(A), IB = InkOf(B);
    long Both = 0, Either = 0;
    for (int y = 0; y < std::min(IA.height(), IB.height()); ++y)
        for (int x = 0; x < std::min(IA.width(), IB.width()); ++x) {
            const bool InA = qGray(IA.pixel(x, y)) > 0, InB = qGray(IB.pixel(x, y)) > 0;
            Both += InA && InB;
            Either += InA || InB;
        }
    return Either ? double(Both) / double(Either) : 0;
}

// Save As SVG and Save As PDF from the File menu, through the save dialog as a user answers it;
// librsvg and poppler draw the files, and their ink must be the window's picture.
void ExportVectorsFromMenu(TfrmGlyphora& W, const QString& WindowPng) {
    auto* File = W.findChild<QMenu*>("dxBarFile");
    Check(File != nullptr, "the window has its File menu");
    if (File) {
        File->popup(W.mapToGlobal(QPoint(10, 10)));
        Shot(*File, "04b-export-menu");
        File->hide();
    }
    const struct {
        const char* Action;
        QString Path, Program;
        QStringList Args;
    } Exports[] = {
        {"dxExportSvg",
         Out + "/window-save-as.svg",
         "rsvg-convert",
         {"-o", Out + "/04c-svg-drawn-by-rsvg.png", Out + "/window-save-as.svg"}},
        {"dxExportPdf",
         Out + "/window-save-as.pdf",
         "pdftocairo",
         {"-png", "-singlefile", "-r", "96", Out + "/window-save-as.pdf", Out + "/04d-pdf-drawn-by-poppler"}},
    };
    for (const auto& E : Exports) {
        QFile::remove(E.Path);
        QAction* Action = W.findChild<QAction*>(E.Action);
        Check(Action && Action->isEnabled() && File && File->actions().contains(Action),
              QString("the File menu offers %1").arg(Action ? Action->text() : E.Action));
        if (!Action) continue;
        const QString Path = E.Path;
        QTimer::singleShot(0, &W, [&W, Path] {
            auto* Dialog = W.findChild<TSavePictureDialog*>("dlgSavePicture");
            if (!Dialog || !Dialog->isVisible()) return;
            Dialog->selectFile(Path);
            QMetaObject::invokeMethod(Dialog, "accept");
        });
        Action->trigger();
        Settle();
        Check(QFile::exists(E.Path), Action->text() + " wrote " + QFileInfo(E.Path).fileName());
        QProcess Draw;
        Draw.start(E.Program, E.Args);
        Check(Draw.waitForFinished(30000) && Draw.exitCode() == 0,
              E.Program + " draws " + QFileInfo(E.Path).fileName());
        const QString Drawn = E.Args.contains("-o") ? E.Args[1] : E.Args.last() + ".png";
        const double Overlap = InkOverlap(QImage(Drawn), QImage(WindowPng));
        Check(Overlap >= 0.9, QString("%1 has the window's ink (overlap %2)")
                                  .arg(QFileInfo(E.Path).fileName())
                                  .arg(Overlap, 0, 'f', 3));
    }
}

// Runs a File menu command whose save dialog is answered with Path, as a user types the name.
void ExportFromMenu(TfrmGlyphora& W, const char* Command, const QString& Path) {
    QFile::remove(Path);
    QTimer::singleShot(100, &W, [&W, Path] {
        auto* Dialog = W.findChild<TSavePictureDialog*>("dlgSavePicture");
        auto* Field = Dialog ? Dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
        if (Dialog && Dialog->isVisible() && Field) {
            Field->setText(Path); // typed into the name field
            QMetaObject::invokeMethod(Dialog, "accept");
        }
    });
    QAction* Action = W.findChild<QAction*>(Command);
    Check(Action && Action->isEnabled(), QString("the File menu has %1").arg(Command));
    if (Action) Action->trigger();
    Settle();
    Check(QFile::exists(Path), QString("%1 wrote %2").arg(Command, QFileInfo(Path).fileName()));
}

void Drive(TfrmGlyphora& W) {
    TAALabel& Label = *W.Label();
    Shot(W, "01-start");

    // Translate "love" and pick the first symbol.
    Pin(W.dpDictionary);
    TTranslatePanel* Panel = W.TranslatePanel();
    QTest::mouseClick(Panel->edWord, Qt::LeftButton);
    QTest::keyClicks(Panel->edWord, "love");
    QTest::keyClick(Panel->edWord, Qt::Key_Return);
    Settle();
    Check(Panel->lbWordInfos->count() > 3 && Panel->lbWordInfos->item(0)->text() == "爱",
          QString("\"love\" lists 爱 first (%1 results)").arg(Panel->lbWordInfos->count()));
    Check(Panel->laDictResult->text() == QString("found %1").arg(Panel->lbWordInfos->count()),
          "the count label reads " + Panel->laDictResult->text());
    const QRect First = Panel->lbWordInfos->visualItemRect(Panel->lbWordInfos->item(0));
    QTest::mouseClick(Panel->lbWordInfos->viewport(), Qt::LeftButton, {}, First.center());
    Settle();
    Check(ToQString(Label.Caption()) == "爱", "the preview shows 爱");
    Check(W.lvInfo->rowCount() == 1 && W.lvInfo->item(0, 0)->text() == "ài", "the pinyin panel reads ài");
    // English as people type it: an inflected word finds the word's own answers, common words first.
    Panel->edWord->selectAll();
    QTest::keyClicks(Panel->edWord, "Dragons");
    QTest::keyClick(Panel->edWord, Qt::Key_Return);
    Settle();
    Check(Panel->lbWordInfos->count() > 3 && Panel->lbWordInfos->item(0)->text() == "龙",
          "\"Dragons\" lists 龙 first: " +
              (Panel->lbWordInfos->count() ? Panel->lbWordInfos->item(0)->text() : ""));
    Shot(W, "02-translate");
    Unpin(W.dpDictionary);

    // Style: the next style in the toolbar's combo.
    if (auto* Style = Find<QComboBox>(W, "dxbStyle"); Style && Style->count() > 1) {
        const QString Before = Value(Label, "Font.Name");
        Style->setCurrentIndex((Style->currentIndex() + 1) % Style->count());
        Settle();
        Check(Value(Label, "Font.Name") != Before,
              "the style changed the face to " + Value(Label, "Font.Name"));
    } else {
        Check(false, "the style combo offers more than one style");
    }

    // Shadow and gradient on the settings panel.
    Pin(W.dpSettings);
    auto* Pages = Find<QTabWidget>(W, "pgcTexture");
    auto ShowPage = [&](const char* Name) {
        if (!Pages) return;
        if (QWidget* Page = W.findChild<QWidget*>(Name)) Pages->setCurrentWidget(Page);
        Settle();
    };
    ShowPage("tsShadow");
    if (auto* Shadow = Find<QCheckBox>(W, "cbShadow")) {
        if (!Shadow->isChecked())
            QTest::mouseClick(Shadow, Qt::LeftButton, {}, QPoint(8, Shadow->height() / 2));
        Settle();
        Check(Value(Label, "Effect.FontEffect.Shadow.Enabled") == "1", "Show Shadow turns the shadow on");
    }
    if (auto* OffsetX = Find<QSpinBox>(W, "seOffsetX")) {
        OffsetX->setFocus();
        OffsetX->selectAll();
        QTest::keyClicks(OffsetX, "12");
        QTest::keyClick(OffsetX, Qt::Key_Tab);
        Settle();
        Check(Value(Label, "Effect.FontEffect.Shadow.OffsetX") == "12", "typing 12 moves the shadow");
    }
    if (auto* Blur = Find<QSpinBox>(W, "seShadowBlur")) {
        Blur->setFocus();
        Blur->selectAll();
        QTest::keyClicks(Blur, "40");
        QTest::keyClick(Blur, Qt::Key_Tab);
        Settle();
        Check(Value(Label, "Effect.FontEffect.Shadow.Blur") == "40", "typing 40 blurs the shadow");
    }
    Shot(W, "03-shadow");
    ShowPage("tsGradual");
    if (auto* Gradual = Find<QCheckBox>(W, "cbGradual")) {
        if (!Gradual->isChecked())
            QTest::mouseClick(Gradual, Qt::LeftButton, {}, QPoint(8, Gradual->height() / 2));
        Settle();
        Check(Value(Label, "Effect.FontEffect.Gradual.Enabled") == "1", "Enable turns the gradient on");
    }
    if (auto* Centre = Find<QRadioButton>(W, "rbCenterToLR")) {
        QTest::mouseClick(Centre, Qt::LeftButton, {}, QPoint(8, Centre->height() / 2));
        Settle();
        Check(Value(Label, "Effect.FontEffect.Gradual.Style") == "gsCenterToLR",
              "Center To Left Right sets the gradient's direction");
    }
    Shot(W, "04-gradient");
    Unpin(W.dpSettings);

    // Save, New, Open.
    const QStringList Saved = Look(Label);
    const QString Doc = Out + "/love.sym", FromWindow = Out + "/window-save-as.png";
    QFile::remove(Doc);
    SaveAsPngFromMenu(W, FromWindow);
    ExportVectorsFromMenu(W, FromWindow);
    TDocumentCommands& Docs = *W.Documents();
    Docs.ChooseSaveFile = [Doc] { return Doc; };
    W.findChild<QAction*>("dxBarSaveSymFile")->trigger();
    Settle();
    Check(QFile::exists(Doc), "Save wrote love.sym");
    Check(W.windowTitle() == QString::fromUtf8("love.sym[*] \u2014 Glyphora") && !W.isWindowModified(),
          "the caption names the saved document: " + W.windowTitle());
    W.findChild<QAction*>("dxBarNew")->trigger();
    Settle();
    Check(Label.Caption().empty(), "New empties the preview");
    Check(Look(Label) != Saved, "New leaves the saved look");
    Shot(W, "05-new");
    Docs.ChooseOpenFile = [Doc] { return Doc; };
    W.findChild<QAction*>("dxBarOpenSymFile")->trigger();
    Settle();
    const QStringList Reopened = Look(Label);
    Check(Reopened == Saved, "Open returns the preview to the saved look");
    for (int K = 0; K < std::min(Reopened.size(), Saved.size()); ++K)
        if (Reopened[K] != Saved[K])
            std::printf("  differs: %s (saved %s)\n", qPrintable(Reopened[K]), qPrintable(Saved[K]));
    const QString AfterOpen = Out + "/window-reopened.png";
    SaveAsPngFromMenu(W, AfterOpen);
    Check(QImage(AfterOpen) == QImage(FromWindow), "the reopened design gives the saved picture");
    Shot(W, "06-reopened");

    // The headless renderer gives the window's pixels.
    const QString FromCli = Out + "/render-doc.png";
    QFile::remove(FromCli);
    QProcess Cli;
    Cli.start(Exe, {"render", "--doc", Doc, "-o", FromCli});
    Cli.waitForFinished(120000);
    Check(Cli.exitCode() == 0,
          "glyphora render --doc succeeds " + QString::fromUtf8(Cli.readAllStandardError()));
    const QImage A = QImage(FromWindow).convertToFormat(QImage::Format_ARGB32);
    const QImage B = QImage(FromCli).convertToFormat(QImage::Format_ARGB32);
    Check(!A.isNull() && A == B, QString("render --doc gives the pixels of Save As Png (%1x%2 vs %3x%4)")
                                     .arg(A.width())
                                     .arg(A.height())
                                     .arg(B.width())
                                     .arg(B.height()));

    // The new exports from the File menu, each through its save dialog: the transparent PNG laid over
    // white is the window's picture on white, and the 3D model is a closed solid's binary STL.
    const QString AlphaPng = Out + "/window-transparent.png", Model = Out + "/window-model.stl";
    ExportFromMenu(W, "dxExportPngAlpha", AlphaPng);
    const QImage T = QImage(AlphaPng).convertToFormat(QImage::Format_ARGB32);
    Check(!T.isNull() && T.size() == Label.size() && qAlpha(T.pixel(0, 0)) == 0,
          "Save As Png (transparent) wrote the picture with a transparent background");
    ExportFromMenu(W, "dxExport3DModel", Model);
    QFile Stl(Model);
    const QByteArray StlData = Stl.open(QIODevice::ReadOnly) ? Stl.readAll() : QByteArray();
    quint32 Facets = 0;
    if (StlData.size() >= 84) std::memcpy(&Facets, StlData.constData() + 80, 4);
    Check(Facets > 100 && StlData.size() == qsizetype(84 + 50 * Facets),
          QString("Export 3D Model wrote a binary STL of %1 triangles").arg(Facets));

    // The other panels and windows, for the manual.
    Pin(W.dxDockPanel2);
    if (auto* Tree = qobject_cast<QTreeView*>(W.vtSC)) {
        Tree->expand(Tree->model()->index(0, 0));
        Settle();
        const std::u16string Before = Label.Caption();
        Tree->setCurrentIndex(Tree->model()->index(1, 0, Tree->model()->index(0, 0)));
        Settle();
        Check(Label.Caption() == Before, "moving the focus in the vendor tree leaves the preview");
        Tree->setFocus();
        QTest::keyClick(Tree, Qt::Key_Return);
        Settle();
        Check(!Label.Caption().empty() && Label.Caption() != Before,
              "Enter puts a vendor symbol into the preview");
    }
    Shot(W, "07-vendor-tree");
    Unpin(W.dxDockPanel2);
    W.dxCInfo->SetAutoHide(false);
    // The reading goes by words: 行 and 长 take each word's own reading.
    W.ChangeMainText(u"银行行长");
    W.set_pinyin();
    Settle();
    Check(W.lvInfo->rowCount() == 1 && W.lvInfo->item(0, 0)->text() == "yínháng hángzhǎng",
          "the pinyin panel reads 银行行长 by words: " + W.lvInfo->item(0, 0)->text());
    Shot(W, "08-pronunciation");
    W.dxCInfo->SetAutoHide(true);

    WhenShown<TfrmTextInsert>([](TfrmTextInsert& Form) {
        Form.TntEdit1->setText("福如东海");
        Shot(Form, "09-insert-text");
        QTest::keyClick(Form.TntEdit1, Qt::Key_Return);
    });
    W.findChild<QAction*>("dxBarLargeButton2")->trigger();
    Check(ToQString(Label.Caption()) == "福如东海", "Insert Text puts the text into the preview");

    WhenShown<TfrmSplash>([](TfrmSplash& About) {
        QTest::qWait(TfrmSplash::FadeMs + 200);
        Shot(About, "10-about");
        QTest::mouseClick(About.Button1, Qt::LeftButton);
    });
    W.findChild<QAction*>("dxbAbout")->trigger();

    W.findChild<QAction*>("dxBarButton1")->trigger();
    if (THelpWindow* Help = Docs.HelpWindow()) {
        Settle(300);
        Check(Help->isVisible() && Help->Browser()->documentTitle().contains("Glyphora"),
              "Help shows the manual");
        Shot(*Help, "11-help");
        Help->close();
    }
    Finish(W);
}
} // namespace

int main(int argc, char** argv) {
    return e2e::Run(argc, argv, true, 150, Drive);
}
