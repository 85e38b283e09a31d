// The preset gallery: thumbnails drawn by the engine, so a thumbnail is what the preview will show.
#include "app/PresetGallery.h"

#include "render/AACtrls/AALabel.h"
#include "render/AAEngine/PresetLook.h"

#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Item data slot that keeps the thumbnail as a QImage beside the icon; ShowThumbnails fills it and
// Thumbnail reads it back.
constexpr int PictureRole = Qt::UserRole + 1;

// The engine's picture fitted into the thumbnail, centred on the look's own background colour
// (the picture's corner), so the cells line up.
QImage ThumbnailOf(const TBitmap24& Bitmap) {
    const QSize Size = TPresetGallery::ThumbnailSize;
    QImage Cell(Size, QImage::Format_RGB32);
    Cell.fill(Qt::white);
    // An empty bitmap gives a plain white cell; returning here also keeps ScanLine(0) and Pixel(0,
    // 0) from being asked of a bitmap without pixels.
    if (Bitmap.Empty()) return Cell;
    // Wraps the bitmap's own memory without copying it, so it may be used only while Bitmap lives.
    // The stride is passed because rows can be longer than width times 3.
    const QImage Picture(Bitmap.ScanLine(0), Bitmap.Width(), Bitmap.Height(), Bitmap.Stride(), QImage::Format_BGR888);
    const std::uint32_t Corner = Bitmap.Pixel(0, 0);
    // Pixel carries red in its lowest byte, then green, then blue.
    Cell.fill(QColor(int(Corner & 0xFF), int((Corner >> 8) & 0xFF), int((Corner >> 16) & 0xFF)));
    // Pictures are shrunk but never enlarged: 208 x 64 becomes 104 x 32, while 80 x 44 keeps its
    // size and is drawn at (12, 10).
    const QImage Fitted = Picture.width() > Size.width() || Picture.height() > Size.height()
                              ? Picture.scaled(Size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : Picture.copy();
    QPainter Painter(&Cell);
    Painter.drawImage((Size.width() - Fitted.width()) / 2, (Size.height() - Fitted.height()) / 2, Fitted);
    return Cell;
}
} // namespace

TPresetGallery::TPresetGallery(QWidget* Parent) : QWidget(Parent) {
    setObjectName("PresetGallery");
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->setSpacing(4);
    lvPresets = new QListWidget(this);
    lvPresets->setObjectName("lvPresets");
    lvPresets->setViewMode(QListView::IconMode);
    lvPresets->setMovement(QListView::Static);
    lvPresets->setResizeMode(QListView::Adjust);
    lvPresets->setWrapping(true);
    lvPresets->setWordWrap(true);
    lvPresets->setUniformItemSizes(true);
    lvPresets->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPresets->setIconSize(ThumbnailSize);
    // 116 x 98 for each cell: the thumbnail plus a margin, with the extra height left for the name
    // below it.
    lvPresets->setGridSize(QSize(ThumbnailSize.width() + 12, ThumbnailSize.height() + 34));
    lvPresets->setSpacing(2);
    Layout->addWidget(lvPresets, 1);
    btnSaveLook = new QPushButton(tr("Save Look As Preset\u2026"), this);
    btnSaveLook->setObjectName("btnSaveLookAsPreset");
    Layout->addWidget(btnSaveLook);
    // A click on the chosen preset again applies it again (after other changes), so clicks, not the
    // selection, are the choice.
    connect(lvPresets, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) { emit PresetChosen(lvPresets->row(Item)); });
    // Enter on the current item arrives as an activation, not as a click, so it needs a connection
    // of its own.
    connect(lvPresets, &QListWidget::itemActivated, this, [this](QListWidgetItem* Item) { emit PresetChosen(lvPresets->row(Item)); });
    connect(btnSaveLook, &QPushButton::clicked, this, &TPresetGallery::SaveLookClicked);
}

QString TPresetGallery::ShownName(const TPreset& Preset) {
    // The Chinese name needs both a Chinese default locale and a preset that has one; otherwise
    // the plain name is used, so a preset without a translation still gets a caption.
    if (!Preset.NameZh.empty() && QLocale().language() == QLocale::Chinese) return QString::fromStdString(Preset.NameZh);
    return QString::fromStdString(Preset.Name);
}

void TPresetGallery::SetPresets(std::vector<TPreset> Presets) {
    FPresets = std::move(Presets);
    const QSignalBlocker Quiet(lvPresets);
    lvPresets->clear();
    for (const TPreset& P : FPresets) {
        auto* Item = new QListWidgetItem(ShownName(P));
        Item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        Item->setToolTip(P.BuiltIn ? ShownName(P) : tr("%1 (your own: %2)").arg(ShownName(P), QString::fromStdString(P.File)));
        lvPresets->addItem(Item);
    }
}

void TPresetGallery::ShowThumbnails(const TAALabel& Label) {
    for (int I = 0; I < Count(); ++I) {
        TBitmap24 Picture;
        try {
            // If this throws, Picture stays empty and ThumbnailOf turns it into the white cell;
            // the loop goes on with the next preset.
            Picture = PresetPicture(Label, FPresets[std::size_t(I)], ThumbnailTextHeight);
        } catch (const std::exception&) {
            // A look that cannot be drawn now (a memory limit) keeps a blank cell; applying it says why.
        }
        const QImage Thumb = ThumbnailOf(Picture);
        QListWidgetItem* Item = lvPresets->item(I);
        Item->setIcon(QIcon(QPixmap::fromImage(Thumb)));
        Item->setData(PictureRole, Thumb);
    }
}

QImage TPresetGallery::Thumbnail(int Index) const {
    const QListWidgetItem* Item = lvPresets->item(Index);
    // An index outside the list has no item and gives a null image, as does a row whose thumbnail
    // has not been drawn yet.
    return Item ? Item->data(PictureRole).value<QImage>() : QImage();
}

int TPresetGallery::IndexOf(const QString& Name) const {
    const TPreset* P = FindPreset(FPresets, Name.toStdString());
    // FindPreset's result points into FPresets, so its distance from the first element is the row.
    return P ? int(P - FPresets.data()) : -1;
}
