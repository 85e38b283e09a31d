// The outline window: its layout, the writer's entry points and the viewer's controls.
#include "export/EpsOutlineForm.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Together these sizes give the window its first size: 373 + 2 wide and 93 + 339 + 2 + 19 high, so
// 375 x 453. The paint area sits at (1, 1), so its bounds come to {1, 1, 374, 340}, the value of
// DesignPaintBounds in OutlineEps.h. Change both together, or the window and the headless export
// place the same text differently.
constexpr int ToolPanelHeight = 93;
constexpr int StatusBarHeight = 19;
constexpr QSize DesignPaintSize(373, 339);
const char16_t TestText[] = u"\u6D4B\u8BD5";

// The lower panel: white, a single border; the paint area fills it inside a 1-pixel bevel.
class TPaintPanel : public QWidget {
public:
    explicit TPaintPanel(QWidget* Parent) : QWidget(Parent) {
        setAutoFillBackground(true);
        QPalette P = palette();
        P.setColor(QPalette::Window, Qt::white);
        setPalette(P);
    }
    // Set once the paint area exists; until then resizeEvent has nothing to place.
    TOutlinePaintBox* Box = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override {
        if (Box) Box->setGeometry(1, 1, width() - 2, height() - 2);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter P(this);
        P.setPen(Qt::gray);
        // A 1-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size, so
        // it is shrunk by one to keep them inside the panel.
        P.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};
} // namespace

TOutlinePaintBox::TOutlinePaintBox(TfrmEpsOutline& Form, QWidget* Parent) : QWidget(Parent), FForm(Form) {
    setObjectName("PaintBox");
}

// Adds width and height to the corner because QRect::right() and bottom() give the last pixel
// inside, one less than this rectangle's convention. A geometry of 373 x 339 at (1, 1) becomes {1,
// 1, 374, 340}, so Right - Left is the true width.
TRect TOutlinePaintBox::BoundsRect() const {
    const QRect G = geometry();
    return {G.x(), G.y(), G.x() + G.width(), G.y() + G.height()};
}

// Collects strokes in an image as large as the area. paintEvent drops that image after showing it,
// so the first stroke of the next drawing finds a size mismatch and starts a new, transparent one.
// A resize in between also discards what was held.
void TOutlinePaintBox::DrawLine(int X1, int Y1, int X2, int Y2) {
    // Drawn with the area's current pen: held until the next repaint shows it over the test text.
    if (FExportDrawing.size() != size()) {
        FExportDrawing = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        FExportDrawing.fill(Qt::transparent);
    }
    QPainter P(&FExportDrawing);
    P.setPen(Qt::black);
    P.drawLine(X1, Y1, X2, Y2);
    // Schedules a repaint rather than painting now, so a long run of strokes ends in one repaint
    // that shows them together.
    update();
}

void TOutlinePaintBox::paintEvent(QPaintEvent*) {
    QPainter P(this);
    P.fillRect(rect(), Qt::white);
    P.setPen(Qt::black);
    // While FPainter is set, Button1Click draws straight to this painter. It must be cleared
    // before P goes out of scope, or a later call would draw through a dangling pointer.
    FForm.FPainter = &P;
    FForm.Button1Click();
    FForm.FPainter = nullptr;
    if (!FExportDrawing.isNull()) {
        P.drawImage(0, 0, FExportDrawing);
        // The held drawing is shown for one repaint; the next one brings back the test text alone.
        FExportDrawing = QImage();
    }
}

// Builds the window from top to bottom: tool panel, paint panel, status bar, then timer. Signals
// are connected last, so no handler can run before PaintBox and Timer exist. Widgets, layouts and
// the timer belong to their Qt parents, which delete them.
TfrmEpsOutline::TfrmEpsOutline(QWidget* Parent) : QWidget(Parent, Qt::Window) {
    setObjectName("frmEpsOutline");
    setWindowTitle("TTTFToVectorConverter Test");
    // Gives the window a usable font at once, so an export works before SetFont has been called.
    FDialogFont = DefaultOutlineFont();

    auto* Tools = new QWidget(this);
    Tools->setObjectName("ToolPanel");
    Tools->setFixedHeight(ToolPanelHeight);
    // Sized to the design's narrow tool panel, so the window keeps the design's width.
    auto Button = [Tools](const char* Name, const char* Caption, int Width = 48) {
        auto* B = new QPushButton(Caption, Tools);
        B->setObjectName(Name);
        B->setFocusPolicy(Qt::TabFocus);
        B->setFixedWidth(Width);
        return B;
    };
    FontBtn = Button("FontBtn", "FONT");
    ColorBtn = Button("ColorBtn", "COLOR");
    PrevCharBtn = Button("PrevCharBtn", "PREV");
    NextCharBtn = Button("NextCharBtn", "NEXT");
    TheChar = Button("TheChar", "A");
    AutoBtn = Button("AutoBtn", "AUTO");
    AutoBtn->setCheckable(true);
    QuitBtn = Button("QuitBtn", "QUIT");
    Button1 = Button("Button1", "Button1", 64);
    btnExport = Button("btnExport", "btnExport", 72);
    PrecisionBar = new QScrollBar(Qt::Horizontal, Tools);
    PrecisionBar->setObjectName("PrecisionBar");
    // GetTextOutlines reads this position at each conversion; the lower limit of 1 keeps a
    // precision of zero from reaching the converter.
    PrecisionBar->setRange(1, 100);
    PrecisionBar->setPageStep(10);
    PrecisionBar->setValue(DefaultOutlinePrecision);
    PrecisionValue = new QLabel("8", Tools);
    PrecisionValue->setObjectName("PrecisionValue");
    PrecisionValue->setFixedWidth(24);
    PrecisionBar->setMinimumWidth(60);

    auto* Rows = new QVBoxLayout(Tools);
    Rows->setContentsMargins(4, 4, 4, 4);
    auto* Row1 = new QHBoxLayout;
    Row1->setSpacing(4);
    for (QPushButton* B : {FontBtn, ColorBtn, PrevCharBtn, TheChar, NextCharBtn, AutoBtn, QuitBtn})
        Row1->addWidget(B);
    auto* Row2 = new QHBoxLayout;
    Row2->addWidget(PrecisionBar, 1);
    Row2->addWidget(PrecisionValue);
    Row2->addWidget(Button1);
    Row2->addWidget(btnExport);
    Rows->addLayout(Row1);
    Rows->addLayout(Row2);

    auto* Panel = new TPaintPanel(this);
    Panel->setObjectName("PaintPanel");
    PaintPanel = Panel;
    PaintBox = new TOutlinePaintBox(*this, Panel);
    Panel->Box = PaintBox;
    // The design layout, also while the window has never been shown and laid out.
    Panel->resize(DesignPaintSize + QSize(2, 2));
    // Qt holds back the resize event of a hidden widget until it is shown, so TPaintPanel has not
    // placed the area yet. Setting the geometry by hand gives BoundsRect the design size for
    // exports from a window that was never shown.
    PaintBox->setGeometry(1, 1, DesignPaintSize.width(), DesignPaintSize.height());

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setFixedHeight(StatusBarHeight);
    StatusBar->setSizeGripEnabled(false);
    StatusBar->addWidget(new QLabel("Precision: segments per curve piece", StatusBar), 1);
    StatusBar->addWidget(new QLabel("Test text: \u6D4B\u8BD5", StatusBar));

    auto* Main = new QVBoxLayout(this);
    Main->setContentsMargins(0, 0, 0, 0);
    Main->setSpacing(0);
    Main->addWidget(Tools);
    Main->addWidget(Panel, 1);
    Main->addWidget(StatusBar);
    resize(DesignPaintSize.width() + 2, ToolPanelHeight + DesignPaintSize.height() + 2 + StatusBarHeight);

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    // One step through the 224 codes from 32 to 255 every 400 ms, about 90 seconds a round.
    Timer->setInterval(400);
    connect(Timer, &QTimer::timeout, this, &TfrmEpsOutline::NextCharBtnClick);

    connect(FontBtn, &QPushButton::clicked, this, &TfrmEpsOutline::FontBtnClick);
    connect(ColorBtn, &QPushButton::clicked, this, &TfrmEpsOutline::ColorBtnClick);
    connect(PrevCharBtn, &QPushButton::clicked, this, &TfrmEpsOutline::PrevCharBtnClick);
    connect(NextCharBtn, &QPushButton::clicked, this, &TfrmEpsOutline::NextCharBtnClick);
    connect(TheChar, &QPushButton::clicked, this, [this] {
        FCharCode = 122;
        PaintBox->update();
    });
    // A latching button in a group of its own: pressing it again does not release it.
    connect(AutoBtn, &QPushButton::clicked, this, [this] {
        // A checkable button has already toggled when clicked is emitted, so a second press
        // arrives here unchecked and is set back.
        AutoBtn->setChecked(true);
        // Starting a running timer would begin its interval again, and quick presses would keep
        // putting off the next step.
        if (!Timer->isActive()) Timer->start();
    });
    // Hides instead of destroying: the font, the precision and the paint area stay available to
    // ExportEps.
    connect(QuitBtn, &QPushButton::clicked, this, &QWidget::hide);
    connect(PrecisionBar, &QScrollBar::valueChanged, this, [this](int Value) {
        PrecisionValue->setText(QString::number(Value));
        PaintBox->update();
    });
    connect(Button1, &QPushButton::clicked, this, [this] { PaintBox->update(); });
    ShowChar();
}

TfrmEpsOutline::~TfrmEpsOutline() = default;

void TfrmEpsOutline::SetFont(const TFont& Font) {
    AssignFontKeepingLayout(FDialogFont, Font);
}

void TfrmEpsOutline::GetTextOutlines(std::u16string_view Text, TGlyphList& List) const {
    ::GetTextOutlines(Text, FDialogFont, PrecisionBar->value(), List);
}

void TfrmEpsOutline::ExportEps(const std::u16string& Text, const std::string& FileName) {
    DrawTextOutline(Text, FileName, PaintBox->BoundsRect());
}

// Converts, places and saves in one go, while each stroke also goes to the paint area's held
// drawing. Nothing is caught here, so a failed conversion or save reaches the caller.
void TfrmEpsOutline::DrawTextOutline(const std::u16string& Text, const std::string& FileName,
                                     const TRect& R) {
    TGlyphList Glyphs;
    GetTextOutlines(Text, Glyphs);
    // Shows the number of UTF-16 units, 2 for the test text. It has to come before
    // OutlineEpsLines, which empties the list.
    setWindowTitle(QString::number(Glyphs.size()));
    const auto Lines =
        OutlineEpsLines(Glyphs, R, PaintBox->BoundsRect(),
                        [this](int X1, int Y1, int X2, int Y2) { PaintBox->DrawLine(X1, Y1, X2, Y2); });
    SaveEpsLines(Lines, FileName);
}

// Runs the same placement as the export and throws the returned lines away, so the viewer shows
// the strokes where the file has them.
void TfrmEpsOutline::DrawStrokes(std::u16string_view Text, const TRect& R, const TDrawLine& Draw) const {
    TGlyphList Glyphs;
    GetTextOutlines(Text, Glyphs);
    OutlineEpsLines(Glyphs, R, PaintBox->BoundsRect(), Draw);
}

// Draws the test text in one of two ways: directly when paintEvent has set FPainter, otherwise
// through the held drawing, where exceptions go on to the caller.
void TfrmEpsOutline::Button1Click() {
    QPainter* Painter = FPainter;
    if (!Painter) {
        // Outside a repaint the drawing goes through the area's held drawing.
        DrawStrokes(TestText, PaintBox->BoundsRect(),
                    [this](int X1, int Y1, int X2, int Y2) { PaintBox->DrawLine(X1, Y1, X2, Y2); });
        return;
    }
    try {
        DrawStrokes(TestText, PaintBox->BoundsRect(),
                    [Painter](int X1, int Y1, int X2, int Y2) { Painter->drawLine(X1, Y1, X2, Y2); });
    } catch (const std::exception&) {
        // A repaint cannot report: a font that cannot be converted leaves the area white.
    }
}

void TfrmEpsOutline::ShowChar() {
    TheChar->setText(QString(QChar(char16_t(FCharCode))));
}

// Takes family, weight, slant, underline and strikeout from the dialog, while character set and
// colour keep their values. The chosen size is not used: the height is set for 28 points.
// Cancelling changes nothing, and the catch is there because Qt does not support exceptions
// leaving a slot.
void TfrmEpsOutline::FontBtnClick() {
    try {
        QFont Initial(QString::fromStdString(FDialogFont.Name));
        // Qt wants a positive pixel size, while Height may be negative or zero: -37 becomes 37 and
        // 0 becomes 1.
        Initial.setPixelSize(std::max(1, std::abs(FDialogFont.Height)));
        bool Ok = false;
        const QFont Chosen = QFontDialog::getFont(&Ok, Initial, this, "Font");
        if (!Ok) return;
        FDialogFont.Name = Chosen.family().toStdString();
        // Two weights remain: DemiBold and heavier turn bold, anything lighter, Medium included,
        // turns normal.
        FDialogFont.Weight = Chosen.weight() >= QFont::DemiBold ? FW_BOLD : FW_NORMAL;
        FDialogFont.Italic = Chosen.italic();
        FDialogFont.Underline = Chosen.underline();
        FDialogFont.StrikeOut = Chosen.strikeOut();
        FDialogFont.Height = -TTTFToVectorConverter::HeightOfPointSize(28);
        QFont Shown = Chosen;
        Shown.setPointSize(28);
        TheChar->setFont(Shown);
        PaintBox->update();
    } catch (...) {
    }
}

void TfrmEpsOutline::ColorBtnClick() {
    try {
        const QColor Chosen = QColorDialog::getColor(Qt::blue, this, "Color");
        if (Chosen.isValid()) PaintBox->update();
    } catch (...) {
    }
}

void TfrmEpsOutline::PrevCharBtnClick() {
    // Codes stay within 32 to 255 and wrap at the ends, here from 32 to 255; NextCharBtnClick
    // wraps the other way.
    FCharCode = FCharCode == 32 ? 255 : FCharCode - 1;
    ShowChar();
    PaintBox->update();
}

void TfrmEpsOutline::NextCharBtnClick() {
    FCharCode = FCharCode == 255 ? 32 : FCharCode + 1;
    ShowChar();
    PaintBox->update();
}
