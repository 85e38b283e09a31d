// The hidden windows' shells.
#include "app/HiddenForms.h"

#include "scene3d/EpsPrint.h"

#include <QPushButton>
#include <QSlider>

TfrmEpsPrint* frmEpsPrint = nullptr;

TfrmEpsPrint::TfrmEpsPrint(QWidget* Parent) : QWidget(Parent, Qt::Window), FScene(std::make_unique<TEpsPrintScene>()) {
    setObjectName("frmEpsPrint");
    setWindowTitle("Save As EPS");
    resize(600, 385 + 27); // the viewer's 600 x 385 plus the controls below it
    setFont(QFont("MS Sans Serif"));
    Button1 = new QPushButton("Button1", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(8, 390, 75, 20);
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar1->setRange(0, 10);
    TrackBar1->setValue(0);
    TrackBar1->setGeometry(96, 390, 150, 20);
    connect(Button1, &QPushButton::clicked, this, &TfrmEpsPrint::Button1Click);
    connect(TrackBar1, &QSlider::valueChanged, this, &TfrmEpsPrint::TrackBar1Change);
    if (!frmEpsPrint) frmEpsPrint = this;
}

TfrmEpsPrint::~TfrmEpsPrint() {
    if (frmEpsPrint == this) frmEpsPrint = nullptr;
}

void TfrmEpsPrint::PrintEps() {
    FScene->PrintEps();
}

void TfrmEpsPrint::TrackBar1Change() {
    FScene->Text.SetExtrusion(float(TrackBar1->value()) / 10);
}

void TfrmEpsPrint::Button1Click() {
    PrintEps();
}

TfrmTextInsert::TfrmTextInsert(QWidget* Parent) : QDialog(Parent) {
    setObjectName("frmTextInsert");
    setWindowTitle("Insert Text");
    setModal(true);
}
