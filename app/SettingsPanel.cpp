// The settings panel's pages and their controls, the colour shapes, the texture picture, the group
// switches and the picture buttons.
#include "app/SettingsPanel.h"

#include "app/StyleGallery.h"
#include "platform/Picture.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

// --- colour shape ------------------------------------------------------------------------------

TColorShape::TColorShape(const QString& Name, QWidget* Parent) : QFrame(Parent) {
    setObjectName(Name);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Click to choose a colour"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Stores the colour without its alpha and raises ColorChanged only for a real change. Setting the
// present colour again is silent, so code that copies colours back and forth does not start a
// chain of updates.
void TColorShape::SetColor(const QColor& Color) {
    // rgb() carries no transparency into the new colour: half-transparent red is stored, and
    // compared, as solid red.
    const QColor Opaque = QColor(Color.rgb());
    if (Opaque == FColor) return;
    FColor = Opaque;
    update();
    emit ColorChanged(FColor);
}

void TColorShape::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel pen on pixel centres, so the edge is sharp and is
    // not cut off at the widget's border.
    const QRectF Box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor Fill = FColor;
    QColor Edge = palette().color(QPalette::Mid);
    // A switched-off shape is drawn faint but still shows its hue. Only the local copies are
    // changed; FColor keeps the full colour for when the shape is enabled again.
    if (!isEnabled()) {
        Fill.setAlpha(70);
        Edge.setAlpha(90);
    }
    Painter.setPen(QPen(Edge, 1));
    Painter.setBrush(Fill);
    Painter.drawRoundedRect(Box, 3, 3);
}

// Reports any button; the panel's handler decides which one counts. That handler runs inside the
// emit and may hold a modal dialog open, so the event is accepted only once the dialog has closed.
// Accepting it keeps the press from going on to the parent widget.
void TColorShape::mousePressEvent(QMouseEvent* Event) {
    emit MouseDown(Event->button());
    Event->accept();
}

// --- texture picture ---------------------------------------------------------------------------

TPicturePreview::TPicturePreview(QWidget* Parent) : QFrame(Parent) {
    setObjectName("imTexturePreview");
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(70);
}

namespace {
// Makes a deep copy, so the preview does not depend on how long the graphic lives.
QImage ImageOf(const TGraphic& Graphic) {
    const TImage32& Source = Graphic.Image;
    // The loader's pixels are B, G, R, A with straight alpha: Qt's ARGB32 on a little-endian machine.
    QImage Image(Source.Width(), Source.Height(), QImage::Format_ARGB32);
    // Copied row by row because the two images may pad their rows differently; only the width
    // times 4 bytes of real pixels are taken.
    for (int Y = 0; Y < Source.Height(); ++Y)
        std::memcpy(Image.scanLine(Y), Source.ScanLine(Y), std::size_t(Source.Width()) * 4);
    return Image;
}
} // namespace

// Loads into a local picture first and touches the members only after that has succeeded.
// PictureChanged is raised even when the same file is loaded again, since its contents may have
// changed on disk.
void TPicturePreview::LoadFromFile(const QString& FileName) {
    TPicture Picture;
    Picture.LoadFromFile(FileName.toStdString()); // throws, leaving this preview as it was
    FImage = ImageOf(*Picture.Graphic());
    FFileName = FileName;
    // The serial counts loads and clears, so a reload of the same file name can still be told from
    // no action at all. ShowGraphic leaves it alone.
    ++FSerial;
    update();
    emit PictureChanged();
}

void TPicturePreview::Clear() {
    // Counted before the early return: clearing an empty preview moves the serial on, though it
    // neither repaints nor raises PictureChanged.
    ++FSerial;
    if (FImage.isNull() && FFileName.isEmpty()) return;
    FImage = QImage();
    FFileName.clear();
    update();
    emit PictureChanged();
}

// Shows a graphic that is already held elsewhere. Unlike LoadFromFile and Clear it raises no
// signal and leaves the serial as it is, so displaying a state is not taken for a user's choice. A
// null or empty graphic gives the "No picture" text; an empty one still passes on its source name.
void TPicturePreview::ShowGraphic(const std::shared_ptr<const TGraphic>& Graphic) {
    FImage = Graphic && !Graphic->Empty() ? ImageOf(*Graphic) : QImage();
    FFileName = Graphic ? QString::fromStdString(Graphic->SourceName) : QString();
    update();
}

// The frame is painted first, then the picture inside it with one pixel of air.
void TPicturePreview::paintEvent(QPaintEvent* Event) {
    QFrame::paintEvent(Event);
    QPainter Painter(this);
    const QRect Inside = contentsRect().adjusted(1, 1, -1, -1);
    if (FImage.isNull()) {
        Painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::PlaceholderText));
        Painter.drawText(Inside, Qt::AlignCenter, tr("No picture"));
        return;
    }
    if (!isEnabled()) Painter.setOpacity(0.4);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is stretched to the whole box, without keeping its proportions.
    Painter.drawImage(Inside, FImage);
}

QStringList TexturePictureFilters() {
    // A free function has no tr() of its own, so the context is named by hand; it must stay
    // "TSettingsPanel" for the texts to be found among the panel's translations.
    return {QCoreApplication::translate("TSettingsPanel", "Windows bitmaps (*.bmp)"),
            QCoreApplication::translate("TSettingsPanel", "PNG pictures (*.png)"),
            QCoreApplication::translate("TSettingsPanel", "JPEG pictures (*.jpg *.jpeg *.jpe)"),
            QCoreApplication::translate("TSettingsPanel", "All pictures (*.bmp *.png *.jpg *.jpeg *.jpe)")};
}

// --- the panel ---------------------------------------------------------------------------------

namespace {
// Parent should be the group the row belongs to: the switches grey the direct children of their
// group, and a caption with another parent would stay lit.
QLabel* Caption(const QString& Name, const QString& Text, QWidget* Parent) {
    auto* Label = new QLabel(Text, Parent);
    Label->setObjectName(Name);
    return Label;
}

// Adds one page holding one group box and returns the box, not the page, since the controls go
// into the box. The page starts without a parent and becomes the tab widget's on addTab. Its
// object name is also used by TTabRows to name the matching button.
QGroupBox* PageGroup(QTabWidget* Pages, const QString& PageName, const QString& Tab, const QString& GroupName,
                     const QString& GroupCaption) {
    auto* Page = new QWidget;
    Page->setObjectName(PageName);
    auto* Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(4, 4, 4, 4);
    auto* Group = new QGroupBox(GroupCaption, Page);
    Group->setObjectName(GroupName);
    Layout->addWidget(Group);
    Pages->addTab(Page, Tab);
    return Group;
}

// Label in the left column, control in the right, rows from the top; the rest stretches.
QGridLayout* Grid(QGroupBox* Group) {
    auto* Layout = new QGridLayout(Group);
    Layout->setContentsMargins(8, 8, 8, 8);
    Layout->setHorizontalSpacing(8);
    Layout->setVerticalSpacing(6);
    Layout->setColumnStretch(1, 1);
    return Layout;
}

// Appends one row. Without a label the control starts in the left column and spans both, which
// suits check boxes, buttons and the picture.
void Row(QGridLayout* Layout, QWidget* Label, QWidget* Control) {
    // One past the last row in use, so the order of the calls is the order on the page.
    const int R = Layout->rowCount();
    if (Label) Layout->addWidget(Label, R, 0);
    // Spin edits have a fixed width and would otherwise sit in the middle of the stretching
    // column; with the empty alignment the other controls may fill their cell.
    const Qt::Alignment Align = qobject_cast<QSpinBox*>(Control) ? Qt::AlignLeft : Qt::Alignment();
    Layout->addWidget(Control, R, Label ? 1 : 0, 1, Label ? 1 : 2, Align);
}

// Gives the surplus height to an empty row below the last one, which keeps the controls together
// at the top. Must come last: this row then counts too, and a later Row would land below the gap.
void Finish(QGridLayout* Layout) {
    Layout->setRowStretch(Layout->rowCount(), 1);
}
} // namespace

// Replaces the tab bar with buttons in rows of PerRow. The buttons are made once from the tabs
// that exist now, so every page must have been added before; a later page would get no button.
// Pages is held by reference and must outlive this widget.
TTabRows::TTabRows(QTabWidget& Pages, int PerRow, QWidget* Parent) : QWidget(Parent), FPages(Pages) {
    setObjectName(Pages.objectName() + "Tabs");
    auto* Layout = new QGridLayout(this);
    Layout->setContentsMargins(2, 2, 2, 0);
    Layout->setSpacing(2);
    for (int I = 0; I < Pages.count(); ++I) {
        auto* Tab = new QToolButton(this);
        Tab->setObjectName(Pages.widget(I)->objectName() + "Tab");
        Tab->setText(Pages.tabText(I)); // keeps the accelerator: Alt+H shows the shadow page
        Tab->setCheckable(true);
        // The buttons share this widget as parent, so checking one clears the others, and a second
        // click on the checked one cannot clear it.
        Tab->setAutoExclusive(true);
        Tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Tab->setChecked(I == Pages.currentIndex());
        // The clicked signal comes from a click or shortcut, not from setChecked, so this and the
        // connection below keep buttons and pages in step without calling each other in a circle.
        connect(Tab, &QToolButton::clicked, &Pages, [&Pages, I] { Pages.setCurrentIndex(I); });
        // Covers page changes made from code. The newly current page's button checks itself, and
        // the exclusive group clears the old one.
        connect(&Pages, &QTabWidget::currentChanged, Tab, [Tab, I](int Current) {
            if (Current == I) Tab->setChecked(true);
        });
        // With three to a row, page 7 goes to row 2, column 1.
        Layout->addWidget(Tab, I / PerRow, I % PerRow);
    }
    Restyle();
}

void TTabRows::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    // A theme switch brings a new palette; the tabs' colours follow it.
    if (Event->type() == QEvent::PaletteChange) Restyle();
}

// Builds the sheet from the application's palette rather than this widget's own, which a style
// sheet can influence. The four colours fill the places in order: hover, checked background,
// border and checked text.
void TTabRows::Restyle() {
    const QPalette Pal = QApplication::palette();
    const QString Sheet = QString("QToolButton { border: 1px solid transparent; border-radius: 4px; padding: 3px 2px; }"
                          "QToolButton:hover { background: %1; }"
                          "QToolButton:checked { background: %2; border-color: %3; color: %4; }")
                      .arg(Pal.color(QPalette::Midlight).name(), Pal.color(QPalette::Base).name(),
                           Pal.color(QPalette::Mid).name(), Pal.color(QPalette::Highlight).name());
    // Setting a style sheet can itself bring a palette change and so lead back here through
    // changeEvent; the comparison ends that circle after one round.
    if (styleSheet() != Sheet) setStyleSheet(Sheet);
}

// Builds the pages, then the button rows over them, then the default choosers. The order of the
// Create calls is the order of the tabs, with one exception: the glow joins the stroke page's
// inner tabs, so CreateGlowPage needs CreateStrokePage to have run. Updates raised by default
// values in here reach nobody outside, as no one can have connected to the panel yet.
TSettingsPanel::TSettingsPanel(QWidget* Parent) : QWidget(Parent) {
    setObjectName("SettingsPanel");
    pgcTexture = new QTabWidget(this);
    pgcTexture->setObjectName("pgcTexture");
    CreateGeneralPage();
    CreateStylesPage();
    CreateShadowPage();
    CreateTexturePage();
    CreateGradualPage();
    CreateOtherPage();
    CreateStrokePage();
    CreateGlowPage();
    CreateInsidePage();
    // The layer styles start switched off, their settings greyed until switched on.
    for (const char* Section : {"gbStroke", "gbStroke2", "gbGlow", "gbInnerShadow", "gbBevel"}) {
        // Looked up by object name and used without a null test, so a section that is renamed in
        // its Create method must be renamed here too.
        auto* Group = findChild<QGroupBox*>(Section);
        // Sets the same state that SectionSwitch gives for "off". A new, unchecked box raises no
        // toggled signal, so this first greying has to be done by hand. The check box itself stays
        // enabled, or the section could never be switched on.
        for (QWidget* Control : Group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QCheckBox*>(Control)) Control->setEnabled(false);
    }
    CreateLayoutPage();
    pgcTexture->setCurrentIndex(0);
    // The TTabRows below takes the bar's place; the tab widget keeps the tab texts, from which the
    // buttons are made.
    pgcTexture->tabBar()->hide();
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    // Made only now, when all nine pages exist: they fill three rows of three.
    Layout->addWidget(new TTabRows(*pgcTexture, 3, this));
    Layout->addWidget(pgcTexture, 1);

    // The default chooser is a replaceable function, so the click handling can run with another
    // source of colours. A cancelled dialog gives an invalid colour, passed on as "none" and
    // distinct from any real choice, black included.
    ChooseColor = [this](const QColor& Initial) -> std::optional<QColor> {
        const QColor Chosen = QColorDialog::getColor(Initial, window(), tr("Color"));
        if (!Chosen.isValid()) return std::nullopt;
        return Chosen;
    };
    ChoosePicture = [this]() -> std::optional<QString> {
        QFileDialog Dialog(window(), tr("Open Picture"));
        Dialog.setObjectName("TntOpenPictureDialog1");
        Dialog.setFileMode(QFileDialog::ExistingFile);
        Dialog.setAcceptMode(QFileDialog::AcceptOpen);
        Dialog.setNameFilters(TexturePictureFilters());
        if (!LastPictureFolder.isEmpty()) Dialog.setDirectory(LastPictureFolder);
        // Cancelling returns before the folder is stored, so the next dialog opens where a picture
        // was last chosen, not where the user last browsed.
        if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return std::nullopt;
        LastPictureFolder = Dialog.directory().absolutePath();
        return Dialog.selectedFiles().first();
    };
}

// Makes a spin edit that reports each change of its value, whether typed, stepped or set from
// code. Min and Max bound the value; Digits affects only the width.
QSpinBox* TSettingsPanel::SpinEdit(const QString& Name, int Min, int Max, int Digits, QWidget* Parent) {
    auto* Edit = new QSpinBox(Parent);
    Edit->setObjectName(Name);
    Edit->setRange(Min, Max);
    // Starts at 0 where the range allows it, else at the minimum: -20 to 20 starts at 0, 50 to
    // 1400 at 50. Set before the connection below, so making the control raises no update.
    Edit->setValue(Min > 0 ? Min : 0);
    Edit->setAccelerated(true);
    // Room for the digits (and sign) the value can take, the arrows beside them.
    const int Chars = Digits + (Min < 0 ? 1 : 0);
    // One width for the panel's spin edits, so that their columns line up from page to page.
    Edit->setFixedWidth(std::max(fontMetrics().horizontalAdvance(QString(Chars, '8')) + 30, 60));
    connect(Edit, &QSpinBox::valueChanged, this, &TSettingsPanel::UpdateControlExecute);
    return Edit;
}

// Update decides whether the button reports at all. Buttons with the same parent exclude each
// other, so each set of choices needs a parent that holds no other set.
QRadioButton* TSettingsPanel::Radio(const QString& Name, const QString& Text, QWidget* Parent, bool Update) {
    auto* Button = new QRadioButton(Text, Parent);
    Button->setObjectName(Name);
    // One event per change: the button that becomes checked reports it, the one that is cleared not.
    if (Update)
        connect(Button, &QRadioButton::toggled, this, [this](bool Checked) {
            // A change of choice toggles two buttons; without this test it would raise two
            // updates, one of them possibly while neither button is checked.
            if (Checked) emit UpdateControlExecute();
        });
    return Button;
}

// A group switch goes through cbShadowClick, which greys the rest of its group and then raises the
// update itself. It must therefore be a direct child of a QGroupBox. A plain box raises the update
// directly.
QCheckBox* TSettingsPanel::Check(const QString& Name, const QString& Text, QWidget* Parent, bool GroupSwitch) {
    auto* Box = new QCheckBox(Text, Parent);
    Box->setObjectName(Name);
    if (GroupSwitch)
        connect(Box, &QCheckBox::toggled, this, [this, Box] { cbShadowClick(Box); });
    else
        connect(Box, &QCheckBox::toggled, this, &TSettingsPanel::UpdateControlExecute);
    return Box;
}

// A click takes a round trip: MouseDown leads to spShadowMouseDown, which asks for a colour and
// sets it, and the resulting ColorChanged raises the update. The shape is captured because the
// signal carries only the button.
TColorShape* TSettingsPanel::Shape(const QString& Name, QWidget* Parent) {
    auto* Result = new TColorShape(Name, Parent);
    // A colour the scripts copy from the toolbar reaches the preview like a picked one.
    connect(Result, &TColorShape::ColorChanged, this, &TSettingsPanel::UpdateControlExecute);
    connect(Result, &TColorShape::MouseDown, this,
            [this, Result](Qt::MouseButton Button) { spShadowMouseDown(Result, Button); });
    return Result;
}

QWidget* TSettingsPanel::CreateGeneralPage() {
    GroupBox1 = PageGroup(pgcTexture, "tsGeneral", tr("&General"), "GroupBox1", QString());
    QGridLayout* L = Grid(GroupBox1);
    Label15 = Caption("Label15", tr("Size:"), GroupBox1);
    seFontSize = SpinEdit("seFontSize", 50, 1400, 4, GroupBox1);
    Row(L, Label15, seFontSize);
    Label13 = Caption("Label13", tr("Foreground Color:"), GroupBox1);
    spForeground = Shape("spForeground", GroupBox1);
    Row(L, Label13, spForeground);
    Label14 = Caption("Label14", tr("Background Color:"), GroupBox1);
    spBackground = Shape("spBackground", GroupBox1);
    spBackground->SetColor(Qt::white);
    Row(L, Label14, spBackground);

    // The quality choices get a box of their own, which is also what makes them exclude one
    // another apart from anything else on the page.
    TntGroupBox1 = new QGroupBox(tr("Quality"), GroupBox1);
    TntGroupBox1->setObjectName("TntGroupBox1");
    auto* Q = new QGridLayout(TntGroupBox1);
    Q->setContentsMargins(8, 6, 8, 6);
    rbHigh = Radio("rbHigh", tr("High"), TntGroupBox1, true);
    rbqNormal = Radio("rbqNormal", tr("Normal"), TntGroupBox1, true);
    rbLow = Radio("rbLow", tr("Low"), TntGroupBox1, true);
    rbNone = Radio("rbNone", tr("None"), TntGroupBox1, true);
    // Checked after the buttons are connected, so this already raises an update during
    // construction.
    rbHigh->setChecked(true);
    Q->addWidget(rbHigh, 0, 0);
    Q->addWidget(rbqNormal, 0, 1);
    Q->addWidget(rbLow, 1, 0);
    Q->addWidget(rbNone, 1, 1);
    L->addWidget(TntGroupBox1, L->rowCount(), 0, 1, 2);

    edFontName = new QLineEdit(GroupBox1);
    edFontName->setObjectName("edFontName");
    Row(L, nullptr, edFontName);
    btntestbtn = new QToolButton(GroupBox1);
    btntestbtn->setObjectName("btntestbtn");
    btntestbtn->setFixedSize(121, 26);
    Row(L, nullptr, btntestbtn);
    Finish(L);
    return GroupBox1;
}

// The gallery fills the page without a group box, so the page is built here rather than by
// PageGroup.
QWidget* TSettingsPanel::CreateStylesPage() {
    auto* Page = new QWidget;
    // TTabRows derives its button's name from this one, as tsSytlesTab; code that looks up either
    // must use this spelling.
    Page->setObjectName("tsSytles");
    auto* Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(2, 2, 2, 2);
    ievPreviewBox = new TStyleGallery(Page);
    // Selecting a style raises the same signal as any other control, so a listener learns that
    // something changed and reads the controls to find out what.
    connect(ievPreviewBox, &TStyleGallery::ImageSelect, this, &TSettingsPanel::UpdateControlExecute);
    Layout->addWidget(ievPreviewBox);
    pgcTexture->addTab(Page, tr("&Styles"));
    return Page;
}

QWidget* TSettingsPanel::CreateShadowPage() {
    gbShadow = PageGroup(pgcTexture, "tsShadow", tr("S&hadow"), "gbShadow", QString());
    QGridLayout* L = Grid(gbShadow);
    // Greys or enables the other direct children of gbShadow, so everything on this page takes the
    // group as its parent.
    cbShadow = Check("cbShadow", tr("Show Shadow"), gbShadow, true);
    Row(L, nullptr, cbShadow);
    Label5 = Caption("Label5", tr("Shadow Color:"), gbShadow);
    spShadow = Shape("spShadow", gbShadow);
    Row(L, Label5, spShadow);
    Label1 = Caption("Label1", tr("Blur:"), gbShadow);
    seShadowBlur = SpinEdit("seShadowBlur", 0, 100, 3, gbShadow);
    Row(L, Label1, seShadowBlur);
    Label2 = Caption("Label2", tr("Alpha:"), gbShadow);
    seShadowAlpha = SpinEdit("seShadowAlpha", 0, 100, 3, gbShadow);
    Row(L, Label2, seShadowAlpha);
    Label3 = Caption("Label3", tr("X Offset:"), gbShadow);
    seOffsetX = SpinEdit("seOffsetX", -20, 20, 2, gbShadow);
    Row(L, Label3, seOffsetX);
    Label4 = Caption("Label4", tr("Y Offset:"), gbShadow);
    seOffsetY = SpinEdit("seOffsetY", -20, 20, 2, gbShadow);
    Row(L, Label4, seOffsetY);
    Finish(L);
    return gbShadow;
}

QWidget* TSettingsPanel::CreateTexturePage() {
    gbTexture = PageGroup(pgcTexture, "tsTexture", tr("&Texture"), "gbTexture", QString());
    QGridLayout* L = Grid(gbTexture);
    cbTexture = Check("cbTexture", tr("Enabled"), gbTexture, true);
    Row(L, nullptr, cbTexture);
    // A mode applies as it is clicked, like every other control of the panel.
    rbTile = Radio("rbTile", tr("Tile"), gbTexture, true);
    rbStretched = Radio("rbStretched", tr("Stretched"), gbTexture, true);
    rbCenter = Radio("rbCenter", tr("Center"), gbTexture, true);
    rbNormal = Radio("rbNormal", tr("Normal"), gbTexture, true);
    // One mode is always chosen, even while the texture is switched off.
    rbTile->setChecked(true);
    // Read once before the four buttons are added, because each addWidget can raise rowCount;
    // reading it again for every button would break up the two-by-two block.
    const int R = L->rowCount();
    L->addWidget(rbTile, R, 0);
    L->addWidget(rbStretched, R, 1);
    L->addWidget(rbCenter, R + 1, 0);
    L->addWidget(rbNormal, R + 1, 1);
    imTexturePreview = new TPicturePreview(gbTexture);
    Row(L, nullptr, imTexturePreview);
    btnOpenPic = new QPushButton(tr("Select &Picture"), gbTexture);
    btnOpenPic->setObjectName("btnOpenPic");
    // The button only starts the loading; the preview changes, and the update is raised, in
    // btnOpenPicClick once a file has been read.
    connect(btnOpenPic, &QPushButton::clicked, this, &TSettingsPanel::btnOpenPicClick);
    Row(L, nullptr, btnOpenPic);
    btnClearPic = new QPushButton(tr("&Clear Picture"), gbTexture);
    btnClearPic->setObjectName("btnClearPic");
    connect(btnClearPic, &QPushButton::clicked, this, &TSettingsPanel::btnClearPicClick);
    Row(L, nullptr, btnClearPic);
    Finish(L);
    return gbTexture;
}

QWidget* TSettingsPanel::CreateGradualPage() {
    gbGradual = PageGroup(pgcTexture, "tsGradual", tr("G&radual"), "gbGradual", QString());
    QGridLayout* L = Grid(gbGradual);
    // Greys the colours and all six directions together, since they are direct children of the
    // group.
    cbGradual = Check("cbGradual", tr("Enable"), gbGradual, true);
    Row(L, nullptr, cbGradual);
    Label10 = Caption("Label10", tr("Start Color:"), gbGradual);
    spStartColor = Shape("spStartColor", gbGradual);
    Row(L, Label10, spStartColor);
    Label6 = Caption("Label6", tr("End Color:"), gbGradual);
    spEndColor = Shape("spEndColor", gbGradual);
    Row(L, Label6, spEndColor);
    rbLeftToRight = Radio("rbLeftToRight", tr("Left To Right"), gbGradual, true);
    rbRightToLeft = Radio("rbRightToLeft", tr("Right To Left"), gbGradual, true);
    rbTopToBottom = Radio("rbTopToBottom", tr("Top To Bottom"), gbGradual, true);
    rbBottomToTop = Radio("rbBottomToTop", tr("Bottom To Top"), gbGradual, true);
    rbCenterToLR = Radio("rbCenterToLR", tr("Center To Left Right"), gbGradual, true);
    rbCenterToTB = Radio("rbCenterToTB", tr("Center To Top Buttom"), gbGradual, true);
    // The six directions share gbGradual as parent and form one exclusive set, so setting another
    // one clears this.
    rbLeftToRight->setChecked(true);
    for (QRadioButton* B : {rbLeftToRight, rbRightToLeft, rbTopToBottom, rbBottomToTop, rbCenterToLR, rbCenterToTB})
        Row(L, nullptr, B);
    Finish(L);
    return gbGradual;
}

// This page has no switch: its settings stay enabled, and a value of 0 is where each spin edit
// starts.
QWidget* TSettingsPanel::CreateOtherPage() {
    gbOther = PageGroup(pgcTexture, "tsOther", tr("&Other"), "gbOther", QString());
    QGridLayout* L = Grid(gbOther);
    Label7 = Caption("Label7", tr("Blur:"), gbOther);
    seBlur = SpinEdit("seBlur", 0, 100, 3, gbOther);
    Row(L, Label7, seBlur);
    Label8 = Caption("Label8", tr("Alpha:"), gbOther);
    seAlpha = SpinEdit("seAlpha", 0, 100, 3, gbOther);
    Row(L, Label8, seAlpha);
    Label12 = Caption("Label12", tr("Angle:"), gbOther);
    // Takes a full turn either way, so -90 and 270 can both be entered; the value is not folded
    // into one range here.
    seAngle = SpinEdit("seAngle", -360, 360, 3, gbOther);
    Row(L, Label12, seAngle);
    Label9 = Caption("Label9", tr("Noise:"), gbOther);
    seNoise = SpinEdit("seNoise", 0, 255, 3, gbOther);
    Row(L, Label9, seNoise);
    Label11 = Caption("Label11", tr("Spray:"), gbOther);
    seSpray = SpinEdit("seSpray", 0, 255, 3, gbOther);
    Row(L, Label11, seSpray);
    // The false makes these three plain settings. As group switches they would grey the whole page
    // when cleared.
    cbOutline = Check("cbOutline", tr("Outline"), gbOther, false);
    cbHorzMirror = Check("cbHorzMirror", tr("HorzMirror"), gbOther, false);
    cbVertMirror = Check("cbVertMirror", tr("VertMirror"), gbOther, false);
    for (QCheckBox* B : {cbOutline, cbHorzMirror, cbVertMirror})
        Row(L, nullptr, B);
    Finish(L);
    return gbOther;
}

// --- the layer styles' pages --------------------------------------------------------------------

namespace {
// A control with its caption and tip in the section's next row.
template <typename TControl> TControl* Tipped(TControl* Control, const QString& Tip) {
    Control->setToolTip(Tip);
    return Control;
}
} // namespace

// Like cbShadowClick, but with the section passed in and a tip on the box. The section's starting
// state is not set here; the panel's constructor greys it once the controls exist.
QCheckBox* TSettingsPanel::SectionSwitch(const QString& Name, const QString& Text, const QString& Tip,
                                         QGroupBox* Section) {
    auto* Box = new QCheckBox(Text, Section);
    Box->setObjectName(Name);
    Box->setToolTip(Tip);
    connect(Box, &QCheckBox::toggled, this, [this, Box, Section](bool On) {
        // The children are collected at each toggle, not when the switch is made, so controls
        // added to the section later are included. The update follows only after they have their
        // new state.
        for (QWidget* Control : Section->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (Control != Box) Control->setEnabled(On);
        emit UpdateControlExecute();
    });
    return Box;
}

QWidget* TSettingsPanel::CreateStrokePage() {
    // The two rings (and the glow, see CreateGlowPage) share the page, one tab each, so that the page
    // is no taller than the others.
    auto* Page = new QWidget;
    Page->setObjectName("tsStroke");
    auto* Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(4, 4, 4, 4);
    auto* Rings = new QTabWidget(Page);
    Rings->setObjectName("pgcStroke");
    // The two rings differ only in names and texts, so one loop builds both from this table.
    const struct {
        const char* Prefix;
        QString Title, Switch, Tip;
    } Sections[] = {
        {"Stroke", tr("Stroke"), tr("Show Stroke"), tr("A ring of colour around the characters, behind their fill")},
        {"Stroke2", tr("Second Stroke"), tr("Show Second Stroke"),
         tr("A second ring outside the first, for a double outline")},
    };
    for (const auto& R : Sections) {
        // Each object name is put together from the prefix: "Stroke2" gives gbStroke2, cbStroke2,
        // laStroke2Width, seStroke2Width and spStroke2. The constructor finds the sections by
        // these names, so a changed prefix must be followed there.
        const QString P = R.Prefix;
        auto* Section = new QGroupBox(Rings);
        Section->setObjectName("gb" + P);
        Section->setFlat(true);
        QGridLayout* L = Grid(Section);
        Row(L, nullptr, SectionSwitch("cb" + P, R.Switch, R.Tip, Section));
        // The width starts at 1, the lowest value allowed: a ring that is not wanted is switched
        // off rather than set to width 0.
        Row(L, Caption("la" + P + "Width", tr("Width:"), Section),
            Tipped(SpinEdit("se" + P + "Width", 1, 100, 3, Section), tr("Width of the ring in pixels")));
        Row(L, Caption("la" + P + "Color", tr("Color:"), Section), Shape("sp" + P, Section));
        Row(L, Caption("la" + P + "Alpha", tr("Alpha:"), Section),
            Tipped(SpinEdit("se" + P + "Alpha", 0, 100, 3, Section), tr("Opacity of the ring in percent")));
        Finish(L);
        Rings->addTab(Section, R.Title);
    }
    Layout->addWidget(Rings);
    pgcTexture->addTab(Page, tr("Str&oke"));
    return Page;
}

// Adds no page to pgcTexture and so no button to the rows; it returns the section itself, where
// the stroke and inside pages return the whole page.
QWidget* TSettingsPanel::CreateGlowPage() {
    // The glow lies outside the strokes: a third tab of their page, which keeps the page list short
    // enough for the panel's height.
    auto* Rings = findChild<QTabWidget*>("pgcStroke");
    auto* G = new QGroupBox(Rings);
    G->setObjectName("gbGlow");
    G->setFlat(true);
    QGridLayout* L = Grid(G);
    Row(L, nullptr, SectionSwitch("cbGlow", tr("Show Glow"), tr("A soft halo around the characters and their strokes"), G));
    Row(L, Caption("laGlowSize", tr("Size:"), G),
        Tipped(SpinEdit("seGlowSize", 1, 100, 3, G), tr("How far the glow reaches, in pixels")));
    Row(L, Caption("laGlowColor", tr("Color:"), G), Shape("spGlow", G));
    Row(L, Caption("laGlowAlpha", tr("Alpha:"), G),
        Tipped(SpinEdit("seGlowAlpha", 0, 100, 3, G), tr("Opacity of the glow in percent")));
    Finish(L);
    Rings->addTab(G, tr("Glow"));
    return G;
}

QWidget* TSettingsPanel::CreateInsidePage() {
    // Both styles drawn on the fill, one tab each.
    auto* Page = new QWidget;
    Page->setObjectName("tsInside");
    auto* Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(4, 4, 4, 4);
    auto* Styles = new QTabWidget(Page);
    Styles->setObjectName("pgcInside");

    // The two sections are separate group boxes, so each switch greys its own settings and leaves
    // the other tab as it is.
    auto* G = new QGroupBox(Styles);
    G->setObjectName("gbInnerShadow");
    G->setFlat(true);
    QGridLayout* L = Grid(G);
    Row(L, nullptr,
        SectionSwitch("cbInnerShadow", tr("Show Inner Shadow"),
                      tr("A shadow inside the characters, as if they were cut into the surface"), G));
    Row(L, Caption("laInnerShadowColor", tr("Color:"), G), Shape("spInnerShadow", G));
    Row(L, Caption("laInnerShadowBlur", tr("Blur:"), G),
        Tipped(SpinEdit("seInnerShadowBlur", 0, 50, 2, G), tr("How far the shadow's edge softens, in pixels")));
    Row(L, Caption("laInnerShadowAlpha", tr("Alpha:"), G),
        Tipped(SpinEdit("seInnerShadowAlpha", 0, 100, 3, G), tr("Opacity of the shadow in percent")));
    Row(L, Caption("laInnerShadowX", tr("X Offset:"), G),
        Tipped(SpinEdit("seInnerShadowX", -20, 20, 2, G), tr("Shift of the shadow to the right (negative: left)")));
    Row(L, Caption("laInnerShadowY", tr("Y Offset:"), G),
        Tipped(SpinEdit("seInnerShadowY", -20, 20, 2, G), tr("Shift of the shadow downwards (negative: up)")));
    Finish(L);
    Styles->addTab(G, tr("Inner Shadow"));

    auto* B = new QGroupBox(Styles);
    B->setObjectName("gbBevel");
    B->setFlat(true);
    // L now stands for the bevel's grid; from here on a row must name B, not G, as the parent of
    // its controls.
    L = Grid(B);
    Row(L, nullptr, SectionSwitch("cbBevel", tr("Show Bevel"), tr("Raise the characters and light them from one side"), B));
    Row(L, Caption("laBevelDepth", tr("Depth:"), B),
        Tipped(SpinEdit("seBevelDepth", 0, 100, 3, B), tr("Strength of the light and shade in percent")));
    Row(L, Caption("laBevelSize", tr("Size:"), B),
        Tipped(SpinEdit("seBevelSize", 1, 50, 2, B), tr("Width of the slope from the edge inwards, in pixels")));
    // Both signs are accepted, so a direction can be given either way round: -90 means the same as
    // 270, light from below.
    Row(L, Caption("laBevelAngle", tr("Light:"), B),
        Tipped(SpinEdit("seBevelAngle", -360, 360, 3, B),
               tr("Direction the light comes from, in degrees (90: from above, 135: from the upper left)")));
    Row(L, Caption("laBevelHighlight", tr("Highlight:"), B), Shape("spBevelHighlight", B));
    Row(L, Caption("laBevelShadow", tr("Shadow:"), B), Shape("spBevelShadow", B));
    Finish(L);
    Styles->addTab(B, tr("Bevel"));

    Layout->addWidget(Styles);
    pgcTexture->addTab(Page, tr("&Inside"));
    return Page;
}

// Has no switch for the page. Its neutral state is made of values instead: letter spacing 0, line
// spacing 100, no vertical text and no warp.
QWidget* TSettingsPanel::CreateLayoutPage() {
    gbLayout = PageGroup(pgcTexture, "tsLayout", tr("Text &Layout"), "gbLayout", QString());
    QGridLayout* L = Grid(gbLayout);
    laLetterSpacing = Caption("laLetterSpacing", tr("Letter spacing:"), gbLayout);
    seLetterSpacing = SpinEdit("seLetterSpacing", -100, 1000, 4, gbLayout);
    seLetterSpacing->setToolTip(tr("Extra space between two characters, in pixels; negative values draw them closer"));
    Row(L, laLetterSpacing, seLetterSpacing);
    laLineSpacing = Caption("laLineSpacing", tr("Line spacing:"), gbLayout);
    seLineSpacing = SpinEdit("seLineSpacing", 10, 1000, 4, gbLayout);
    // Needed because SpinEdit would start this range at its minimum of 10, which would push the
    // lines into each other.
    seLineSpacing->setValue(100);
    seLineSpacing->setToolTip(tr("Distance from one line (or column) to the next, in percent of the font's line "
                                 "height; 100 % is the font's own"));
    Row(L, laLineSpacing, seLineSpacing);
    cbVertical = Check("cbVertical", tr("Vertical text"), gbLayout, false);
    cbVertical->setToolTip(tr("Characters from top to bottom, lines as columns from right to left, with the "
                              "font's vertical punctuation"));
    Row(L, nullptr, cbVertical);
    // A box inside the layout group keeps the three warp choices exclusive among themselves and
    // sets them off from the spacing controls.
    auto* Warp = new QGroupBox(tr("Warp"), gbLayout);
    Warp->setObjectName("gbWarp");
    auto* W = new QGridLayout(Warp);
    W->setContentsMargins(8, 6, 8, 6);
    rbWarpNone = Radio("rbWarpNone", tr("None"), Warp, true);
    rbWarpArc = Radio("rbWarpArc", tr("Arc"), Warp, true);
    rbWarpWave = Radio("rbWarpWave", tr("Wave"), Warp, true);
    rbWarpNone->setChecked(true);
    rbWarpNone->setToolTip(tr("A straight baseline"));
    rbWarpArc->setToolTip(tr("Bend each line along a circular arc"));
    rbWarpWave->setToolTip(tr("Bend each line along one wave"));
    W->addWidget(rbWarpNone, 0, 0);
    W->addWidget(rbWarpArc, 0, 1);
    W->addWidget(rbWarpWave, 1, 0);
    laWarpAmount = Caption("laWarpAmount", tr("Amount:"), Warp);
    // Runs to both sides of 0, where it starts, so choosing Arc or Wave alone leaves the amount at
    // 0 until it is changed. It stays enabled under None as well.
    seWarpAmount = SpinEdit("seWarpAmount", -100, 100, 3, Warp);
    seWarpAmount->setToolTip(tr("Arc: the bend (100 % a half circle, negative bends the other way); "
                                "wave: the height of the wave in percent of the font size"));
    W->addWidget(laWarpAmount, 2, 0);
    W->addWidget(seWarpAmount, 2, 1, Qt::AlignLeft);
    // Added directly, not through Row, but by the same rule: the next free row, across both
    // columns.
    L->addWidget(Warp, L->rowCount(), 0, 1, 2);
    Finish(L);
    return gbLayout;
}

// Serves every colour shape of the panel; the sender tells which one is to change. Other mouse
// buttons, a sender that is no shape and an unset chooser are ignored.
void TSettingsPanel::spShadowMouseDown(QObject* Sender, Qt::MouseButton Button) {
    auto* Target = qobject_cast<TColorShape*>(Sender);
    if (Button != Qt::LeftButton || !Target || !ChooseColor) return;
    const std::optional<QColor> Chosen = ChooseColor(Target->Color());
    // A cancelled choice leaves the colour alone and raises no update.
    if (!Chosen) return;
    // One update either way: a new colour raises it through the shape's change.
    if (QColor(Chosen->rgb()) == Target->Color())
        emit UpdateControlExecute();
    else
        Target->SetColor(*Chosen);
}

// Handles the switches made by Check with GroupSwitch set: shadow, texture and gradual. The group
// is taken from the switch's parent, so one handler serves them all.
void TSettingsPanel::cbShadowClick(QObject* Sender) {
    auto* Switch = qobject_cast<QCheckBox*>(Sender);
    if (!Switch) return;
    auto* Group = qobject_cast<QGroupBox*>(Switch->parentWidget());
    if (!Group) return;
    const bool On = Switch->isChecked();
    // Direct children are enough, since disabling a widget disables what lies inside it. The
    // switch is left out so that it can be turned on again.
    for (QWidget* Control : Group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (Control != Switch) Control->setEnabled(On);
    // Raised for off as well as on, after the controls have their new state.
    emit UpdateControlExecute();
}

// Asks for a file, loads it into the preview and then raises the update. No chooser or a cancelled
// dialog ends it with nothing changed.
void TSettingsPanel::btnOpenPicClick() {
    if (!ChoosePicture) return;
    const std::optional<QString> File = ChoosePicture();
    if (!File) return;
    try {
        // Raises the preview's PictureChanged on success, so its listeners hear of the new picture
        // before the update below goes out.
        imTexturePreview->LoadFromFile(*File);
    } catch (const std::exception& E) {
        // The preview still holds its former picture here, so the failure is reported, if anyone
        // has set ReportError, and no update is raised.
        if (ReportError) ReportError(QString::fromUtf8(E.what()));
        return;
    }
    emit UpdateControlExecute();
}

void TSettingsPanel::btnClearPicClick() {
    imTexturePreview->Clear();
    // Raised even when there was no picture to clear; the preview's serial has moved on in that
    // case too.
    emit UpdateControlExecute();
}
