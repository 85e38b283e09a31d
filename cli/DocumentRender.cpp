// ".sym" documents on the command line, through the same scripts the designer uses: a saved design
// put onto a headless label (the start-up look first, then the document, so that the label ends as
// the window's preview does), and a label's design written as a document.
#include "cli/CliScriptHost.h"
#include "cli/Commands.h"

#include "render/AACtrls/AALabel.h"

#include <QApplication>

void LoadSymDocument(TAALabel& Label, const std::string& Path) {
    TCliScriptEvents Events;
    std::unique_ptr<TScriptHost> Host = StartCliScriptHost(Events);
    Host->SetMainForm(Label);
    Host->ExecStatements("import spam, labelstate, symdoc, symdigest\n"
                         "symdoc.set_integrity(symdigest)\n"
                         "labelstate.apply_state(spam.MainForm, dict(labelstate.DEFAULT_LOOK))\n"
                         "symdoc.set_base(labelstate.read_state(spam.MainForm, labelstate.DESIGN_PATHS))\n",
                         "<glyphora>");
    const TScriptObject Symdoc = Host->Import("symdoc");
    const bool Loaded = Symdoc.CallMethod("load", {Path, Host->EvalObject("spam.MainForm")}).ToValue().ToBool();
    if (!Loaded) {
        const std::string Reason = Symdoc.GetAttr("last_error").ToText();
        throw EGlyphora("cannot open \"" + Path + "\": " + (Reason.empty() ? "not a symbol document" : Reason));
    }
    Host->Finalize();
}

void SaveSymDocument(TAALabel& Label, const std::string& Path) {
    TCliScriptEvents Events;
    std::unique_ptr<TScriptHost> Host = StartCliScriptHost(Events);
    Host->SetMainForm(Label);
    Host->ExecStatements("import symdoc, symdigest\nsymdoc.set_integrity(symdigest)\n", "<glyphora>");
    const TScriptObject Symdoc = Host->Import("symdoc");
    Symdoc.CallMethod("save", {Path, Host->EvalObject("spam.MainForm")});
    Host->Finalize();
}

namespace {

// Qt's own diagnostics would break the one-line contract of stderr.
void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// The scripts hold the label as the window's object: a widget, which needs an application object
// but never a display. It is never deleted: the launcher ends the process right after the job, and
// tearing the toolkit down first would only cost time.
std::unique_ptr<TAALabelEngine> MakeScriptableLabel() {
    if (!QApplication::instance()) {
        qInstallMessageHandler(QuietMessages);
        static int Argc = 3;
        static char Arg0[] = "glyphora", Arg1[] = "-platform", Arg2[] = "offscreen";
        static char* Argv[] = {Arg0, Arg1, Arg2, nullptr};
        static QApplication* App = new QApplication(Argc, Argv);
        (void)App;
    }
    return std::make_unique<TAALabel>();
}

TAALabel& ScriptableLabel(TAALabelEngine& Label) {
    auto* Widget = dynamic_cast<TAALabel*>(&Label);
    if (!Widget) throw EGlyphora("a design document needs the designer's label");
    return *Widget;
}

void LoadDocumentInto(TAALabelEngine& Label, const std::string& Path) {
    LoadSymDocument(ScriptableLabel(Label), Path);
}

void SaveDocumentOf(TAALabelEngine& Label, const std::string& Path) {
    SaveSymDocument(ScriptableLabel(Label), Path);
}

} // namespace

TRenderHooks DocumentRenderHooks() {
    TRenderHooks Hooks;
    Hooks.LoadDocument = LoadDocumentInto;
    Hooks.SaveDocument = SaveDocumentOf;
    Hooks.MakeDocumentLabel = MakeScriptableLabel;
    return Hooks;
}

int RunRenderDocCommand(const std::vector<std::string>& Args) {
    return RunRenderCommandWith(Args, DocumentRenderHooks());
}
