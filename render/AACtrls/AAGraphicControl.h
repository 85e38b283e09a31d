// TAAGraphicControl: the Qt widget under the effect label. The settings, the renderer and the change
// cycle are the engine's (render/AAEngine/AAControlEngine.h, shared with the headless commands);
// the widget keeps the engine's size and place in its own geometry, takes colour and font from its
// parent, tells DesignChanged, and runs the paint cycle (Paint -> PaintCanvas) on the screen with a
// guard against recursion.
#pragma once

#include "render/AAEngine/AAControlEngine.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QPainter;

class TAAGraphicControl;
using TControlEvent = std::function<void(TAAGraphicControl* Sender)>;

class TAAGraphicControl : public QWidget, public virtual TAAControlEngine {
    Q_OBJECT
public:
    explicit TAAGraphicControl(QWidget* Parent = nullptr);
    ~TAAGraphicControl() override;

    std::string Hint() const override;
    void SetHint(const std::string& Value) override;
    // A control without a parent never opens a window because of its Visible flag.
    void SetVisible(bool Value) override;
    bool Enabled() const override { return isEnabled(); }
    void SetEnabled(bool Value) override { setEnabled(Value); }

    int Left() const override { return x(); }
    int Top() const override { return y(); }
    int Width() const override { return width(); }
    int Height() const override { return height(); }
    void SetLeft(int Value) override;
    void SetTop(int Value) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

Q_SIGNALS:
    // Any setting, the caption or the size changed (also inside BeginUpdate/EndUpdate, where the
    // render waits): what an undo history or a document's modified mark listens to.
    void DesignChanged();

public:
    TControlEvent OnMouseEnter;
    TControlEvent OnMouseLeave;

protected:
    void DesignChanging() override { Q_EMIT DesignChanged(); }
    // Only a paint event can put pixels on the screen: PaintOnScreen runs inside one.
    void PaintCanvas() override;
    virtual void PaintOnScreen() {}
    void Reset() override;
    void AdoptParentColor() override;
    void AdoptParentFont() override;
    void ApplyAlign() override;

    // Sets the size at once and runs Resize() synchronously (Qt would only queue a resize event
    // for a hidden widget), then keeps an aligned control in its place.
    void SetClientSize(int AWidth, int AHeight) override;
    // The painter of the paint event in progress, or null outside one.
    QPainter* Painter() const { return FPainter; }

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void WatchParent();

    QPainter* FPainter = nullptr;
    QWidget* FWatchedParent = nullptr;
    bool FPainting = false;
};
