// The print report: page set-up, the picture placement rule and the preview.
#include "export/PrintReport.h"

#include <QAction>
#include <QActionGroup>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

QSizeF ReportPageSize() {
    using namespace ReportUnits;
    return {std::round(PaperWidthMm * PerMm), std::round(PaperHeightMm * PerMm)};
}

QPointF PlacePicture(const QSizeF& Page, const QSizeF& Picture) {
    // The page's left and top are 0, so (left + width) / 2 is width / 2; kept in the rule's form.
    const double PageLeft = 0, PageTop = 0;
    const double Top =
        Page.height() > Picture.height() ? (PageTop + Page.height()) / 2 - Picture.height() / 2 : 0;
    const double Left =
        Page.width() > Picture.width() ? (PageLeft + Page.width()) / 2 - Picture.width() / 2 : 0;
    return {Left, Top};
}

TPrintReport::TPrintReport() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    using namespace ReportUnits;
    FPrinter->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                        QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                                        QPageLayout::Millimeter));
    FPrinter->setFullPage(false);
}

TPrintReport::~TPrintReport() = default;

bool TPrintReport::LoadPicture(const QString& FileName) {
    QImageReader Reader(FileName);
    QImage Image = Reader.read();
    if (Image.isNull()) return false;
    FPicture = std::move(Image);
    // Auto-size: the view takes the picture's size in pixels, which are report units.
    FPictureSize = QSizeF(FPicture.width(), FPicture.height());
    return true;
}

void TPrintReport::PlacePicture() {
    FPictureTopLeft = ::PlacePicture(ReportPageSize(), FPictureSize);
}

bool TPrintReport::PrepareReport() {
    FPrepared = !FPicture.isNull();
    return FPrepared;
}

void TPrintReport::Render(QPrinter* Printer) const {
    QPainter Painter(Printer);
    if (!Painter.isActive() || !FPrepared) return;
    // The painter's origin is the printable area's corner (the printer is not in full-page mode).
    if (DrawAtScale) {
        const int Resolution = Printer->resolution();
        const QImage Picture = DrawAtScale(Resolution / 96.0);
        const QSizeF Area = Printer->pageLayout().paintRectPixels(Resolution).size();
        const QPointF At(std::max(0.0, (Area.width() - Picture.width()) / 2),
                         std::max(0.0, (Area.height() - Picture.height()) / 2));
        FPrintedRect = QRectF(At, QSizeF(Picture.size()));
        // Pixel for pixel, and kept lossless in a PDF (the engine would store JPEG otherwise).
        Painter.setRenderHint(QPainter::LosslessImageRendering, true);
        Painter.drawImage(At, Picture);
        return;
    }
    const double DevicePerUnit = Printer->resolution() / 96.0;
    Painter.scale(DevicePerUnit, DevicePerUnit);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    Painter.drawImage(QRectF(FPictureTopLeft, FPictureSize), FPicture);
}

void TPrintReport::ShowPreparedReport(QWidget* Parent) {
    QPrintPreviewDialog Preview(FPrinter.get(), Parent);
    Preview.setObjectName("frxPreview");
    Preview.setWindowTitle("Preview");
    QObject::connect(&Preview, &QPrintPreviewDialog::paintRequested, &Preview,
                     [this](QPrinter* Printer) { Render(Printer); });
    // The dialog chooses its own zoom when it first shows; 100 % is set once it is up.
    auto Zoom100 = [&Preview] {
        if (auto* View = Preview.findChild<QPrintPreviewWidget*>()) {
            View->setZoomMode(QPrintPreviewWidget::CustomZoom);
            View->setZoomFactor(1.0);
        }
        // The toolbar's fit buttons would otherwise still show "fit page" pressed.
        for (const char* Name : {"fitWidthAction", "fitPageAction"})
            if (auto* Fit = Preview.findChild<QAction*>(Name)) {
                QActionGroup* Group = Fit->actionGroup();
                if (Group) Group->setExclusive(false);
                Fit->setChecked(false);
                if (Group) Group->setExclusive(true);
            }
    };
    Zoom100();
    Preview.setWindowState(Preview.windowState() | Qt::WindowMaximized);
    QTimer::singleShot(0, &Preview, [this, &Preview, Zoom100] {
        Zoom100();
        if (OnPreviewShown) OnPreviewShown(Preview);
    });
    Preview.exec();
}
