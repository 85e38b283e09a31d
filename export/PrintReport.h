// The one-page A4 report through which the preview picture is printed: a page with 10 mm margins
// and one picture view that takes its picture's size in pixels, placed by the page rule, shown in a
// modal, maximised print preview at 100 % from which the user prints to a printer or to PDF.
//
// Report units are pixels at 96 per inch (3.77953 to the millimetre); positions count from the
// printable area's top-left corner, inside the margins.
#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace ReportUnits {
constexpr double PerMm = 3.77953;
constexpr double PaperWidthMm = 210, PaperHeightMm = 297, MarginMm = 10;
} // namespace ReportUnits

// Page1's own size: the whole paper in report units, each side rounded to a whole unit (794 x 1123).
QSizeF ReportPageSize();
// Top-left of a picture on a page whose left and top are 0: on each axis, (page extent) / 2 -
// picture extent / 2 when the page is larger than the picture, else 0.
QPointF PlacePicture(const QSizeF& Page, const QSizeF& Picture);

class TPrintReport {
public:
    TPrintReport();
    ~TPrintReport();

    // Picture1: loads the file (any format the toolkit reads). False when it cannot be read.
    bool LoadPicture(const QString& FileName);
    // Places Picture1 on Page1 by the page rule.
    void PlacePicture();
    // Prepares the report's single page, discarding any prepared before. False when there is no
    // picture to place.
    bool PrepareReport();
    // The preview: modal, maximised, 100 %; printing is the preview's print command.
    void ShowPreparedReport(QWidget* Parent);

    // Paints the prepared page onto a printer whose page layout is the report's (A4, 10 mm margins).
    void Render(QPrinter* Printer) const;

    QPrinter& Printer() { return *FPrinter; }
    QRectF PictureRect() const { return {FPictureTopLeft, FPictureSize}; } // report units
    bool Prepared() const { return FPrepared; }
    // When set, the page shows the picture this draws at the scale it is given (device pixels per
    // report unit: the printer's resolution over 96), centred on the printable area, instead of the
    // loaded picture enlarged: the engine draws the print at the printer's resolution.
    std::function<QImage(double Scale)> DrawAtScale;
    // Where the last Render put that picture, in device pixels from the printable area's corner.
    QRectF PrintedRect() const { return FPrintedRect; }

    // Runs once the preview window is up (tests drive the modal preview through it).
    std::function<void(QPrintPreviewDialog&)> OnPreviewShown;

private:
    std::unique_ptr<QPrinter> FPrinter;
    QImage FPicture;
    QSizeF FPictureSize;
    QPointF FPictureTopLeft;
    bool FPrepared = false;
    mutable QRectF FPrintedRect; // a record of the last Render, which draws without changing the report
};
