// Dock panels that can auto-hide: a docked panel is an ordinary QDockWidget; an auto-hidden one is a
// tab on a strip at its side of the window, and clicking the tab slides the panel in over the preview
// until the user clicks elsewhere. The pin button on the panel's title switches between the two.
#pragma once

#include <QAbstractButton>
#include <QDockWidget>
#include <QFrame>
#include <QPointer>
#include <algorithm>
#include <vector>

class QLabel;
class QMainWindow;
class QPropertyAnimation;
class QTabWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TAutoHideHost;

// The title of a panel, docked or slid in: caption, pin (auto hide) and close.
class TPanelTitle : public QFrame {
    Q_OBJECT
public:
    TPanelTitle(const QString& Caption, QWidget* Parent);
    void SetPinned(bool Pinned);
    QToolButton* PinButton() const { return FPin; }
    QToolButton* CloseButton() const { return FClose; }

signals:
    void PinClicked();
    void CloseClicked();
    void DoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    bool FPinned = true;
    QLabel* FCaption;
    QToolButton* FPin;
    QToolButton* FClose;
};

class TDockPanel : public QDockWidget {
    Q_OBJECT
public:
    // Side is where the panel docks and where its auto-hide tab sits; Size is its width (left,
    // right) or height (bottom).
    TDockPanel(const QString& Name, const QString& Caption, Qt::DockWidgetArea Side, int Size,
               QWidget* Content, TAutoHideHost& Host);

    Qt::DockWidgetArea Side() const { return FSide; }
    int PanelSize() const { return FSize; }
    // The extent it docks and slides in with (a remembered layout's).
    void SetPanelSize(int Size) { FSize = std::max(Size, 40); }
    // Its extent now: the docked panel's width or height, else PanelSize.
    int CurrentSize() const;
    QWidget* Content() const { return FContent; }
    // A tab container shows one auto-hide tab per page.
    QTabWidget* Tabs() const { return FTabContainer; }
    void SetTabContainer(QTabWidget* Pages) { FTabContainer = Pages; }

    bool AutoHide() const { return FAutoHide; }
    void SetAutoHide(bool Value);
    // Visible as a docked panel or as an auto-hide tab.
    bool PanelVisible() const { return FPanelVisible; }
    void SetPanelVisible(bool Value);
    // Slid in over the preview (auto-hidden panels only).
    bool IsSlidIn() const;
    void SlideIn(int Page = -1);
    void SlideOut(bool Animated = true);
    QFrame* Overlay() const { return FOverlay; }

signals:
    void AutoHideChanged();
    void PanelVisibleChanged(bool Visible);

private:
    friend class TAutoHideHost;
    void PlaceOverlay(bool Collapsed);
    QRect OverlayRect(bool Collapsed) const;

    TAutoHideHost& FHost;
    Qt::DockWidgetArea FSide;
    int FSize;
    QWidget* FContent;
    QTabWidget* FTabContainer = nullptr;
    TPanelTitle* FDockTitle;
    QFrame* FOverlay;
    TPanelTitle* FOverlayTitle;
    QVBoxLayout* FOverlayLayout;
    QPropertyAnimation* FSlide;
    bool FAutoHide = false;
    bool FPanelVisible = true;
};

// One tab of an auto-hide strip; left and right tabs draw their text turned by 90 degrees.
class TSideTab : public QAbstractButton {
    Q_OBJECT
public:
    TSideTab(const QString& Text, Qt::DockWidgetArea Side, QWidget* Parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    Qt::DockWidgetArea FSide;
};

// The strips and the slide-in behaviour for every auto-hiding panel of one main window.
class TAutoHideHost : public QObject {
    Q_OBJECT
public:
    explicit TAutoHideHost(QMainWindow& Window);

    QMainWindow& Window() const { return FWindow; }
    void Add(TDockPanel* Panel);
    // Rebuilds the tabs of every strip from the panels' states.
    void RefreshStrips();
    // The tab buttons for Panel (one per page for a tab container).
    std::vector<TSideTab*> TabsOf(const TDockPanel* Panel) const;
    QToolBar* Strip(Qt::DockWidgetArea Side) const;
    // The area between the strips, the top bars and the status bar: where panels slide in.
    QRect DockSiteRect() const;
    bool Animated() const { return FAnimated; }
    void SetAnimated(bool Value) { FAnimated = Value; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TDockPanel;
    QMainWindow& FWindow;
    std::vector<QPointer<TDockPanel>> FPanels;
    QToolBar* FLeft;
    QToolBar* FRight;
    QToolBar* FBottom;
    std::vector<std::pair<TSideTab*, TDockPanel*>> FTabs;
    bool FAnimated = true;
};
