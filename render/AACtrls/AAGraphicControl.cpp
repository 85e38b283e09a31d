// The change/paint cycle of the effect controls and the Qt events that feed it.
#include "render/AACtrls/AAGraphicControl.h"

#include <algorithm>
#include <exception>
#include <QEnterEvent>
#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {

// Packs red into the lowest byte, as TColor wants it, and drops alpha: red 255, green 128, blue 0
// gives 0x0080FF.
TColor QColorToTColor(const QColor& C) {
    return TColor(C.red() | (C.green() << 8) | (C.blue() << 16));
}

} // namespace

// ---- the control ---------------------------------------------------------------------------------

TAAGraphicControl::TAAGraphicControl(QWidget* Parent) : QWidget(Parent) {
    // The control paints every pixel of its rectangle itself unless it is transparent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    WatchParent();
    AdoptParentColor();
    AdoptParentFont();
}

TAAGraphicControl::~TAAGraphicControl() {
    MarkDestroying();
    if (FWatchedParent) FWatchedParent->removeEventFilter(this);
}

// Does nothing outside a paint event, where FPainter is null, on a hidden widget, or when
// PaintOnScreen leads back here. The flag is cleared on the throwing path too; left set, it would
// block every later paint.
void TAAGraphicControl::PaintCanvas() {
    if (FPainter && isVisible() && !FPainting) {
        FPainting = true;
        try {
            PaintOnScreen();
        } catch (...) {
            FPainting = false;
            throw;
        }
        FPainting = false;
    }
}

// Only schedules a paint event; the drawing happens later, when Qt delivers it to paintEvent.
void TAAGraphicControl::Reset() {
    update();
}

std::string TAAGraphicControl::Hint() const {
    return toolTip().toStdString();
}
void TAAGraphicControl::SetHint(const std::string& Value) {
    setToolTip(QString::fromStdString(Value));
}

void TAAGraphicControl::SetVisible(bool Value) {
    TAAControlEngine::SetVisible(Value);
    if (parentWidget()) QWidget::setVisible(Value);
}

namespace {
// A widget keeps its right and bottom edge as ints: positions past the widget size limit would make
// them wrap round, so they stop at it (sizes are limited there by the toolkit too).
int WidgetPos(int Value) {
    return std::clamp(Value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}
} // namespace

// On an aligned control the move does not last where the alignment fixes the position: with alTop,
// ApplyAlign puts Left back to 0.
void TAAGraphicControl::SetLeft(int Value) {
    move(WidgetPos(Value), y());
    ApplyAlign();
}

void TAAGraphicControl::SetTop(int Value) {
    move(x(), WidgetPos(Value));
    ApplyAlign();
}

void TAAGraphicControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    move(WidgetPos(ALeft), WidgetPos(ATop));
    SetClientSize(AWidth, AHeight);
}

// Negative sizes count as 0. Resize() runs even when the size is unchanged, and on a visible
// widget resizeEvent may already have run it for the same change, so it must stand being called
// twice.
void TAAGraphicControl::SetClientSize(int AWidth, int AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (AWidth != width() || AHeight != height()) resize(AWidth, AHeight);
    Resize();
    ApplyAlign();
}

// Pins the control to its edge of the parent, keeping only its own thickness: with alBottom, a
// height of 40 in a 300 by 200 parent gives the rectangle at (0, 160), 300 wide and 40 high.
void TAAGraphicControl::ApplyAlign() {
    QWidget* P = parentWidget();
    if (!P || Align() == alNone) return;
    const int PW = P->width(), PH = P->height();
    QRect R;
    switch (Align()) {
    case alTop:
        R = QRect(0, 0, PW, height());
        break;
    case alBottom:
        R = QRect(0, PH - height(), PW, height());
        break;
    case alLeft:
        R = QRect(0, 0, width(), PH);
        break;
    case alRight:
        R = QRect(PW - width(), 0, width(), PH);
        break;
    case alClient:
        R = QRect(0, 0, PW, PH);
        break;
    case alNone:
        return;
    }
    // The comparison ends the cycle: a call that comes in again with the geometry already in place
    // changes nothing.
    if (R != geometry()) {
        setGeometry(R);
        Resize();
    }
}

void TAAGraphicControl::AdoptParentColor() {
    QWidget* P = parentWidget();
    if (!ParentColor() || !P) return;
    // A parent of this class hands over its colour as stored, so a system colour stays one;
    // another widget's colour is read from its palette as plain RGB.
    if (auto* Control = qobject_cast<TAAGraphicControl*>(P)) {
        if (Control->Color() != Color()) {
            StoreColor(Control->Color());
            Changed();
        }
        return;
    }
    const TColor C = QColorToTColor(P->palette().color(P->backgroundRole()));
    if (C != Color()) {
        StoreColor(C);
        Changed();
    }
}

void TAAGraphicControl::AdoptParentFont() {
    QWidget* P = parentWidget();
    if (!ParentFont() || !P) return;
    // Starting from the current font keeps what a plain Qt parent does not supply, such as the
    // character set and the text colour. A parent of this class replaces the whole font.
    TFont F = Font();
    if (auto* Control = qobject_cast<TAAGraphicControl*>(P)) {
        F = Control->Font();
    } else {
        const QFont& Q = P->font();
        F.Name = Q.family().toStdString();
        // Heights are stored negative. Qt gives no positive pixel size for a font set in points,
        // so points are converted at 96 per inch: 9 points make 12 pixels, stored as -12.
        F.Height = Q.pixelSize() > 0 ? -Q.pixelSize() : -int(Q.pointSizeF() * 96.0 / 72.0 + 0.5);
        F.Weight = Q.bold() ? FW_BOLD : FW_NORMAL;
        F.Italic = Q.italic();
        F.Underline = Q.underline();
        F.StrikeOut = Q.strikeOut();
    }
    if (!(F == Font())) {
        StoreFont(F);
        Changed();
    }
}

// Moves the event filter from the old parent to the new one, so that eventFilter hears of the
// right parent's resizing. With no parent left, only the old filter is removed.
void TAAGraphicControl::WatchParent() {
    if (FWatchedParent == parentWidget()) return;
    if (FWatchedParent) FWatchedParent->removeEventFilter(this);
    FWatchedParent = parentWidget();
    if (FWatchedParent) FWatchedParent->installEventFilter(this);
}

void TAAGraphicControl::paintEvent(QPaintEvent*) {
    QPainter P(this);
    FPainter = &P;
    try {
        Paint();
    } catch (const std::exception& E) {
        // A failed render must not escape into Qt's event loop; the buffer keeps what it has and the
        // failure was already reported to whoever made the change.
        qWarning("%s: paint failed: %s", qPrintable(objectName()), E.what());
    }
    // Cleared after a caught failure as well, since P dies on return and Painter() must be null
    // outside a paint event.
    FPainter = nullptr;
}

void TAAGraphicControl::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    Resize();
}

// Qt passes a parent's palette and font changes down to its children, so the control's own events
// serve as the signal to read the parent again. After a change of parent, the filter moves first
// and the alignment comes last, against the new parent.
void TAAGraphicControl::changeEvent(QEvent* Event) {
    switch (Event->type()) {
    case QEvent::ParentChange:
        WatchParent();
        // Without a parent, SetVisible(false) reached only the engine's flag; here it is applied
        // to the widget.
        if (parentWidget() && !Visible()) QWidget::setVisible(false);
        AdoptParentColor();
        AdoptParentFont();
        ApplyAlign();
        break;
    case QEvent::PaletteChange:
        AdoptParentColor();
        break;
    case QEvent::FontChange:
        AdoptParentFont();
        break;
    default:
        break;
    }
    QWidget::changeEvent(Event);
}

void TAAGraphicControl::enterEvent(QEnterEvent* Event) {
    if (OnMouseEnter) OnMouseEnter(this);
    QWidget::enterEvent(Event);
}

void TAAGraphicControl::leaveEvent(QEvent* Event) {
    if (OnMouseLeave) OnMouseLeave(this);
    QWidget::leaveEvent(Event);
}

bool TAAGraphicControl::event(QEvent* Event) {
    // Returning true ends the event before Qt shows the tooltip; either of the two flags is enough
    // to let it through.
    if (Event->type() == QEvent::ToolTip && !ShowHint() && !ParentShowHint()) return true;
    return QWidget::event(Event);
}

// Only watches: the base class's answer is returned, so the parent still handles its own resize.
bool TAAGraphicControl::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FWatchedParent && Event->type() == QEvent::Resize) ApplyAlign();
    return QWidget::eventFilter(Watched, Event);
}
