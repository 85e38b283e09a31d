// "Save &As EPS" on the main window. The save dialog is the window's shared picture dialog when it
// has one ("dlgSavePicture"), else one made here under that name; each export sets its own extension
// and filter on it.
#include "app/Eps3dCommand.h"

#include "app/Glyphora.h"
#include "app/HiddenForms.h"
#include "render/AACtrls/AALabel.h"
#include "scene3d/EpsPrint.h"

#include <QFileDialog>
#include <exception>
#include <memory>

namespace {

QFileDialog* SaveDialog(TfrmGlyphora& Form) {
    if (auto* Shared = Form.findChild<QFileDialog*>("dlgSavePicture")) return Shared;
    auto* Dialog = new QFileDialog(&Form, "Save As");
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
        // Tests and the designer normally have the window made at start-up; one made here otherwise.
        static std::unique_ptr<TfrmEpsPrint> Own;
        TfrmEpsPrint* Window = frmEpsPrint;
        if (!Window) {
            if (!Own) Own = std::make_unique<TfrmEpsPrint>();
            Window = Own.get();
        }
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
