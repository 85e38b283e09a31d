// The hidden windows' shells.
#include "app/HiddenForms.h"

TfrmEpsPrint::TfrmEpsPrint(QWidget* Parent) : QWidget(Parent, Qt::Window) {
    setObjectName("frmEpsPrint");
    setWindowTitle("Save As EPS");
}

TfrmEpsOutline::TfrmEpsOutline(QWidget* Parent) : QWidget(Parent, Qt::Window) {
    setObjectName("frmEpsOutline");
    setWindowTitle("Save As EPS(outline)");
}

TfrmTextInsert::TfrmTextInsert(QWidget* Parent) : QDialog(Parent) {
    setObjectName("frmTextInsert");
    setWindowTitle("Insert Text");
    setModal(true);
}
