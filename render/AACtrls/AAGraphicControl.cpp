// The change/paint cycle of the effect controls and the Qt events that feed it.
#include "render/AACtrls/AAGraphicControl.h"

#include <algorithm>
#include <QEnterEvent>
#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {

TColor QColorToTColor(const QColor& C) {
    return TColor(C.red() | (C.green() << 8) | (C.blue() << 16));
}

} // namespace

// ---- proxies -------------------------------------------------------------------------------------

void TPackParam::Assign(const TPersistent& Source) {
    if (auto* Pack = dynamic_cast<const TPackParam*>(&Source)) {
        FControl = Pack->FControl;
        return;
    }
    TPersistent::Assign(Source);
}

TDragKind TDrag::DragKind() const {
    return FControl->DragKind();
}
void TDrag::SetDragKind(TDragKind Value) {
    FControl->SetDragKind(Value);
}
TCursor TDrag::DragCursor() const {
    return FControl->DragCursor();
}
void TDrag::SetDragCursor(TCursor Value) {
    FControl->SetDragCursor(Value);
}
TDragMode TDrag::DragMode() const {
    return FControl->DragMode();
}
void TDrag::SetDragMode(TDragMode Value) {
    FControl->SetDragMode(Value);
}

bool TParentEffect::ParentColor() const {
    return FControl->ParentColor();
}
void TParentEffect::SetParentColor(bool Value) {
    FControl->SetParentColor(Value);
}
bool TParentEffect::ParentFont() const {
    return FControl->ParentFont();
}
void TParentEffect::SetParentFont(bool Value) {
    FControl->SetParentFont(Value);
}
bool TParentEffect::ParentShowHint() const {
    return FControl->ParentShowHint();
}
void TParentEffect::SetParentShowHint(bool Value) {
    FControl->SetParentShowHint(Value);
}

// ---- the control ---------------------------------------------------------------------------------

TAAGraphicControl::TAAGraphicControl(QWidget* Parent) : QWidget(Parent) {
    FRenderer = std::make_unique<TAAFontEx>(&FCanvas);
    FRenderer->Effect().OnChange = [this](TNotifyClass* Sender) { ParamChanged(Sender); };
    // The control paints every pixel of its rectangle itself unless it is transparent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    WatchParent();
    AdoptParentColor();
    AdoptParentFont();
}

TAAGraphicControl::~TAAGraphicControl() {
    FDestroying = true;
    if (FWatchedParent) FWatchedParent->removeEventFilter(this);
}

void TAAGraphicControl::Changed() {
    Q_EMIT DesignChanged();
    if (FLoaded && !FDestroying && FUpdateCount == 0 && !FRendering) Reset();
}

void TAAGraphicControl::ParamChanged(TNotifyClass*) {
    Changed();
}

void TAAGraphicControl::Loaded() {
    FLoaded = true;
    DoLoaded();
}

void TAAGraphicControl::Paint() {
    if (FDestroying || FUpdateCount > 0) return;
    if (!FLoaded) {
        FLoaded = true;
        DoLoaded();
    }
    if (FPainter && isVisible() && !FPainting) {
        FPainting = true;
        try {
            PaintCanvas();
        } catch (...) {
            FPainting = false;
            throw;
        }
        FPainting = false;
    }
}

void TAAGraphicControl::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TAAGraphicControl::Reset() {
    update();
}

void TAAGraphicControl::Resize() {
    if (height() != FLastHeight || width() != FLastWidth) {
        FLastHeight = height();
        FLastWidth = width();
        Changed();
    }
}

void TAAGraphicControl::SetAutoSize(bool Value) {
    FAutoSize = Value;
    Changed();
}

void TAAGraphicControl::SetBorder(int Value) {
    if (Value != FBorder) {
        FBorder = Value;
        Changed();
    }
}

void TAAGraphicControl::SetAlign(TAlign Value) {
    if (Value != FAlign) {
        FAlign = Value;
        ApplyAlign();
        Changed();
    }
}

void TAAGraphicControl::SetColor(TColor Value) {
    FParentColor = false;
    if (Value != FColor) {
        FColor = Value;
        Changed();
    }
}

void TAAGraphicControl::SetParentColor(bool Value) {
    if (Value != FParentColor) {
        FParentColor = Value;
        AdoptParentColor();
    }
}

void TAAGraphicControl::SetFont(const TFont& Value) {
    FParentFont = false;
    if (!(Value == FFont)) {
        FFont = Value;
        Changed();
    }
}

void TAAGraphicControl::SetParentFont(bool Value) {
    if (Value != FParentFont) {
        FParentFont = Value;
        AdoptParentFont();
    }
}

void TAAGraphicControl::SetShowHint(bool Value) {
    FShowHint = Value;
    FParentShowHint = false;
}

void TAAGraphicControl::SetParentShowHint(bool Value) {
    FParentShowHint = Value;
}

std::string TAAGraphicControl::Hint() const {
    return toolTip().toStdString();
}
void TAAGraphicControl::SetHint(const std::string& Value) {
    setToolTip(QString::fromStdString(Value));
}

void TAAGraphicControl::SetVisible(bool Value) {
    FVisible = Value;
    if (parentWidget()) QWidget::setVisible(Value);
}

namespace {
// A widget keeps its right and bottom edge as ints: positions past the widget size limit would make
// them wrap round, so they stop at it (sizes are limited there by the toolkit too).
int WidgetPos(int Value) {
    return std::clamp(Value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}
} // namespace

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

void TAAGraphicControl::SetClientSize(int AWidth, int AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (AWidth != width() || AHeight != height()) resize(AWidth, AHeight);
    Resize();
    ApplyAlign();
}

void TAAGraphicControl::ApplyAlign() {
    QWidget* P = parentWidget();
    if (!P || FAlign == alNone) return;
    const int PW = P->width(), PH = P->height();
    QRect R;
    switch (FAlign) {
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
    if (R != geometry()) {
        setGeometry(R);
        Resize();
    }
}

void TAAGraphicControl::AdoptParentColor() {
    QWidget* P = parentWidget();
    if (!FParentColor || !P) return;
    if (auto* Control = qobject_cast<TAAGraphicControl*>(P)) {
        if (Control->Color() != FColor) {
            FColor = Control->Color();
            Changed();
        }
        return;
    }
    const TColor C = QColorToTColor(P->palette().color(P->backgroundRole()));
    if (C != FColor) {
        FColor = C;
        Changed();
    }
}

void TAAGraphicControl::AdoptParentFont() {
    QWidget* P = parentWidget();
    if (!FParentFont || !P) return;
    TFont F = FFont;
    if (auto* Control = qobject_cast<TAAGraphicControl*>(P)) {
        F = Control->Font();
    } else {
        const QFont& Q = P->font();
        F.Name = Q.family().toStdString();
        F.Height = Q.pixelSize() > 0 ? -Q.pixelSize() : -int(Q.pointSizeF() * 96.0 / 72.0 + 0.5);
        F.Weight = Q.bold() ? FW_BOLD : FW_NORMAL;
        F.Italic = Q.italic();
        F.Underline = Q.underline();
        F.StrikeOut = Q.strikeOut();
    }
    if (!(F == FFont)) {
        FFont = F;
        Changed();
    }
}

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
    FPainter = nullptr;
}

void TAAGraphicControl::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    Resize();
}

void TAAGraphicControl::changeEvent(QEvent* Event) {
    switch (Event->type()) {
    case QEvent::ParentChange:
        WatchParent();
        if (parentWidget() && !FVisible) QWidget::setVisible(false);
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
    if (Event->type() == QEvent::ToolTip && !FShowHint && !FParentShowHint) return true;
    return QWidget::event(Event);
}

bool TAAGraphicControl::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FWatchedParent && Event->type() == QEvent::Resize) ApplyAlign();
    return QWidget::eventFilter(Watched, Event);
}
