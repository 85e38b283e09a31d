// The export commands of the main window and the triggers of the clipboard copy.
#include "app/ExportCommands.h"

#include "app/Glyphora.h"
#include "app/HiddenForms.h"
#include "export/PdfExport.h"
#include "export/PrintReport.h"
#include "export/RasterExport.h"
#include "export/SvgExport.h"
#include "export/CutExport.h"
#include "export/CutOutline.h"
#include "scene3d/TextSolid.h"
#include "platform/ImageLimits.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/ScaledPicture.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGridLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
constexpr int PreviewPaneSize = 160;

// The preview's picture as the toolkit's image (its rows are blue, green, red).
QImage ImageOf(const TBitmap24& Bitmap) {
    // The image owns its pixels, so it stays usable after the bitmap is repainted or destroyed;
    // printing relies on this, because its enlarged label dies when the drawing callback returns.
    QImage Image(Bitmap.Width(), Bitmap.Height(), QImage::Format_RGB888);
    for (int y = 0; y < Bitmap.Height(); ++y) {
        const std::uint8_t* Src = Bitmap.ScanLine(y);
        // Each target row is looked up through scanLine because QImage pads rows to a multiple of
        // four bytes: 5 pixels take 15 bytes but the row occupies 16, so one running pointer would
        // drift.
        std::uint8_t* Dst = Image.scanLine(y);
        for (int x = 0; x < Bitmap.Width(); ++x) {
            // The outer bytes change places: a source pixel stored as 10, 20, 30 (blue, green,
            // red) becomes 30, 20, 10.
            Dst[3 * x] = Src[3 * x + 2];
            Dst[3 * x + 1] = Src[3 * x + 1];
            Dst[3 * x + 2] = Src[3 * x];
        }
    }
    return Image;
}

// Shared by all hot key objects of the process, so no two activations get the same identifier. It
// is incremented before use, so the first activation gets 1 and 0 means never activated.
std::atomic<int> HotKeyCounter{0};
} // namespace

TSavePictureDialog::TSavePictureDialog(QWidget* Parent) : QFileDialog(Parent) {
    setObjectName("dlgSavePicture");
    setWindowTitle(tr("Save"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The picture preview pane needs the toolkit's own dialog; the dialog never asks before overwriting.
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    setDefaultSuffix("bmp");
    // If the layout is not a grid, the preview and resolution fields stay null. ShowResolution and
    // Resolution check for that; PreviewFile does not have to, because it is connected only inside
    // this block.
    if (auto* Grid = qobject_cast<QGridLayout*>(layout())) {
        FPreview = new QLabel(this);
        FPreview->setObjectName("dlgSavePicturePreview");
        FPreview->setFixedSize(PreviewPaneSize, PreviewPaneSize);
        FPreview->setAlignment(Qt::AlignCenter);
        FPreview->setFrameShape(QFrame::StyledPanel);
        // columnCount() is one past the last used column, so the pane opens a new column at the
        // right edge instead of covering one of the dialog's own widgets.
        Grid->addWidget(FPreview, 1, Grid->columnCount(), 1, 1, Qt::AlignTop);
        connect(this, &QFileDialog::currentChanged, this, &TSavePictureDialog::PreviewFile);
        FResolutionLabel = new QLabel(tr("Resolution (dpi):"), this);
        FResolution = new QSpinBox(this);
        FResolution->setObjectName("dlgSavePictureResolution");
        FResolution->setRange(24, 2400);
        FResolution->setValue(96);
        FResolutionLabel->setBuddy(FResolution);
        // Read once, before either widget is added: adding the label makes the grid one row
        // taller, so a second rowCount() call would put the box one row below its label.
        const int Row = Grid->rowCount();
        Grid->addWidget(FResolutionLabel, Row, 0);
        Grid->addWidget(FResolution, Row, 1);
        ShowResolution(false);
    }
}

void TSavePictureDialog::ShowResolution(bool Shown) {
    if (!FResolution) return;
    FResolutionLabel->setVisible(Shown);
    FResolution->setVisible(Shown);
}

// Tests isHidden() and not isVisible(): once the dialog has closed, none of its children is
// visible, but a box that was not hidden explicitly still delivers its value. A hidden or absent
// box counts as 96.
int TSavePictureDialog::Resolution() const {
    return FResolution && !FResolution->isHidden() ? FResolution->value() : 96;
}

void TSavePictureDialog::PreviewFile(const QString& Path) {
    QImageReader Reader(Path);
    // The size is asked for before any pixels are decoded, so a huge file costs little while the
    // user browses. The product is taken in 64 bits because 50000 x 50000 would overflow an int;
    // 8192 x 8192 is exactly the limit and still gets a preview. A file whose size cannot be told
    // beforehand gets none.
    const QSize Size = Reader.size();
    if (Size.isValid() && Size.width() * qint64(Size.height()) <= 64LL * 1024 * 1024) {
        const QImage Image = Reader.read();
        if (!Image.isNull()) {
            FPreview->setPixmap(QPixmap::fromImage(
                Image.scaled(FPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            return;
        }
    }
    // Reached for folders, unreadable files and oversized pictures, so the pane does not go on
    // showing the file selected before.
    FPreview->clear();
}

std::optional<QString> TSavePictureDialog::Execute() {
    selectFile(QString());
    if (exec() != QDialog::Accepted) return std::nullopt;
    const QStringList Files = selectedFiles();
    // An accepted dialog without a usable name is treated like a cancelled one, so callers have a
    // single case to test.
    if (Files.isEmpty() || Files.first().isEmpty()) return std::nullopt;
    return Files.first();
}

TApplicationHotKey::TApplicationHotKey(QWidget& Window, QObject* Parent) : QObject(Parent), FWindow(Window) {
    setObjectName("JvApplicationHotKey1");
}

TApplicationHotKey::~TApplicationHotKey() {
    SetActive(false);
}

// The early return keeps the filter and the identifier in step with FActive: a repeated activation
// does not draw a new number. Qt runs the most recently installed filter first, so each activation
// also puts this one ahead of application filters installed earlier. FId keeps its last value
// after deactivation.
void TApplicationHotKey::SetActive(bool Value) {
    if (Value == FActive) return;
    FActive = Value;
    if (Value) {
        FId = ++HotKeyCounter;
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

// Installed on the application, so it sees the events of every object in it, not just those of the
// window. A match is consumed even when no OnHotKey is set.
bool TApplicationHotKey::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type Type = Event->type();
    if (!FActive || (Type != QEvent::ShortcutOverride && Type != QEvent::KeyPress)) return false;
    auto* Key = static_cast<QKeyEvent*>(Event);
    // Other modifier bits, such as the keypad flag, are masked out before the exact comparison.
    // Ctrl+Shift+C therefore does not match and goes on to the controls.
    const Qt::KeyboardModifiers Mods =
        Key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (Key->key() != Qt::Key_C || Mods != Qt::ControlModifier) return false;
    // Taken before any control sees it: the override keeps the controls' own copy and the window's
    // shortcuts from claiming the key, the press itself is the hot key.
    Event->accept();
    if (Type == QEvent::KeyPress && OnHotKey) OnHotKey();
    Q_UNUSED(Watched);
    return true;
}

// Connects the window's actions to the handlers of this class. Each trigger runs through Guarded,
// so a handler may simply throw to report a failure. The window owns this object, the dialog and,
// through this object, the hot key.
TExportCommands::TExportCommands(TfrmGlyphora& Form)
    : QObject(&Form), FForm(Form), FReport(std::make_unique<TPrintReport>()) {
    setObjectName("ExportCommands");
    dlgSavePicture = new TSavePictureDialog(&Form);
    JvApplicationHotKey1 = new TApplicationHotKey(Form, this);
    JvApplicationHotKey1->OnHotKey = [this] { JvApplicationHotKey1HotKey(); };

    auto Wire = [&](const char* Name, void (TExportCommands::*Handler)()) {
        // Actions are found by object name, and a name the window does not have is skipped, so a
        // window with only some of the actions still works.
        if (QAction* A = Form.findChild<QAction*>(Name)) {
            A->setEnabled(true);
            // Handler is captured by value because the parameter of Wire is gone long before the
            // action is triggered.
            connect(A, &QAction::triggered, this, [this, Handler] { Guarded([this, Handler] { (this->*Handler)(); }); });
        }
    };
    Wire("dxBarSaveToBmp", &TExportCommands::dxBarSaveToBmpClick);
    Wire("dxExportPng", &TExportCommands::dxExportPngClick);
    Wire("dxExportSvg", &TExportCommands::dxExportSvgClick);
    Wire("dxExportPdf", &TExportCommands::dxExportPdfClick);
    Wire("dxBarPrint", &TExportCommands::dxBarPrintClick);
    Wire("dxBCopyClipBoard", &TExportCommands::CopyToClipboard);
    Wire("dxBarLargeButton1", &TExportCommands::dxBarLargeButton1Click);
    Wire("dxExportPngAlpha", &TExportCommands::dxExportPngAlphaClick);
    Wire("dxExportCutOutlines", &TExportCommands::dxExportCutOutlinesClick);
    Wire("dxExport3DModel", &TExportCommands::dxExport3DModelClick);
    if (Form.btntestbtn)
        connect(Form.btntestbtn, &QToolButton::clicked, this, [this] { Guarded([this] { CopyToClipboard(); }); });
    // The hot key starts inactive; this filter switches it on and off as the window gains and
    // loses activation.
    Form.installEventFilter(this);
}

// Defined here and not in the header, where TfrmEpsOutline and TPrintReport are only declared: the
// unique_ptr members need the complete types to delete them.
TExportCommands::~TExportCommands() = default;

// The window is not owned. The QPointer turns null when the window is destroyed, and OutlineWindow
// then falls back to its own.
void TExportCommands::SetOutlineWindow(TfrmEpsOutline* Window) {
    FOutline = Window;
}

// A window that was set takes precedence; otherwise a private one is made on first use and kept
// for later exports.
TfrmEpsOutline* TExportCommands::OutlineWindow() {
    if (FOutline) return FOutline;
    if (!FOwnOutline) FOwnOutline = std::make_unique<TfrmEpsOutline>();
    return FOwnOutline.get();
}

// An exception ends the command where it was thrown, so the Repaint at the end of most handlers is
// skipped after a failure. Messages are read as UTF-8, which matches the toStdString() used where
// this class throws. Only exceptions derived from std::exception are caught.
void TExportCommands::Guarded(const std::function<void()>& Command) {
    // A command is an event boundary: its error is reported and the window stays usable.
    try {
        Command();
    } catch (const std::exception& E) {
        FForm.ReportError(QString::fromUtf8(E.what()));
    }
}

void TExportCommands::Repaint() {
    FForm.repaint();
}

// The order matters: the resolution must be read before the box is hidden again, because
// Resolution() answers 96 for a hidden box. Dpi is written even when the user cancels, so callers
// go by the returned name. Hiding the box afterwards keeps it out of commands that do not use it.
std::optional<QString> TExportCommands::AskFileName(const QString& Ext, const QString& Filter, bool WithResolution,
                                                    int* Dpi) {
    dlgSavePicture->SetDefaultExt(Ext);
    dlgSavePicture->SetFilter(Filter);
    dlgSavePicture->ShowResolution(WithResolution);
    const auto FileName = dlgSavePicture->Execute();
    if (Dpi) *Dpi = dlgSavePicture->Resolution();
    dlgSavePicture->ShowResolution(false);
    return FileName;
}

// As in the other handlers built on AskFileName, the window is repainted after a cancel as well as
// after a save.
void TExportCommands::dxBarSaveToBmpClick() {
    if (const auto FileName = AskFileName("bmp", "BMP (*.bmp)"))
        SaveAsBmp(*FForm.AALabel1, QFile::encodeName(*FileName).toStdString());
    Repaint();
}

void TExportCommands::dxExportPngClick() {
    int Dpi = 96;
    if (const auto FileName = AskFileName("png", "PNG (*.png)", true, &Dpi)) SaveAsPngAt(*FileName, Dpi, false);
    Repaint();
}

void TExportCommands::SaveAsPngAt(const QString& FileName, int Dpi, bool Alpha) {
    const std::string File = QFile::encodeName(FileName).toStdString();
    TAALabel& Label = *FForm.AALabel1;
    // At 96 dpi the label itself is saved and no enlarged copy is made.
    if (Dpi == 96) {
        if (Alpha)
            SaveAsAlphaPng(Label, File);
        else
            ::SaveAsPng(Label, File);
        return;
    }
    // Dividing by 96.0 keeps the fraction: 300 dpi gives a factor of 3.125, where integer division
    // would give 3. The label is drawn anew at that factor, and the resolution is handed on with
    // the picture in both calls below.
    const auto Big = ScaledLabel(Label, Dpi / 96.0);
    if (Alpha)
        SaveAsAlphaPng(*Big, File, TPngCompression::pcFast, PixelsPerMetreOfDpi(Dpi));
    else
        ::SaveAsPng(*Big, File, TPngCompression::pcFast, PixelsPerMetreOfDpi(Dpi));
}

// The leading :: selects the free function. Without it the name would find this member, which
// takes other arguments, and the call would not compile. SaveAsSvg and SaveAsPdf do the same.
void TExportCommands::SaveAsPng(const QString& FileName) {
    ::SaveAsPng(*FForm.AALabel1, QFile::encodeName(FileName).toStdString());
}

void TExportCommands::dxExportSvgClick() {
    if (const auto FileName = AskFileName("svg", tr("SVG (*.svg)"))) SaveAsSvg(*FileName);
    Repaint();
}

void TExportCommands::SaveAsSvg(const QString& FileName) {
    ::SaveAsSvg(*FForm.AALabel1, QFile::encodeName(FileName).toStdString());
}

void TExportCommands::dxExportPdfClick() {
    if (const auto FileName = AskFileName("pdf", tr("PDF (*.pdf)"))) SaveAsPdf(*FileName);
    Repaint();
}

void TExportCommands::SaveAsPdf(const QString& FileName) {
    ::SaveAsPdf(*FForm.AALabel1, QFile::encodeName(FileName).toStdString());
}

void TExportCommands::dxExportPngAlphaClick() {
    int Dpi = 96;
    if (const auto FileName = AskFileName("png", "PNG (*.png)", true, &Dpi)) SaveAsPngAt(*FileName, Dpi, true);
    Repaint();
}

void TExportCommands::dxExportCutOutlinesClick() {
    if (const auto FileName = AskFileName("svg", tr("Outlines for cutting (*.svg *.eps)"))) {
        const std::string File = QFile::encodeName(*FileName).toStdString();
        // Only the ending .eps, in upper or lower case, selects EPS. Any other name is written as
        // SVG, and a name typed without an extension has already received "svg" from the dialog.
        if (FileName->endsWith(".eps", Qt::CaseInsensitive))
            ExportOutlineEpsCut(FForm.AALabel1->Caption(), FForm.AALabel1->Font(), DefaultOutlinePrecision, File);
        else
            SaveCutSvg(*FForm.AALabel1, File);
    }
    Repaint();
}

void TExportCommands::dxExport3DModelClick() {
    if (const auto FileName = AskFileName("stl", tr("3D model (*.stl *.obj)"))) {
        const std::string File = QFile::encodeName(*FileName).toStdString();
        SolidFormatOf(File); // an unknown extension fails before the work
        SaveSolid(BuildTextSolid(FForm.AALabel1->Font(), FForm.AALabel1->Caption()), File);
    }
    Repaint();
}

// The report loads its picture from a file, so the preview is first written to a temporary bitmap.
// That picture is placed on the page, while DrawAtScale supplies the detail when the page is
// drawn.
void TExportCommands::dxBarPrintClick() {
    const QString TempFile = QFile::decodeName(QByteArray::fromStdString(FForm.GetTempFileName(".bmp")));
    FForm.AALabel1->SaveToFile(QFile::encodeName(TempFile).toStdString());
    if (!FReport->LoadPicture(TempFile)) {
        // The exception leaves the function before the normal clean-up below, so the file is
        // removed here first.
        QFile::remove(TempFile);
        throw EFileError(tr("The picture for printing cannot be read from \"%1\"").arg(TempFile).toStdString());
    }
    FReport->PlacePicture();
    // The page is drawn by the engine at the printer's resolution, not from the 96-ppi picture.
    FReport->DrawAtScale = [this](double Scale) {
        TAALabel& Label = *FForm.AALabel1;
        // A picture that would pass a quarter of the memory limit is drawn at the largest scale
        // that stays within it.
        const double Pixels = double(std::max(Label.width(), 1)) * std::max(Label.height(), 1) * 3;
        // Pixels holds the bytes of the unscaled picture, at three per pixel. Bytes grow with the
        // square of the scale, hence the root: a 1000 x 500 label takes 1,500,000 bytes, so a
        // quarter limit of 150,000,000 allows a scale of 10, and a request for 12.5 is cut to
        // that. The result stays between 1 and 100, so the picture is never drawn below its own
        // size, even if that passes the quarter.
        Scale = std::clamp(std::min(Scale, std::sqrt(double(ImageLimits().MaxJobBytes) / 4 / Pixels)), 1.0, 100.0);
        const auto Big = ScaledLabel(Label, Scale);
        Big->Paint();
        return ImageOf(Big->GetBitmap());
    };
    if (FReport->PrepareReport()) FReport->ShowPreparedReport(&FForm);
    // The report outlives this call, so the callback that refers to the label is taken away once
    // the preview has returned. The temporary file is likewise kept until then.
    FReport->DrawAtScale = nullptr;
    QFile::remove(TempFile);
    Repaint();
}

// Puts the picture on the clipboard in two forms, as a toolkit image and as PNG bytes for programs
// that ask for that type. An empty preview throws before the clipboard is touched, so callers go
// through Guarded.
void TExportCommands::CopyToClipboard() {
    const TBitmap24& Picture = FForm.AALabel1->GetBitmap();
    if (Picture.Empty()) throw EGlyphora(tr("The preview has no picture to copy.").toStdString());
    const QImage Image = ImageOf(Picture);
    auto Data = std::make_unique<QMimeData>();
    Data->setImageData(Image);
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    Data->setData("image/png", Png);
    // The clipboard takes ownership of the data, so the pointer is released and not deleted here.
    QGuiApplication::clipboard()->setMimeData(Data.release());
}

void TExportCommands::dxBarLargeButton1Click() {
    dlgSavePicture->SetDefaultExt("eps");
    dlgSavePicture->SetFilter("EPS (*.eps)");
    const auto FileName = dlgSavePicture->Execute();
    if (!FileName) return;
    TfrmEpsOutline* Outline = OutlineWindow();
    // The font has to be set first, because ExportEps is given only the caption and the file name.
    Outline->SetFont(FForm.AALabel1->Font());
    Outline->ExportEps(FForm.AALabel1->Caption(), QFile::encodeName(*FileName).toStdString());
}

// If another window, or none, is active when the key fires, the hot key switches itself off and
// nothing is copied. The window's next activation turns it on again.
void TExportCommands::JvApplicationHotKey1HotKey() {
    if (QApplication::activeWindow() == &FForm)
        Guarded([this] { CopyToClipboard(); });
    else
        JvApplicationHotKey1->SetActive(false);
}

bool TExportCommands::IsCopyKeyUp(int Key, Qt::KeyboardModifiers Shift, Qt::MouseButtons Buttons) {
    // The keypad flag is left out of this mask and tested separately below; otherwise Ctrl with a
    // keypad key would never equal Ctrl alone. A held mouse button also prevents the copy.
    const Qt::KeyboardModifiers Mods =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // The keypad's 3 (with Num Lock on), not the letter C, and not the 3 of the main keys.
    return Mods == Qt::ControlModifier && Key == Qt::Key_3 && (Shift & Qt::KeypadModifier) &&
           Buttons == Qt::NoButton;
}

void TExportCommands::FormKeyUp(int Key, Qt::KeyboardModifiers Shift) {
    if (IsCopyKeyUp(Key, Shift, QGuiApplication::mouseButtons())) CopyToClipboard();
}

// Only observes: no event is consumed here, so the window still handles its own activation and
// keys.
bool TExportCommands::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == &FForm) {
        switch (Event->type()) {
        case QEvent::WindowActivate:
            JvApplicationHotKey1->SetActive(true);
            break;
        case QEvent::WindowDeactivate:
            JvApplicationHotKey1->SetActive(false);
            break;
        case QEvent::KeyRelease: {
            // The window does not preview its controls' keys: only a key released while the window
            // itself has the focus counts.
            QWidget* Focus = QApplication::focusWidget();
            // When no widget has the focus, the key counts as the window's own.
            if (Focus && Focus != &FForm) break;
            auto* Key = static_cast<QKeyEvent*>(Event);
            // A held key can produce repeated releases; only the real one copies, so the clipboard
            // is filled once.
            if (Key->isAutoRepeat()) break;
            Guarded([&] { FormKeyUp(Key->key(), Key->modifiers()); });
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(Watched, Event);
}
