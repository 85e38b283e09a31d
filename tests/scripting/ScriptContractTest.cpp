// The application scripts as built into the program folder (gui.co, crypto.co, Libs/), run through the
// host the way the main window runs them: every name of the contract is there and answers in kind.
#include "render/AACtrls/AALabel.h"
#include "scripting/ScriptHost.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the built scripts through a real host and checks that the functions the host expects exist
// and return usable answers. The order matters: the form is set, gui and then crypto are executed,
// the tree functions are registered, and the script functions are bound before the first call.
// This class receives what the scripts send back, keeping console lines for failure messages and
// counting tree nodes of both levels together. The test ends with a shortened gui script and an
// explicit shutdown, whose console output must hold no traceback.
class TContractEvents : public TScriptHostEvents {
public:
    void ConsoleLine(const std::string& Line) override { Lines.push_back(Line); }
    void AddNode(const QString&, const QString&, const QString&, const QString&) override { ++Nodes; }
    void AddSubNode(const QString&, const QString&, const QString&, const QString&) override { ++Nodes; }
    std::vector<std::string> Lines;
    int Nodes = 0;
};

std::string Joined(const std::vector<std::string>& Lines) {
    std::string Text;
    for (const auto& L : Lines)
        Text += L + "\n";
    return Text;
}

} // namespace

TEST(ScriptContract, BuiltScriptsAnswerEveryCallOfTheHost) {
    const fs::path Folder = GLYPHORA_PROGRAM_FOLDER;
    if (!fs::exists(Folder / "gui.co") || !fs::exists(Folder / "crypto.co"))
        GTEST_SKIP() << "the scripts are not built into " << Folder;
    // The scripts' character cache goes to a scratch folder, not the user's.
    const fs::path Cache = fs::temp_directory_path() / ("glyphora-contract-" + std::to_string(::getpid()));
    ::setenv("XDG_CACHE_HOME", Cache.c_str(), 1);

    QMainWindow Window;
    Window.setObjectName("frmGlyphora");
    auto* Label = new TAALabel(&Window);
    Label->setObjectName("AALabel1");
    Label->Loaded();
    auto* FontName = new QLineEdit(&Window);
    FontName->setObjectName("edFontName");

    TContractEvents Events;
    {
        TScriptHostOptions Options;
        Options.ProgramFolder = Folder;
        // Events and Window are declared outside this block and so outlive the host, which still
        // runs script code while it shuts down.
        TScriptHost Host(Events, Options);
        Host.SetMainForm(Window);
        Host.ExecStatements(Host.LoadScript("gui"), "gui");
        Host.ExecStatements(Host.LoadScript("crypto"), "crypto");
        Host.RegisterTreeFunctions();
        Host.BindScriptFunctions();
        // sfCount ends the enumeration, so the loop tries each function number below it and names
        // the one that is absent.
        for (int F = 0; F < sfCount; ++F)
            EXPECT_TRUE(Host.HasFunction(TScriptFunction(F))) << ScriptFunctionName(TScriptFunction(F));
        EXPECT_NO_THROW(Host.RequireScriptFunctions("gui"));

        Host.Call(sfGuiInit);
        EXPECT_GT(Events.Nodes, 0) << Joined(Events.Lines);
        const std::string Font = Host.Call(sfGetFontName, {0}).ToText();
        EXPECT_FALSE(Font.empty());
        // A missing function's answer is read as -1, so that text would mean no font name was
        // delivered.
        EXPECT_NE(Font, "-1");
        // The count comes back as text, and stoll throws if it is not a number. Zero fonts are
        // accepted, and the loop below then does nothing.
        const std::int64_t Count = std::stoll(Host.EvalText("FontManager.GetCount()"));
        EXPECT_GE(Count, 0);
        for (std::int64_t I = 0; I < Count; ++I)
            EXPECT_NO_THROW(Host.EvalText("FontManager.GetPreviewFilname(" + std::to_string(I) + ")"));
        EXPECT_NO_THROW(Host.Call(sfGetFontIndex).ToInteger());
        EXPECT_NO_THROW(Host.Call(sfGetFontDesc, {0}).ToText());
        EXPECT_NO_THROW(Host.Call(sfSaveCurrentEffectAsDefaultEffect));
        EXPECT_NO_THROW(Host.Call(sfSyncSettingsPanelToToolBar));
        EXPECT_NO_THROW(Host.Call(sfRefreshControl));
        EXPECT_NO_THROW(Host.Call(sfUpdateControl));
        EXPECT_NO_THROW(Host.Call(sfApplyDefaultEffect));
        EXPECT_EQ(Host.Call(sfGetWords, {"water"}).Kind(), TScriptValue::TKind::Array);
        EXPECT_NO_THROW(Host.Call(sfAdvanceTranslate, {"water"}).ToText());
        EXPECT_FALSE(Host.Call(sfGetTempFileName, {".bmp"}).ToText().empty());
        EXPECT_EQ(Host.Call(sfExtractFilename, {"/docs/poster.sym"}).Kind(), TScriptValue::TKind::String);

        const TScriptObject Pinyin = Host.Import("pinyin_simple");
        EXPECT_NO_THROW(Pinyin.CallMethod("getWordPinYin", {QString::fromUtf8("\u6c49")}).ToText());
        const TScriptObject Vendor = Host.Import("vtsymbols");
        const std::int64_t Roots = Vendor.GetAttr("g_SymbolTree").GetAttr("nodes").Length();
        // The symbol tree may be empty, in which case there is no first node to examine.
        if (Roots > 0) {
            const TScriptObject First = Vendor.CallMethod("get_parent_node", {0});
            ASSERT_FALSE(First.IsNone());
            EXPECT_NO_THROW(First.GetAttr("text").ToText());
            EXPECT_NO_THROW(First.GetAttr("chinese").ToText());
            EXPECT_GE(First.GetAttr("childrens").Length(), 0);
        }
        EXPECT_TRUE(Host.EvalObject("GetTempFiles()").IsList());
        EXPECT_NO_THROW(Host.ExecStatements("FontManager._UninstallFonts()"));

        // A gui script cut short where a function begins still compiles; the host must call it damaged
        // by name instead of reading every missing function's answer as -1 ("true").
        {
            const std::string Full = Host.LoadScript("gui");
            // Cut is the position of the line feed before the function. Keeping Cut + 1 characters
            // retains that line feed and drops everything from "def LoadSymFile" on, so the rest
            // ends on a whole line and still compiles.
            const std::size_t Cut = Full.find("\ndef LoadSymFile");
            ASSERT_NE(Cut, std::string::npos);
            const fs::path Scratch = Cache / "truncated";
            fs::create_directories(Scratch);
            {
                // The unnamed stream is destroyed at the end of this statement, which flushes and
                // closes the file before LoadScript reads it.
                std::ofstream(Scratch / "gui.py", std::ios::binary) << Full.substr(0, Cut + 1);
            }
            const std::string Truncated = LoadScript("gui", Scratch, TScriptSettings());
            // Functions left by the full gui would hide the missing ones, so the public callables
            // are removed first. The list is complete before the loop starts, so deleting does not
            // disturb the iteration, and _name escapes the filter by its underscore.
            Host.ExecStatements("for _name in [n for n in dir() if not n.startswith('_') and callable(globals()[n])]:\n"
                                "    del globals()[_name]\n");
            Host.ExecStatements(Truncated, "gui");
            // Binding is repeated so that the check below sees the functions of the shortened
            // script and not those bound earlier.
            Host.BindScriptFunctions();
            try {
                Host.RequireScriptFunctions("gui");
                // Reached when the check raised nothing; a different exception type would not be
                // caught here and would fail the test by itself.
                ADD_FAILURE() << "a truncated gui passed";
            } catch (const EScriptFileError& E) {
                const std::string Message = E.what();
                EXPECT_NE(Message.find("\"gui\" is damaged"), std::string::npos) << Message;
                EXPECT_NE(Message.find("LoadSymFile"), std::string::npos) << Message;
                EXPECT_EQ(Message.find('\n'), std::string::npos) << Message;
            }
        }

        // Earlier output is thrown away, so a traceback found below comes from the shutdown.
        Events.Lines.clear();
        Host.Finalize(); // GuiFini runs here
        EXPECT_EQ(Joined(Events.Lines).find("Traceback"), std::string::npos) << Joined(Events.Lines);
    }
    std::error_code Ignored;
    // With the error code argument a failed removal does not throw, so cleanup cannot fail the
    // test.
    fs::remove_all(Cache, Ignored);
}

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first. The offscreen plugin lets the widgets work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
