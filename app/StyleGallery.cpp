// The style gallery and the style combo.
#include "app/StyleGallery.h"

#include <QAbstractItemView>
#include <QPainter>

namespace {
// Turns picture files into equal square thumbnails and shows them in two places. The gallery owns
// the data: each list item holds its text and, under this role, the thumbnail as a QImage. The
// combo's delegate keeps a reference to the gallery and fetches pictures by row, so combo rows
// must match gallery rows and the gallery must outlive the delegate's use. FFromCode is raised
// around the gallery's own changes, so that only the user's selections reach ImageSelect.
constexpr int PictureRole = Qt::UserRole + 1;

// The picture scaled to fit the thumbnail square, centred on white, so every cell lines up.
QImage ThumbnailOf(const QImage& Source, int Size) {
    QImage Cell(Size, Size, QImage::Format_RGB32);
    Cell.fill(Qt::white);
    if (Source.isNull()) return Cell;
    // Only shrinks, never enlarges: with Size 76, a 200x100 picture becomes 76x38 and is drawn at
    // (0, 19), while a 40x20 one keeps its size and lands at (18, 28).
    const QImage Fitted = Source.width() > Size || Source.height() > Size
                              ? Source.scaled(Size, Size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : Source;
    QPainter Painter(&Cell);
    Painter.drawImage((Size - Fitted.width()) / 2, (Size - Fitted.height()) / 2, Fitted);
    return Cell;
}
} // namespace

TStyleGallery::TStyleGallery(QWidget* Parent) : QListWidget(Parent) {
    setObjectName("ievPreviewBox");
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setWordWrap(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(ThumbnailSize, ThumbnailSize));
    setGridSize(QSize(ThumbnailSize + 14, ThumbnailSize + 36));
    setSpacing(2);
    setMouseTracking(true);
    // The selection, not the current row: Qt moves the current row before it selects.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // Losing the selection fires this signal too; the row is then -1 and nothing is emitted.
        const int Row = SelectedIndex();
        if (!FFromCode && Row >= 0) emit ImageSelect(Row);
    });
}

void TStyleGallery::Clear() {
    FFromCode = true;
    clear();
    FFromCode = false;
}

void TStyleGallery::AppendFile(const QString& Path) {
    // An unreadable file loads as a null image, which becomes a plain white cell.
    const QImage Thumb = ThumbnailOf(QImage(Path), ThumbnailSize);
    auto* Item = new QListWidgetItem(QIcon(QPixmap::fromImage(Thumb)), QString());
    Item->setData(PictureRole, Thumb);
    Item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The item is filled before it is added; the flag silences any selection change the insertion
    // causes.
    FFromCode = true;
    addItem(Item);
    FFromCode = false;
}

void TStyleGallery::SetImageText(int Index, const QString& Text) {
    if (QListWidgetItem* Item = item(Index)) {
        Item->setText(Text);
        Item->setToolTip(Text);
    }
}

QString TStyleGallery::ImageText(int Index) const {
    const QListWidgetItem* Item = item(Index);
    return Item ? Item->text() : QString();
}

QImage TStyleGallery::Picture(int Index) const {
    const QListWidgetItem* Item = item(Index);
    return Item ? Item->data(PictureRole).value<QImage>() : QImage();
}

int TStyleGallery::SelectedIndex() const {
    const QList<QListWidgetItem*> Selected = selectedItems();
    return Selected.isEmpty() ? -1 : row(Selected.first());
}

void TStyleGallery::SetSelectedIndex(int Index) {
    // An index of -1 is ignored as well, so this cannot clear the selection.
    if (Index < 0 || Index >= count()) return;
    FFromCode = true;
    setCurrentRow(Index, QItemSelectionModel::ClearAndSelect);
    FFromCode = false;
    scrollToItem(item(Index));
}

// --- the combo ---------------------------------------------------------------------------------

TStyleComboDelegate::TStyleComboDelegate(const TStyleGallery& Gallery, QObject* Parent)
    : QStyledItemDelegate(Parent), FGallery(Gallery) {}

void TStyleComboDelegate::DrawItem(QPainter& Painter, int Index, QRect Rect) const {
    if (Index < 0 || Index >= FGallery.ImageCount()) return;
    const QImage Picture = FGallery.Picture(Index);
    Painter.drawImage(Rect.topLeft(), Picture);
    Painter.save();
    // The frames take the brush colour that paint sets to the row's background, so they cover the
    // picture's outer two pixels like a margin.
    Painter.setPen(Painter.brush().color());
    Painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the given width and height, hence the -1 to stay
    // inside Rect.
    Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
    Rect.adjust(1, 1, -1, -1);
    Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
    Painter.restore();
}

void TStyleComboDelegate::MeasureItem(int Index, int& Height) const {
    if (Index < 0 || Index >= FGallery.ImageCount()) return;
    Height = FGallery.Picture(Index).height();
}

void TStyleComboDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                const QModelIndex& Index) const {
    const bool Selected = Option.state & QStyle::State_Selected;
    const QPalette& Pal = Option.palette;
    Painter->fillRect(Option.rect, Selected ? Pal.highlight() : Pal.base());
    // Must precede DrawItem, which reads its frame colour from this brush.
    Painter->setBrush(Selected ? Pal.highlight() : Pal.base());
    // A row without a thumbnail gives a null picture of width 0, so its text starts 8 pixels from
    // the left edge.
    const int Side = FGallery.Picture(Index.row()).width();
    DrawItem(*Painter, Index.row(), QRect(Option.rect.topLeft(), QSize(Side, Option.rect.height())));
    Painter->setPen(Selected ? Pal.highlightedText().color() : Pal.text().color());
    const QRect TextRect = Option.rect.adjusted(Side + 8, 0, -4, 0);
    Painter->drawText(TextRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                      Index.data(Qt::DisplayRole).toString());
}

QSize TStyleComboDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
    int Height = Size.height();
    // Replaces the text height with the picture's, 76 for an appended thumbnail; a row outside the
    // gallery keeps the text height.
    MeasureItem(Index.row(), Height);
    const int Side = FGallery.Picture(Index.row()).width();
    // The 12 is paint's gap of 8 before the text plus its margin of 4 after it: a base width of
    // 100 with a 76 picture gives 188.
    return {std::max(Size.width() + Side + 12, 180), Height};
}

TStyleCombo::TStyleCombo(const TStyleGallery& Gallery, QWidget* Parent)
    : QComboBox(Parent), FDelegate(new TStyleComboDelegate(Gallery, this)) {
    setObjectName("dxbStyle");
    setItemDelegate(FDelegate);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(9);
    view()->setMinimumWidth(220);
}

void TStyleCombo::hidePopup() {
    // The popup closes first, so CloseUp handlers run with the list already hidden; the signal
    // carries no choice and also follows a popup dismissed without one.
    QComboBox::hidePopup();
    emit CloseUp();
}
