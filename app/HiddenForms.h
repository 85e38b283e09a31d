// The windows that live hidden from start-up to the end: the 3D EPS export window, the outline EPS
// window (export/EpsOutlineForm.h) and the Insert Text dialog.
#pragma once

#include "export/EpsOutlineForm.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QPushButton;
class QSlider;
class TEpsPrintScene;

// The 3D EPS export window: a 600 x 385 scene of one 3D text and a camera (rendered offscreen; the
// GL context is made by the first export, not with the window), a button that exports and a track
// bar for the extrusion. Never shown by the program.
class TfrmEpsPrint : public QWidget {
    Q_OBJECT
public:
    explicit TfrmEpsPrint(QWidget* Parent = nullptr);
    ~TfrmEpsPrint() override;

    TEpsPrintScene& Viewer() { return *FScene; }
    // Captures the scene and saves it under the scene's output file name (throws on failure).
    void PrintEps();
    void TrackBar1Change();
    void Button1Click();

    QPushButton* Button1 = nullptr;
    QSlider* TrackBar1 = nullptr;

private:
    std::unique_ptr<TEpsPrintScene> FScene;
};

// The window made at start-up, or none.
extern TfrmEpsPrint* frmEpsPrint;

class QLineEdit;
class QPushButton;

// "Text Insert": one line of text for the preview. Created once; later showings keep the last text.
class TfrmTextInsert : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTextInsert(QWidget* Parent = nullptr);

    QLineEdit* TntEdit1 = nullptr;
    QPushButton* Button1 = nullptr; // "OK": closes with the OK result, only with a text
    QPushButton* Button2 = nullptr; // "Cancel"

    void Button1Click();
    void Button2Click();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormCreate();
};
