// Auto-hiding dock panels: the panel's content moves between its QDockWidget (docked) and an overlay
// frame over the dock site (auto-hidden), and the strips at the window's sides hold the tabs.
#include "app/DockPanels.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int SlideMilliseconds = 150;

// A caption as shown: accelerator marks gone, "&&" a literal ampersand.
QString PlainCaption(QString Caption) {
    // The order matters: "&&" is parked as character 1 first, so that removing the single marks
    // cannot eat it, and it comes back as "&" last. "Fit && &Trim" turns into "Fit & Trim".
    Caption.replace("&&", QChar(1));
    Caption.remove('&');
    Caption.replace(QChar(1), '&');
    return Caption;
}

QIcon PinIcon(bool Pinned, const QPalette& Palette) {
    // Drawn at the screen's pixel density, so that the pin stays crisp at 2x.
    const qreal Ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // At a ratio of 2 the pixmap has 24 x 24 pixels, and setDevicePixelRatio lets the painter go
    // on counting in 12 x 12 units, so the coordinates below hold for other densities too.
    QPixmap Pixmap(QSize(12, 12) * Ratio);
    Pixmap.setDevicePixelRatio(Ratio);
    Pixmap.fill(Qt::transparent);
    QPainter P(&Pixmap);
    const bool Dark = Palette.color(QPalette::Window).lightness() < 128;
    P.setPen(Dark ? QColor(0xD0, 0xD0, 0xD0) : QColor(0x30, 0x30, 0x30));
    if (Pinned) { // upright pin: the panel stays docked
        P.drawRect(3, 1, 5, 6);
        P.drawLine(1, 7, 10, 7);
        P.drawLine(5, 8, 5, 11);
    } else { // pin on its side: the panel hides itself
        P.drawRect(4, 3, 6, 5);
        P.drawLine(4, 1, 4, 10);
        P.drawLine(0, 5, 3, 5);
    }
    return QIcon(Pixmap);
}
} // namespace

TPanelTitle::TPanelTitle(const QString& Caption, QWidget* Parent) : QFrame(Parent) {
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(4, 1, 1, 1);
    Layout->setSpacing(1);
    FCaption = new QLabel(PlainCaption(Caption), this);
    Layout->addWidget(FCaption, 1);
    FPin = new QToolButton(this);
    FPin->setObjectName("PinButton");
    FPin->setAutoRaise(true);
    FPin->setFocusPolicy(Qt::NoFocus);
    FClose = new QToolButton(this);
    FClose->setObjectName("CloseButton");
    FClose->setAutoRaise(true);
    FClose->setFocusPolicy(Qt::NoFocus);
    FClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    FClose->setToolTip(tr("Close"));
    FClose->setIconSize(QSize(10, 10));
    FPin->setIconSize(QSize(12, 12));
    Layout->addWidget(FPin);
    Layout->addWidget(FClose);
    SetPinned(true);
    connect(FPin, &QToolButton::clicked, this, &TPanelTitle::PinClicked);
    connect(FClose, &QToolButton::clicked, this, &TPanelTitle::CloseClicked);
}

void TPanelTitle::changeEvent(QEvent* Event) {
    QFrame::changeEvent(Event);
    // The colours are baked into the icon's pixmap, so a new palette needs a new drawing.
    if (Event->type() == QEvent::PaletteChange) FPin->setIcon(PinIcon(FPinned, palette()));
}

// Changes the look alone; whether the panel hides itself is kept in TDockPanel. The tooltip names
// what a click will do, so a pinned title offers "Auto Hide".
void TPanelTitle::SetPinned(bool Pinned) {
    FPinned = Pinned;
    FPin->setIcon(PinIcon(Pinned, palette()));
    FPin->setToolTip(Pinned ? tr("Auto Hide") : tr("Dock"));
}

// Accepted, so that the event does not travel on to the QDockWidget, whose own title handling
// could toggle floating a second time.
void TPanelTitle::mouseDoubleClickEvent(QMouseEvent* Event) {
    emit DoubleClicked();
    Event->accept();
}

// Builds both homes of the content: the dock widget itself, where it starts, and a hidden overlay.
// The overlay is a child of the main window because it must show while the dock widget is hidden.
// TAutoHideHost::Add then docks the panel.
TDockPanel::TDockPanel(const QString& Name, const QString& Caption, Qt::DockWidgetArea Side, int Size,
                       QWidget* Content, TAutoHideHost& Host)
    : QDockWidget(Caption, &Host.Window()), FHost(Host), FSide(Side), FSize(Size), FContent(Content) {
    setObjectName(Name);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    FDockTitle = new TPanelTitle(Caption, this);
    setTitleBarWidget(FDockTitle);
    setWidget(Content);

    FOverlay = new QFrame(&Host.Window());
    FOverlay->setObjectName(Name + "Overlay");
    FOverlay->setFrameShape(QFrame::Panel);
    FOverlay->setFrameShadow(QFrame::Raised);
    FOverlay->setLineWidth(1);
    FOverlay->setAutoFillBackground(true);
    FOverlay->hide();
    FOverlayLayout = new QVBoxLayout(FOverlay);
    FOverlayLayout->setContentsMargins(2, 2, 2, 2);
    FOverlayLayout->setSpacing(0);
    FOverlayTitle = new TPanelTitle(Caption, FOverlay);
    FOverlayTitle->SetPinned(false);
    FOverlayLayout->addWidget(FOverlayTitle);
    FSlide = new QPropertyAnimation(FOverlay, "geometry", this);
    FSlide->setDuration(SlideMilliseconds);
    FSlide->setEasingCurve(QEasingCurve::OutCubic);

    connect(FDockTitle, &TPanelTitle::PinClicked, this, [this] { SetAutoHide(true); });
    connect(FOverlayTitle, &TPanelTitle::PinClicked, this, [this] { SetAutoHide(false); });
    connect(FDockTitle, &TPanelTitle::CloseClicked, this, [this] { SetPanelVisible(false); });
    // Double-clicking the title floats a docked panel and docks a floating one.
    connect(FDockTitle, &TPanelTitle::DoubleClicked, this, [this] { setFloating(!isFloating()); });
    connect(FOverlayTitle, &TPanelTitle::CloseClicked, this, [this] { SetPanelVisible(false); });
}

// Moves the one content widget to its other home. FPanelVisible is left alone, so a panel that the
// user closed stays closed in either mode.
void TDockPanel::SetAutoHide(bool Value) {
    if (FAutoHide == Value) return;
    FAutoHide = Value;
    if (Value) {
        hide();
        FOverlayLayout->addWidget(FContent, 1);
        // Giving a widget a new parent hides it, so it must be shown again in its new home.
        FContent->show();
    } else {
        // The overlay goes before its content leaves, or an empty frame would stay over the
        // window.
        SlideOut(false);
        setWidget(FContent);
        FContent->show();
        if (FPanelVisible) {
            show();
            FHost.Window().resizeDocks({this}, {FSize},
                                       FSide == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal);
        }
    }
    FHost.RefreshStrips();
    emit AutoHideChanged();
}

// For an auto-hidden panel this adds or removes its tab; turning it on does not slide the panel
// in. The signal goes out on each call, also when the value did not change.
void TDockPanel::SetPanelVisible(bool Value) {
    FPanelVisible = Value;
    if (FAutoHide) {
        if (!Value) SlideOut(false);
        FHost.RefreshStrips();
    } else {
        setVisible(Value);
    }
    emit PanelVisibleChanged(Value);
}

// A hidden or floating panel has no docked extent to measure. With FSize 200 and a dock dragged to
// 260, the result is 260 while docked and 200 once auto-hidden.
int TDockPanel::CurrentSize() const {
    if (FAutoHide || !isVisible() || isFloating()) return FSize;
    return FSide == Qt::BottomDockWidgetArea ? height() : width();
}

bool TDockPanel::IsSlidIn() const {
    return FAutoHide && FOverlay->isVisible();
}

// Works in main-window coordinates. QRect::right() is the last pixel inside, hence the + 1: for a
// site from x 30 with width 900, right() is 929, and a panel of 250 starts at 680 and ends at 929.
// Collapsed, it has no width and starts at 930, so the slide grows from the edge inwards.
QRect TDockPanel::OverlayRect(bool Collapsed) const {
    const QRect Site = FHost.DockSiteRect();
    // Wide enough for its title in the desktop's font and language (a caption is never cut).
    const int Across = FSide == Qt::BottomDockWidgetArea ? FSize : std::max(FSize, FOverlayTitle->sizeHint().width() + 6);
    const int Extent = Collapsed ? 0 : Across;
    switch (FSide) {
    case Qt::RightDockWidgetArea: {
        const int W = std::min(Extent, Site.width());
        return {Site.right() + 1 - W, Site.top(), W, Site.height()};
    }
    case Qt::BottomDockWidgetArea: {
        const int H = std::min(Extent, Site.height());
        return {Site.left(), Site.bottom() + 1 - H, Site.width(), H};
    }
    default:
        return {Site.left(), Site.top(), std::min(Extent, Site.width()), Site.height()};
    }
}

void TDockPanel::PlaceOverlay(bool Collapsed) {
    // A slide still running would overwrite the geometry at its next tick.
    FSlide->stop();
    FOverlay->setGeometry(OverlayRect(Collapsed));
}

// Page picks a page of the tab container; -1 or a number out of range keeps the current one. Does
// nothing for a docked or closed panel.
void TDockPanel::SlideIn(int Page) {
    if (!FAutoHide || !FPanelVisible) return;
    if (QTabWidget* Pages = Tabs(); Pages && Page >= 0 && Page < Pages->count()) Pages->setCurrentIndex(Page);
    // One overlay at a time: the others go before this one comes. FPanels holds QPointers, so a
    // deleted panel reads as null and is skipped.
    for (const auto& Other : FHost.FPanels)
        if (Other && Other != this && Other->IsSlidIn()) Other->SlideOut(false);
    FOverlay->raise();
    if (FHost.Animated() && !FOverlay->isVisible()) {
        // Collapsed before it is shown, or the overlay would flash at its full size first. An
        // overlay that is already open, as when another page's tab was clicked, skips the slide.
        PlaceOverlay(true);
        FOverlay->show();
        FSlide->setStartValue(OverlayRect(true));
        FSlide->setEndValue(OverlayRect(false));
        FSlide->start();
    } else {
        PlaceOverlay(false);
        FOverlay->show();
    }
    // With the focus inside the overlay, Escape closes it at once; eventFilter acts only on keys
    // sent to a widget in there.
    FContent->setFocus(Qt::OtherFocusReason);
}

// Leaves FPanelVisible and the tab as they are, so a click can bring the panel back; the content
// waits in the hidden overlay.
void TDockPanel::SlideOut(bool) {
    FSlide->stop();
    FOverlay->hide();
}

TSideTab::TSideTab(const QString& Text, Qt::DockWidgetArea Side, QWidget* Parent)
    : QAbstractButton(Parent), FSide(Side) {
    setText(Text);
    setToolTip(Text);
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt repaint the tab when the pointer enters or leaves, which the colour chosen through
    // underMouse() depends on.
    setAttribute(Qt::WA_Hover);
}

QSize TSideTab::sizeHint() const {
    const QFontMetrics Metrics(font());
    // For a text 60 wide in a font 16 high: 76 x 24 on the bottom strip, turned to 24 x 76 at the
    // sides.
    const QSize Along(Metrics.horizontalAdvance(text()) + 16, Metrics.height() + 8);
    return FSide == Qt::BottomDockWidgetArea ? Along : Along.transposed();
}

void TSideTab::paintEvent(QPaintEvent*) {
    QPainter P(this);
    const QRect R = rect().adjusted(0, 0, -1, -1);
    P.fillRect(R, underMouse() ? palette().color(QPalette::Midlight) : palette().color(QPalette::Button));
    P.setPen(palette().color(QPalette::Mid));
    P.drawRect(R);
    P.setPen(palette().color(QPalette::ButtonText));
    if (FSide == Qt::BottomDockWidgetArea) {
        P.drawText(R, Qt::AlignCenter, text());
        return;
    }
    // Read from top to bottom on both sides, as a book spine does.
    P.translate(width(), 0);
    P.rotate(90);
    // x now runs down and y runs left from the upper right corner, so the rectangle takes the
    // height as its width: in a tab of 24 x 76 the text gets 76 x 24.
    P.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
}

TAutoHideHost::TAutoHideHost(QMainWindow& Window) : QObject(&Window), FWindow(Window) {
    auto MakeStrip = [&](const char* Name, Qt::ToolBarArea Area, Qt::Orientation Orientation) {
        auto* Strip = new QToolBar(&Window);
        Strip->setObjectName(Name);
        Strip->setMovable(false);
        Strip->setFloatable(false);
        Strip->setOrientation(Orientation);
        Strip->toggleViewAction()->setVisible(false);
        Strip->setContentsMargins(0, 0, 0, 0);
        Window.addToolBar(Area, Strip);
        Strip->hide();
        return Strip;
    };
    FLeft = MakeStrip("AutoHideLeft", Qt::LeftToolBarArea, Qt::Vertical);
    FRight = MakeStrip("AutoHideRight", Qt::RightToolBarArea, Qt::Vertical);
    FBottom = MakeStrip("AutoHideBottom", Qt::BottomToolBarArea, Qt::Horizontal);
    // Set on the application, because key and mouse events go to the child widgets and a filter on
    // the window alone would miss them.
    qApp->installEventFilter(this);
}

void TAutoHideHost::Add(TDockPanel* Panel) {
    FPanels.emplace_back(Panel);
    FWindow.addDockWidget(Panel->Side(), Panel);
    FWindow.resizeDocks({Panel}, {Panel->PanelSize()},
                        Panel->Side() == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal);
}

QToolBar* TAutoHideHost::Strip(Qt::DockWidgetArea Side) const {
    switch (Side) {
    case Qt::RightDockWidgetArea:
        return FRight;
    case Qt::BottomDockWidgetArea:
        return FBottom;
    default:
        return FLeft;
    }
}

void TAutoHideHost::RefreshStrips() {
    for (auto& [Tab, Panel] : FTabs) {
        // deleteLater keeps the old tab alive until control is back in the event loop, in case one
        // of its own events led here; hiding it keeps it from showing beside its successor.
        Tab->hide();
        Tab->deleteLater();
    }
    FTabs.clear();
    FLeft->clear();
    FRight->clear();
    FBottom->clear();
    for (const auto& Panel : FPanels) {
        if (!Panel || !Panel->AutoHide() || !Panel->PanelVisible()) continue;
        QToolBar* Bar = Strip(Panel->Side());
        auto AddTab = [&](const QString& Text, int Page) {
            auto* Tab = new TSideTab(Text, Panel->Side(), Bar);
            Tab->setObjectName(Panel->objectName() + "Tab" + (Page >= 0 ? QString::number(Page) : QString()));
            Bar->addWidget(Tab);
            Tab->show(); // usable at once; the bar's next layout pass gives it its place
            // A copied pointer, since the loop's reference is gone when the click comes. As the
            // connection's context it also ends the connection when the panel is deleted.
            TDockPanel* Target = Panel;
            connect(Tab, &TSideTab::clicked, Target, [Target, Page] {
                // A click on the open page's tab closes the overlay; a click on another page's tab
                // keeps it open and turns to that page.
                const bool SamePage = !Target->Tabs() || Page < 0 || Target->Tabs()->currentIndex() == Page;
                if (Target->IsSlidIn() && SamePage)
                    Target->SlideOut();
                else
                    Target->SlideIn(Page);
            });
            FTabs.emplace_back(Tab, Panel);
        };
        if (QTabWidget* Pages = Panel->Tabs()) {
            for (int i = 0; i < Pages->count(); ++i)
                AddTab(PlainCaption(Pages->tabText(i)), i);
        } else {
            AddTab(PlainCaption(Panel->windowTitle()), -1);
        }
    }
    for (QToolBar* Bar : {FLeft, FRight, FBottom})
        Bar->setVisible(!Bar->actions().isEmpty());
}

// Good only until the next RefreshStrips, which discards these buttons.
std::vector<TSideTab*> TAutoHideHost::TabsOf(const TDockPanel* Panel) const {
    std::vector<TSideTab*> Result;
    for (const auto& [Tab, Owner] : FTabs)
        if (Owner == Panel) Result.push_back(Tab);
    return Result;
}

// Docked panels are not taken off, so an overlay covers them too. With a menu bar ending at pixel
// 21 and a toolbar at 59, Top goes from 22 to 60.
QRect TAutoHideHost::DockSiteRect() const {
    int Top = 0;
    if (QWidget* Menu = FWindow.menuWidget(); Menu && Menu->isVisible()) Top = Menu->geometry().bottom() + 1;
    for (QToolBar* Bar : FWindow.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (Bar->isVisible() && FWindow.toolBarArea(Bar) == Qt::TopToolBarArea)
            Top = std::max(Top, Bar->geometry().bottom() + 1);
    int Bottom = FWindow.height();
    // Searched for, because QMainWindow::statusBar() would create a status bar where there is
    // none.
    if (QStatusBar* Status = FWindow.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
        Status && Status->isVisible())
        Bottom = Status->geometry().top();
    if (FBottom->isVisible()) Bottom = std::min(Bottom, FBottom->geometry().top());
    const int Left = FLeft->isVisible() ? FLeft->geometry().right() + 1 : 0;
    const int Right = FRight->isVisible() ? FRight->geometry().left() : FWindow.width();
    return {Left, Top, std::max(0, Right - Left), std::max(0, Bottom - Top)};
}

bool TAutoHideHost::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Resize && Watched == &FWindow) {
        // No layout manages the overlays, so they have to follow the window's size by hand.
        for (const auto& Panel : FPanels)
            if (Panel && Panel->IsSlidIn()) Panel->PlaceOverlay(false);
    } else if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
        auto* Target = qobject_cast<QWidget*>(Watched);
        for (const auto& Panel : FPanels)
            if (Panel && Panel->IsSlidIn() && Target && Panel->Overlay()->isAncestorOf(Target)) {
                Panel->SlideOut();
                return true;
            }
    } else if (Event->type() == QEvent::MouseButtonPress) {
        auto* Target = qobject_cast<QWidget*>(Watched);
        // Presses in other windows, such as a popup list opened from the panel, do not close it.
        // The filter also sees the press on its way through the QWindow, which is no widget.
        if (!Target || Target->window() != &FWindow) return false;
        const QPoint Global = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint();
        auto Hit = [&](QWidget* W) { return W->isVisible() && W->rect().contains(W->mapFromGlobal(Global)); };
        for (const auto& Panel : FPanels) {
            if (!Panel || !Panel->IsSlidIn() || Hit(Panel->Overlay())) continue;
            // A press on the panel's own tab is left to the click handler. Closing here would make
            // the following click find the panel closed and slide it in again.
            bool OnOwnTab = false;
            for (TSideTab* Tab : TabsOf(Panel))
                OnOwnTab = OnOwnTab || Hit(Tab);
            if (!OnOwnTab) Panel->SlideOut();
        }
    }
    return false;
}
