// A whole interpreter life in one process: start-up with scripts from the program folder, the calls
// the window makes, and the shutdown order.
#include "scripting/ScriptHost.h"

#include <QApplication>
#include <QMainWindow>
#include <QSpinBox>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Keeps captions and messages as std::string so they compare directly with literals. Of a tree
// node only the caption is recorded. Events not overridden here fall to the base class.
class TMessages : public TScriptHostEvents {
public:
    void ShowMessage(const QString& Text) override { Messages.push_back(Text.toStdString()); }
    void ConsoleLine(const std::string& Line) override { Lines.push_back(Line); }
    void AddNode(const QString& Caption, const QString&, const QString&, const QString&) override {
        Nodes.push_back(Caption.toStdString());
    }
    std::vector<std::string> Messages, Lines, Nodes;
};

// Works at two moments: the top-level lines run when the script is executed, so seAlpha is set and
// FontManager replaced at once, while the tree node appears only when the host calls GuiInit.
// _seen_before saves the type name of the host's variable before the script rebinds it.
const char* const GuiScript = R"(import spam
from spam import MainForm
# The host variable is there before the scripts run.
_seen_before = type(FontManager).__name__
class TFontManager:
    def GetCount(self):
        return 2
FontManager = TFontManager()
MainForm.seAlpha.Value = 40
def GuiInit():
    spam.AddNode('root', 'R', 'r', 'root node')
def GetFontName(i):
    return 'Font%d' % i
)";

// Splits once from the right, so '/docs/a.sym' gives '/docs' and 'a.sym', and the last part is
// returned.
const char* const CryptoScript = "def ExtractFilename(p):\n    return p.rsplit('/', 1)[-1]\n";

} // namespace

TEST(ScriptHostLifecycle, StartsRunsTheProgramFolderScriptsAndShutsDownInOrder) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    const fs::path Folder = fs::temp_directory_path() / ("glyphora-lifecycle-" + std::to_string(::getpid()));
    const fs::path Stranger = Folder / "cwd";
    fs::remove_all(Folder);
    fs::create_directories(Stranger);
    std::ofstream(Folder / "gui.py") << GuiScript;
    std::ofstream(Folder / "crypto.py") << CryptoScript;
    ScrambleFile(Folder / "crypto.py", Folder / "crypto.co");
    fs::remove(Folder / "crypto.py"); // crypto from its .co alone
    // A decoy with the name of a real script in the current directory. If the host looked there,
    // SystemExit would be raised and the test would fail.
    std::ofstream(Stranger / "gui.py") << "raise SystemExit('a stranger ran')\n";
    const fs::path Before = fs::current_path();
    fs::current_path(Stranger);

    QMainWindow Window;
    Window.setObjectName("frmGlyphora");
    // The object name is what the script's MainForm.seAlpha refers to, so it must be set before
    // gui.py runs.
    auto* Alpha = new QSpinBox(&Window);
    Alpha->setObjectName("seAlpha");

    TMessages Events;
    // Declared outside the block so that it outlives Host, which the checks at the end depend on.
    TScriptObject Held;
    {
        TScriptHostOptions Options;
        Options.ProgramFolder = Folder;
        TScriptHost Host(Events, Options);

        // RunStartupScripts and PyAfterInit, as the window runs them.
        Host.SetMainForm(Window);
        Host.ExecStatements(Host.LoadScript("gui"), "gui");
        Host.ExecStatements(Host.LoadScript("crypto"), "crypto");
        Host.RegisterTreeFunctions();
        Host.BindScriptFunctions();
        Host.Call(sfGuiInit);
        EXPECT_EQ(Host.Call(sfGetFontName, {0}).ToText(), "Font0");
        EXPECT_EQ(Host.Call(sfExtractFilename, {"/docs/a.sym"}).ToText(), "a.sym");
        // Neither script defines GetWords, so the host answers -1 instead of raising.
        EXPECT_EQ(Host.Call(sfGetWords, {"x"}).ToInteger(), -1);
        EXPECT_EQ(Alpha->value(), 40);
        EXPECT_EQ(Events.Nodes, std::vector<std::string>{"root"});
        EXPECT_EQ(Host.EvalText("_seen_before"), "HostVariable");
        EXPECT_EQ(Host.FontManager().CallMethod("GetCount").ToText(), "2");
        // Only gui.py was written above, so this file comes from the host loading the script.
        EXPECT_TRUE(fs::exists(Folder / "gui.co"));

        // Shutdown bookkeeping: every script function reports its release through spam.foo, once
        // the host's reference is the last one; so does an object the window still holds.
        Host.ExecStatements(R"(import weakref, spam
def GuiFini():
    spam.foo('GuiFini called')
_names = ['GetWords', 'SaveSymFile', 'LoadSymFile', 'ExtractFilename', 'GetTempFileName',
          'GetFontName', 'GuiInit', 'GuiFini', 'UpdateControl', 'RefreshControl', 'GetTempFiles',
          'GetFontIndex', 'FontManagerGetCount', 'FontManagerGetPreviewFilname',
          'SaveCurrentEffectAsDefaultEffect', 'ApplyDefaultEffect', 'SyncToolBarToSettingsPanel',
          'SyncSettingsPanelToToolBar', 'GetFontDesc', 'AdvanceTranslate']
for _n in _names:
    if _n != 'GuiFini':
        exec('def %s(*a):\n    return 0' % _n)
    weakref.finalize(globals()[_n], spam.foo, _n)
class _Probe:
    pass
_held = _Probe()
weakref.finalize(_held, spam.foo, 'held by the window')
)");
        // Binds again so that the host holds the functions just defined. This has to come before
        // their names are deleted below, or nothing would be left to bind.
        Host.BindScriptFunctions();
        // A second reference to the probe, owned on the C++ side, which keeps it alive when the
        // script's name for it goes.
        Held = Host.EvalObject("_held");
        // Drops the script's own references. From here the host's bindings and Held are the last
        // ones, so a finalizer fires exactly when one of those is released.
        Host.ExecStatements("for _n in _names:\n    del globals()[_n]\ndel _held, _n");
        // Leaves only what Finalize itself causes in the list that is compared below.
        Events.Messages.clear();
        Host.Finalize();
        EXPECT_FALSE(Host.IsRunning());
        EXPECT_EQ(TScriptHost::Instance(), nullptr);
        // Finalize has emptied a reference it does not own, so Held cannot touch the interpreter
        // when it is destroyed later.
        EXPECT_TRUE(Held.IsEmpty());
        Host.Finalize(); // a second time does nothing
    }
    // The current directory lies inside Folder, so it is left before the folder is removed.
    fs::current_path(Before);
    fs::remove_all(Folder);

    // The order is the point of the check: GuiFini runs while the functions still exist, then
    // AdvanceTranslate is released ahead of the others, which follow in the order of _names, and
    // the object held by the window goes last.
    const std::vector<std::string> Expected = {"GuiFini called",
                                               "AdvanceTranslate",
                                               "GetWords",
                                               "SaveSymFile",
                                               "LoadSymFile",
                                               "ExtractFilename",
                                               "GetTempFileName",
                                               "GetFontName",
                                               "GuiInit",
                                               "GuiFini",
                                               "UpdateControl",
                                               "RefreshControl",
                                               "GetTempFiles",
                                               "GetFontIndex",
                                               "FontManagerGetCount",
                                               "FontManagerGetPreviewFilname",
                                               "SaveCurrentEffectAsDefaultEffect",
                                               "ApplyDefaultEffect",
                                               "SyncToolBarToSettingsPanel",
                                               "SyncSettingsPanelToToolBar",
                                               "GetFontDesc",
                                               "held by the window"};
    std::vector<std::string> Got;
    for (const std::string& M : Events.Messages) {
        // spam.foo shows the tuple's repr: "('Name',)".
        ASSERT_TRUE(M.size() > 5 && M.rfind("('", 0) == 0) << M;
        // Cuts two characters in front and three behind: "('GetWords',)" has 13, so 8 are taken
        // from index 2, giving GetWords.
        Got.push_back(M.substr(2, M.size() - 5));
    }
    EXPECT_EQ(Got, Expected);
    // A reference that outlives the interpreter is empty and its destructor does nothing.
    TScriptObject Late = Held;
    EXPECT_TRUE(Late.IsEmpty());
}

// Registers no global environment, because the test builds its own host and a process can have
// only one.
int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
