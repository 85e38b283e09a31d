// The hidden windows' shells.
#include "app/HiddenForms.h"

#include "scene3d/EpsPrint.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

// Points to the first window created while no other is registered, and does not own it. It is null
// before that and after that window is destroyed.
TfrmEpsPrint* frmEpsPrint = nullptr;

// The scene is created with the window and belongs to it. The controls have fixed places instead
// of a layout: they start at 390 and are 20 high, so they end at 410, inside the height of 412.
TfrmEpsPrint::TfrmEpsPrint(QWidget* Parent) : QWidget(Parent, Qt::Window), FScene(std::make_unique<TEpsPrintScene>()) {
    setObjectName("frmEpsPrint");
    setWindowTitle(tr("Save As EPS"));
    resize(600, 385 + 27); // the viewer's 600 x 385 plus the controls below it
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
    // Only the registered window clears the pointer; destroying a second one leaves it pointing to
    // the first.
    if (frmEpsPrint == this) frmEpsPrint = nullptr;
}

void TfrmEpsPrint::PrintEps() {
    FScene->PrintEps();
}

void TfrmEpsPrint::TrackBar1Change() {
    // The slider's steps 0 to 10 become an extrusion of 0.0 to 1.0, so 7 gives 0.7. The cast comes
    // before the division, which in integers would give 0 for each step below 10.
    FScene->Text.SetExtrusion(float(TrackBar1->value()) / 10);
}

void TfrmEpsPrint::Button1Click() {
    PrintEps();
}

TfrmTextInsert::TfrmTextInsert(QWidget* Parent) : QDialog(Parent) {
    setObjectName("frmTextInsert");
    setWindowTitle(tr("Text Insert"));
    setModal(true);
    resize(441, 133);
    auto* Layout = new QVBoxLayout(this);
    TntEdit1 = new QLineEdit(this);
    TntEdit1->setObjectName("TntEdit1");
    TntEdit1->setMinimumWidth(377);
    TntEdit1->installEventFilter(this);
    TntEdit1->setToolTip(tr("Enter applies the text; Shift+Enter starts a new line"));
    QFont Big = TntEdit1->font();
    // pointSizeF is -1 for a font whose size is set in pixels; such a font keeps its size.
    // Otherwise 10 points become 18.
    if (Big.pointSizeF() > 0) Big.setPointSizeF(Big.pointSizeF() * 1.8);
    TntEdit1->setFont(Big);
    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(tr("Cancel"), this);
    Button2->setObjectName("Button2");
    // The dialog's own Enter handling would press a default button even with an empty text.
    for (QPushButton* B : {Button1, Button2}) {
        B->setAutoDefault(false);
        B->setDefault(false);
    }
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(Button1);
    Buttons->addWidget(Button2);
    Layout->addWidget(TntEdit1);
    Layout->addLayout(Buttons);
    connect(Button1, &QPushButton::clicked, this, &TfrmTextInsert::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmTextInsert::Button2Click);
    FormCreate();
}

void TfrmTextInsert::FormCreate() {
    TntEdit1->clear();
}

// An empty text leaves the dialog open. Enter in the edit comes through here as well, so both ways
// keep the same rule.
void TfrmTextInsert::Button1Click() {
    if (!TntEdit1->text().isEmpty()) accept();
}

void TfrmTextInsert::Button2Click() {
    reject();
}

// Sees the edit's key presses before the edit does. Returning true uses the key up, so neither the
// edit nor the dialog handles Enter a second time; other events pass on to QDialog.
bool TfrmTextInsert::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == TntEdit1 && Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        // Shift has to be tested first, because the plain Enter test below would also match
        // Shift+Enter and close the dialog.
        if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) &&
            (static_cast<QKeyEvent*>(Event)->modifiers() & Qt::ShiftModifier)) {
            TntEdit1->insert(QStringLiteral("\n")); // a new line of the caption
            return true;
        }
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Button1Click();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
