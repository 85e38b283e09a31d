// The all-fonts chooser. Previews are drawn a few at a time from a zero timer, so the dialog opens at
// once even with hundreds of families installed.
#include "app/FontChooser.h"

#include "platform/TextRasterizer.h"
#include "render/AACtrls/AALabel.h"
#include "render/AACtrls/ScaledPicture.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int PreviewTextHeight = 36;
constexpr QSize PreviewSize(150, 48);
// Limits the work of one timer tick, so that typing and scrolling are handled between batches.
constexpr int PreviewsPerTick = 6;
constexpr int CjkRole = Qt::UserRole + 1;

QImage PreviewOf(const TBitmap24& Bitmap) {
    QImage Cell(PreviewSize, QImage::Format_RGB32);
    Cell.fill(Qt::white);
    // An empty bitmap has no first row or corner pixel to read, so the plain white cell is
    // returned before either is touched.
    if (Bitmap.Empty()) return Cell;
    // This image only refers to the bitmap's rows, so the bitmap must outlive it; the stride is
    // passed because its rows may be padded. The scaled or copied image made below has pixels of
    // its own.
    const QImage Picture(Bitmap.ScanLine(0), Bitmap.Width(), Bitmap.Height(), Bitmap.Stride(), QImage::Format_BGR888);
    // Red is in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255. Filling the cell
    // with the corner colour lets the picture's background run on to the edges of the cell.
    const std::uint32_t Corner = Bitmap.Pixel(0, 0);
    Cell.fill(QColor(int(Corner & 0xFF), int((Corner >> 8) & 0xFF), int((Corner >> 16) & 0xFF)));
    // Pictures are only ever shrunk. One of 300 x 48 becomes 150 x 24 and is then drawn 12 pixels
    // down, at the left edge; a smaller one keeps its size.
    const QImage Fitted = Picture.width() > PreviewSize.width() || Picture.height() > PreviewSize.height()
                              ? Picture.scaled(PreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : Picture.copy();
    QPainter Painter(&Cell);
    Painter.drawImage(0, (PreviewSize.height() - Fitted.height()) / 2, Fitted);
    return Cell;
}
} // namespace

// Lists the families that FamiliesCovering returns for the label's caption, each with a blank
// icon, and leaves the drawing of previews to the timer.
TFontChooser::TFontChooser(const TAALabel& Label, QWidget* Parent) : QDialog(Parent), FLabel(Label) {
    setObjectName("dlgAllFonts");
    setWindowTitle(tr("All Fonts"));
    auto* Layout = new QVBoxLayout(this);
    edSearch = new QLineEdit(this);
    edSearch->setObjectName("edFontSearch");
    edSearch->setPlaceholderText(tr("Search fonts"));
    edSearch->setClearButtonEnabled(true);
    Layout->addWidget(edSearch);
    lbFamilies = new QListWidget(this);
    lbFamilies->setObjectName("lbFontFamilies");
    lbFamilies->setIconSize(PreviewSize);
    lbFamilies->setUniformItemSizes(true);
    lbFamilies->setSelectionMode(QAbstractItemView::SingleSelection);
    Layout->addWidget(lbFamilies, 1);
    laCount = new QLabel(this);
    laCount->setObjectName("laFontCount");
    Layout->addWidget(laCount);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lbFamilies, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    QPushButton* Ok = Buttons->button(QDialogButtonBox::Ok);
    Ok->setEnabled(false);
    // Connected before SelectFamily is called below, so selecting the current face enables OK. If
    // that face is not in the list, OK stays disabled until the user picks a row.
    connect(lbFamilies, &QListWidget::itemSelectionChanged, this,
            [this, Ok] { Ok->setEnabled(!ChosenFamily().isEmpty()); });

    const QString CurrentFace = QString::fromStdString(Label.Font().Name);
    for (const TTextRasterizer::TFamily& F : TTextRasterizer::Instance().FamiliesCovering(Label.Caption())) {
        const QString Name = QString::fromStdString(F.Name);
        FFamilies << Name;
        // Passing the list as parent appends the item and gives the list ownership of it.
        auto* Item = new QListWidgetItem(Name, lbFamilies);
        Item->setData(CjkRole, F.Cjk);
        // The blank picture has the full preview size, so the names do not move when the real
        // previews arrive.
        QImage Blank(PreviewSize, QImage::Format_RGB32);
        Blank.fill(Qt::white);
        Item->setIcon(QIcon(QPixmap::fromImage(Blank)));
        Item->setSizeHint(QSize(PreviewSize.width() + 200, PreviewSize.height() + 6));
    }
    laCount->setText(tr("Fonts that can draw the whole text: %1").arg(FFamilies.size()));
    connect(edSearch, &QLineEdit::textChanged, this, &TFontChooser::ApplyFilter);
    SelectFamily(CurrentFace);
    FPreviewTimer = new QTimer(this);
    // A timer with interval 0 fires whenever the event loop has nothing else waiting, so input and
    // painting go first.
    FPreviewTimer->setInterval(0);
    connect(FPreviewTimer, &QTimer::timeout, this, &TFontChooser::DrawSomePreviews);
    FPreviewTimer->start();
    resize(460, 520);
}

QStringList TFontChooser::ShownFamilies() const {
    QStringList Shown;
    for (int Row = 0; Row < lbFamilies->count(); ++Row)
        if (!lbFamilies->item(Row)->isHidden()) Shown << lbFamilies->item(Row)->text();
    return Shown;
}

// Filtering hides rows without deselecting them, so a selected row that is hidden counts as no
// choice. An empty result means that no visible row is selected.
QString TFontChooser::ChosenFamily() const {
    const QList<QListWidgetItem*> Selected = lbFamilies->selectedItems();
    return Selected.isEmpty() || Selected.front()->isHidden() ? QString() : Selected.front()->text();
}

// The name must match exactly, including case, and the row must be visible. On false the previous
// selection is left as it was.
bool TFontChooser::SelectFamily(const QString& Family) {
    for (int Row = 0; Row < lbFamilies->count(); ++Row) {
        QListWidgetItem* Item = lbFamilies->item(Row);
        if (Item->text() == Family && !Item->isHidden()) {
            lbFamilies->setCurrentItem(Item);
            Item->setSelected(true);
            lbFamilies->scrollToItem(Item);
            return true;
        }
    }
    return false;
}

void TFontChooser::ApplyFilter(const QString& Text) {
    // simplified() trims the ends and joins runs of spaces, so "  noto   sans " finds "Noto Sans
    // Mono". A text of spaces alone becomes empty and shows every row.
    const QString Wanted = Text.simplified();
    for (int Row = 0; Row < lbFamilies->count(); ++Row) {
        QListWidgetItem* Item = lbFamilies->item(Row);
        Item->setHidden(!Wanted.isEmpty() && !Item->text().contains(Wanted, Qt::CaseInsensitive));
    }
}

// Only the face name is replaced in the font that SmallPicture hands to the callback; the other
// font settings stay. If drawing throws, Picture stays empty and PreviewOf returns a white cell.
void TFontChooser::DrawPreview(int Row) {
    QListWidgetItem* Item = lbFamilies->item(Row);
    const std::string Face = Item->text().toStdString();
    TBitmap24 Picture;
    try {
        Picture = SmallPicture(
            FLabel,
            [&](TAALabelEngine& Look) {
                TFont F = Look.Font();
                F.Name = Face;
                Look.SetFont(F);
            },
            PreviewTextHeight);
    } catch (const std::exception&) {
        // A face that cannot be drawn keeps its blank preview; the name is still there to choose.
    }
    Item->setIcon(QIcon(QPixmap::fromImage(PreviewOf(Picture))));
}

// FNextPreview carries the position from tick to tick: 13 families are drawn as 6, 6 and 1. The
// timer has to be stopped at the end, since at interval 0 it would otherwise keep the event loop
// busy.
void TFontChooser::DrawSomePreviews() {
    for (int K = 0; K < PreviewsPerTick && FNextPreview < lbFamilies->count(); ++K)
        DrawPreview(FNextPreview++);
    if (FNextPreview >= lbFamilies->count()) FPreviewTimer->stop();
}

// Draws the remaining previews at once, from where the timer got to, so no row is drawn twice.
void TFontChooser::DrawAllPreviews() {
    while (FNextPreview < lbFamilies->count())
        DrawPreview(FNextPreview++);
    FPreviewTimer->stop();
}
