// ".sym" documents on the command line, through the same scripts the designer uses: a saved design
// put onto a headless label (the start-up look first, then the document, so that the label ends as
// the window's preview does), and a label's design written as a document.
#include "cli/CliScriptHost.h"
#include "cli/Commands.h"

#include "render/AACtrls/AALabel.h"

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

int RunRenderDocCommand(const std::vector<std::string>& Args) {
    return RunRenderCommandWith(Args, LoadSymDocument, SaveSymDocument);
}
