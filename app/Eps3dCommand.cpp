// "Save &As EPS" on the main window. The save dialog is the window's shared picture dialog when it
// has one ("dlgSavePicture"), else one made here under that name; each export sets its own extension
// and filter on it.
#include "app/Eps3dCommand.h"

#include "app/Glyphora.h"
#include "app/HiddenForms.h"
#include "render/AACtrls/AALabel.h"
#include "scene3d/EpsPrint.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <exception>

namespace {

QFileDialog* SaveDialog(TfrmGlyphora& Form) {
    if (auto* Shared = Form.findChild<QFileDialog*>("dlgSavePicture")) return Shared;
    auto* Dialog = new QFileDialog(&Form, QCoreApplication::translate("TfrmEpsPrint", "Save As"));
    Dialog->setObjectName("dlgSavePicture");
    Dialog->setAcceptMode(QFileDialog::AcceptSave);
    Dialog->setFileMode(QFileDialog::AnyFile);
    Dialog->setOption(QFileDialog::DontUseNativeDialog);
    return Dialog;
}

} // namespace

void dxbrlrgbtnExportEPSClick(TfrmGlyphora& Form) {
    QFileDialog* Dialog = SaveDialog(Form);
    Dialog->setDefaultSuffix("eps");
    Dialog->setNameFilter("EPS (*.eps)");
    if (Dialog->exec() == QDialog::Accepted && !Dialog->selectedFiles().isEmpty()) {
        // The designer makes the export window at start-up; without one (a bare main window) one is
        // made here, owned by the main window.
        TfrmEpsPrint* Window = frmEpsPrint ? frmEpsPrint : Form.findChild<TfrmEpsPrint*>();
        if (!Window) Window = new TfrmEpsPrint(&Form);
        TEpsPrintScene& Scene = Window->Viewer();
        try {
            Scene.SetSymbol(Form.Label()->Font(), Form.Label()->Caption());
            Scene.FOutputFileName = Dialog->selectedFiles().first().toStdString();
            Window->PrintEps();
        } catch (const std::exception& E) {
            Form.ReportError(QString::fromUtf8(E.what()));
            return; // the window is not repainted after a failure
        }
    }
    Form.update();
}
