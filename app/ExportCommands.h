// The main window's export commands: Save BMP, Save As Png, Save As SVG, Save As PDF and Save As
// EPS(outline) through the one save-picture dialog, Print through the one-page report preview, Copy To ClipBoard with its
// triggers (the toolbar item, the settings page's test button, Ctrl+C while the window is active,
// Ctrl + keypad 3 released on the window itself).
#pragma once

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QSpinBox;
class TfrmGlyphora;
class TfrmEpsOutline;
class TPrintReport;

// dlgSavePicture: Unicode names, a picture preview pane, no overwrite question. Each command sets the
// default extension and the filter immediately before showing it.
class TSavePictureDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TSavePictureDialog(QWidget* Parent);
    void SetDefaultExt(const QString& Ext) { setDefaultSuffix(Ext); }
    void SetFilter(const QString& Filter) { setNameFilter(Filter); }
    // Shows the dialog modally; the chosen file name, or nothing when the user cancels.
    std::optional<QString> Execute();
    // The print size of a picture export: a resolution in dots per inch at which the picture is
    // drawn (96: the design's own pixels). Shown only for the commands that take it; the value stays
    // from one export to the next.
    void ShowResolution(bool Shown);
    int Resolution() const;

private:
    void PreviewFile(const QString& Path);
    QLabel* FPreview = nullptr;
    QLabel* FResolutionLabel = nullptr;
    QSpinBox* FResolution = nullptr;
};

// Ctrl+C taken for the main window before any control sees it, while the window is active: the
// application-level form of a system hot key registered on the window's handle.
class TApplicationHotKey : public QObject {
    Q_OBJECT
public:
    TApplicationHotKey(QWidget& Window, QObject* Parent);
    ~TApplicationHotKey() override;
    bool Active() const { return FActive; }
    // Activating an active key or deactivating an inactive one does nothing.
    void SetActive(bool Value);
    // The identifier of the current activation (a new one from a process-wide counter each time).
    int HotKeyId() const { return FId; }
    std::function<void()> OnHotKey;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget& FWindow;
    bool FActive = false;
    int FId = 0;
};

class TExportCommands : public QObject {
    Q_OBJECT
public:
    explicit TExportCommands(TfrmGlyphora& Form);
    ~TExportCommands() override;

    void SetOutlineWindow(TfrmEpsOutline* Window);
    TfrmEpsOutline* OutlineWindow();

    TSavePictureDialog* dlgSavePicture = nullptr;
    TApplicationHotKey* JvApplicationHotKey1 = nullptr;

    void dxBarSaveToBmpClick();
    void dxExportPngClick();
    void SaveAsPng(const QString& FileName);
    // "Save As SVG" / "Save As PDF": the design with its effects as vector documents.
    void dxExportSvgClick();
    void SaveAsSvg(const QString& FileName);
    void dxExportPdfClick();
    void SaveAsPdf(const QString& FileName);
    // The PNG (white transparent, or with real alpha) drawn at Dpi; 96 is the design's own size.
    void SaveAsPngAt(const QString& FileName, int Dpi, bool Alpha);
    // Save As Png (transparent): the picture with real alpha, without the label's background.
    void dxExportPngAlphaClick();
    // Save Outlines for Cutting: the union of the glyphs as closed paths, SVG (where the picture
    // draws them) or outline EPS (the outline export's layout), by the chosen extension.
    void dxExportCutOutlinesClick();
    // Export 3D Model: the caption as a closed solid, binary STL or OBJ by the chosen extension.
    void dxExport3DModelClick();
    void dxBarPrintClick();
    void CopyToClipboard();
    void dxBarLargeButton1Click();
    void JvApplicationHotKey1HotKey();
    // Key-up of the main window itself: Ctrl (alone) with the keypad's 3 copies.
    void FormKeyUp(int Key, Qt::KeyboardModifiers Shift);
    static bool IsCopyKeyUp(int Key, Qt::KeyboardModifiers Shift, Qt::MouseButtons Buttons);

    TPrintReport& Report() { return *FReport; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Repaint();
    // The save dialog set for one export (its default extension and filter; the resolution box
    // when WithResolution) and run: the chosen name, or none when cancelled; Dpi gets the box's value.
    std::optional<QString> AskFileName(const QString& Ext, const QString& Filter, bool WithResolution = false,
                                       int* Dpi = nullptr);
    void Guarded(const std::function<void()>& Command);

    TfrmGlyphora& FForm;
    QPointer<TfrmEpsOutline> FOutline;
    std::unique_ptr<TfrmEpsOutline> FOwnOutline;
    std::unique_ptr<TPrintReport> FReport;
};
