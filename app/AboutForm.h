// The About window (frmSplash): a picture of the program, a notice, the links page with the web-site
// label and "OK". It fades in and out; a click or Escape ends the fade at once.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <functional>

class QLabel;
class QPropertyAnimation;
class QPushButton;

class TfrmSplash : public QDialog {
    Q_OBJECT
public:
    // Picture: what goes across the top (scaled to fit the 499 x 285 strip); WebSite: the address the link
    // label names and opens.
    TfrmSplash(const QPixmap& Picture, const QString& WebSite, QWidget* Parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label6 = nullptr; // "Click here to visit Website:"
    QPushButton* Button1 = nullptr;

    // Opens the web site (the data module's OpenWebSite); called by Label6Click.
    std::function<void()> OnOpenWebSite;

    void Button1Click();
    void Label6Click();
    // Ends a running fade: the window is then fully shown or closed.
    void FinishTransition();

    static constexpr int FadeMs = 250;

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QPropertyAnimation* FFade = nullptr;
    bool FClosing = false;
};
