// The bridge against the real interpreter: start-up settings, spam, calls, conversions, errors, streams.
#include "tests/scripting/ScriptHostFixture.h"

#include <QString>
#include <cstdlib>

namespace {

// Runs a statement that stores its outcome in __main__ and reads it back as text.
std::string Outcome(TScriptHost& Host, const std::string& Statements,
                    const std::string& Expression = "_outcome") {
    // The names a statement binds stay in __main__ after the test, since one interpreter serves
    // the whole process. Tests therefore assign _outcome anew before reading it.
    Host.ExecStatements(Statements);
    return Host.EvalText(Expression);
}

} // namespace

// Negative indices check the tail of the list alone, because the number of entries in front
// belongs to the installed interpreter.
TEST_F(ScriptHostTest, SearchPathEndsWithLibsThenRuntimeDll) {
    const std::string Folder = TScriptHostEnvironment::Folder().string();
    EXPECT_EQ(Host().EvalText("__import__('sys').path[-2]"), Folder + "/Libs");
    EXPECT_EQ(Host().EvalText("__import__('sys').path[-1]"), Folder + "/runtime.dll");
    // The interpreter's own entries come first; neither the current directory nor '' is searched.
    EXPECT_EQ(Host().EvalText("str(len(__import__('sys').path) > 2)"), "True");
    // Both conditions are joined in one expression, so a single "False" proves that neither entry
    // is in the path.
    EXPECT_EQ(Host().EvalText(
                  "str('' in __import__('sys').path or __import__('os').getcwd() in __import__('sys').path)"),
              "False");
}

TEST_F(ScriptHostTest, ModulesInLibsAndTheStandardLibraryImport) {
    EXPECT_EQ(Host().Import("hostprobe").GetAttr("VALUE").ToText(), "from Libs");
    // Import raises EScriptError when a module is not found or fails to load, so not throwing is
    // the whole check.
    for (const char* Module : {"sqlite3", "json", "bz2", "datetime", "unicodedata"})
        EXPECT_NO_THROW(Host().Import(Module)) << Module;
    // Importing alone would not show that the database library works, so a query is run in memory:
    // 6*7 comes back as the integer 42 and is read as text.
    EXPECT_EQ(Outcome(Host(), "import sqlite3\n_c = sqlite3.connect(':memory:')\n"
                              "_outcome = _c.execute('select 6*7').fetchone()[0]"),
              "42");
}

TEST_F(ScriptHostTest, InterpreterIgnoresUserSiteAndEnvironment) {
    // With this flag set, PYTHON variables such as PYTHONPATH in the user's environment do not
    // change the search path.
    EXPECT_EQ(Host().EvalText("__import__('sys').flags.ignore_environment"), "1");
    EXPECT_EQ(Host().EvalText("__import__('sys').flags.no_user_site"), "1");
    // The site module is what adds site-packages folders, so its absence keeps installed
    // third-party packages out of the path.
    EXPECT_EQ(Host().EvalText("str('site' in __import__('sys').modules)"), "False");
}

TEST_F(ScriptHostTest, ProgramNameIsTheProgramsPath) {
    // On Linux this link names the running executable, here the test program, so the check does
    // not depend on how it was started.
    EXPECT_EQ(Host().EvalText("__import__('sys').argv[0]"),
              std::filesystem::read_symlink("/proc/self/exe").string());
}

TEST_F(ScriptHostTest, FooShowsTheReprOfItsArgumentsAndReturnsNone) {
    EXPECT_EQ(Outcome(Host(), "import spam\n_outcome = repr(spam.foo(1, 'a'))"), "None");
    ASSERT_EQ(Events().Messages.size(), 1u);
    EXPECT_EQ(Events().Messages[0], "(1, 'a')");
    // The recordings are not cleared in between, so the count goes from one to three. A call with
    // one argument shows Python's trailing comma for a tuple of one, and a call with none shows
    // "()".
    Host().ExecStatements("spam.foo()\nspam.foo('\u6c49')");
    ASSERT_EQ(Events().Messages.size(), 3u);
    EXPECT_EQ(Events().Messages[1], "()");
    EXPECT_EQ(Events().Messages[2], QString::fromUtf8("('\u6c49',)"));
}

TEST_F(ScriptHostTest, SpamFunctionsCarryTheirDocTexts) {
    // Adds the tree functions to spam. The tests that need them call this themselves, so on the
    // shared host it runs many times and must bear being repeated.
    Host().RegisterTreeFunctions();
    EXPECT_EQ(Host().EvalText("__import__('spam').foo.__doc__"), "foo");
    EXPECT_EQ(Host().EvalText("__import__('spam').AddNode.__doc__"), "add tree node");
    EXPECT_EQ(Host().EvalText("__import__('spam').AddSubNode.__doc__"), "add sub node");
    EXPECT_EQ(Host().EvalText("__import__('spam').NodeMoveUp.__doc__"), "move node up");
}

// One call from a script to a tree function. Call is Python source that is pasted between the
// brackets of repr(), so it must be a single expression. Forwarded tells whether the window is
// expected to hear of it.
struct TNodeCallCase {
    const char* Name;
    const char* Call;
    bool Forwarded;
};

// Found by googletest through argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const TNodeCallCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class NodeCallTest : public ScriptHostTest, public ::testing::WithParamInterface<TNodeCallCase> {};

// A call with the wrong number or kind of arguments is dropped silently: the window gets nothing,
// and the script gets the same None as for a good call.
TEST_P(NodeCallTest, OnlyExactlyFourStringsReachTheTree) {
    Host().RegisterTreeFunctions();
    const TNodeCallCase& Case = GetParam();
    // No exception: the script goes on and sees None.
    EXPECT_EQ(Outcome(Host(), std::string("import spam\n_outcome = repr(") + Case.Call + ")"), "None");
    if (Case.Forwarded) {
        ASSERT_EQ(Events().Nodes.size(), 1u);
        // Both forwarded cases pass these same four texts, so one expected list serves AddNode and
        // AddSubNode.
        EXPECT_EQ(Events().Nodes[0].Strings,
                  (std::vector<QString>{"cap", QString::fromUtf8("\u6c49"), "han4", "Chinese"}));
    } else {
        EXPECT_TRUE(Events().Nodes.empty());
    }
    EXPECT_EQ(Host().EvalText("str(__import__('sys').exc_info()[0])"), "None");
}

// The last argument turns Name into the test's suffix, so names must be unique and made of
// letters, digits or underscores. The keyword case has four values in all but only three by
// position, and is not forwarded.
INSTANTIATE_TEST_SUITE_P(
    ScriptHost, NodeCallTest,
    ::testing::Values(
        TNodeCallCase{"AddNodeFourStrings", "spam.AddNode('cap', '\u6c49', 'han4', 'Chinese')", true},
        TNodeCallCase{"AddSubNodeFourStrings", "spam.AddSubNode('cap', '\u6c49', 'han4', 'Chinese')", true},
        TNodeCallCase{"ThreeStrings", "spam.AddNode('a', 'b', 'c')", false},
        TNodeCallCase{"FiveStrings", "spam.AddSubNode('a', 'b', 'c', 'd', 'e')", false},
        TNodeCallCase{"NumberAmongStrings", "spam.AddNode('a', 1, 'c', 'd')", false},
        TNodeCallCase{"BytesAmongStrings", "spam.AddNode(b'a', 'b', 'c', 'd')", false},
        TNodeCallCase{"NoneAmongStrings", "spam.AddSubNode('a', 'b', None, 'd')", false},
        TNodeCallCase{"KeywordArgument", "spam.AddNode('a', 'b', 'c', Meaning='d')", false},
        TNodeCallCase{"NoArguments", "spam.AddNode()", false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ScriptHostTest, NodeMoveUpIgnoresItsArguments) {
    Host().RegisterTreeFunctions();
    // The second call passes two arguments that the function has no use for. It is still recorded,
    // and no error stops the statements.
    Host().ExecStatements("import spam\nspam.NodeMoveUp()\nspam.NodeMoveUp(1, 'x')");
    ASSERT_EQ(Events().Nodes.size(), 2u);
    EXPECT_EQ(Events().Nodes[1].Kind, "NodeMoveUp");
}

TEST_F(ScriptHostTest, ShowProgressReachesTheWindow) {
    Host().ExecStatements("import spam\nspam.ShowProgress('Building cache', 40)");
    ASSERT_EQ(Events().Progress.size(), 1u);
    // The recorder joins text and percentage with a blank, so one string checks both arguments.
    EXPECT_EQ(Events().Progress[0], "Building cache 40");
}

TEST_F(ScriptHostTest, UndefinedFunctionGivesMinusOneAndCallsNothing) {
    // Other tests may have left these functions in the shared __main__. The default given to pop
    // keeps a name that is not there from raising KeyError.
    Host().ExecStatements("for _n in ('GetFontName', 'GuiInit'):\n    globals().pop(_n, None)");
    // Looks the names up again, so a function bound by an earlier test is forgotten once its name
    // is gone.
    Host().BindScriptFunctions();
    EXPECT_FALSE(Host().HasFunction(sfGetFontName));
    const TScriptValue Result = Host().Call(sfGetFontName, {0});
    EXPECT_EQ(Result.Kind(), TScriptValue::TKind::Integer);
    EXPECT_EQ(Result.ToInteger(), -1);
    EXPECT_EQ(Result.ToText(), "-1");
    EXPECT_EQ(Result.ToWideText(), QString("-1"));
    // Minus one is not zero, so it reads as true. A caller that asks for a truth value cannot tell
    // an undefined function from one that returned True, and has to use HasFunction for that.
    EXPECT_TRUE(Result.ToBool());
    EXPECT_EQ(Host().Call(sfGuiInit).ToInteger(), -1);
}

TEST_F(ScriptHostTest, FunctionsAreLookedUpInMainByTheirNames) {
    Host().ExecStatements("def GetFontName(i):\n    return 'Font%d' % i\n"
                          "def GuiInit():\n    global _inited\n    _inited = True\n");
    // Binding comes after the definitions because Call uses what was bound, so a function defined
    // later needs another bind.
    Host().BindScriptFunctions();
    EXPECT_EQ(Host().Call(sfGetFontName, {3}).ToText(), "Font3");
    EXPECT_EQ(Host().Call(sfGuiInit).Kind(), TScriptValue::TKind::Integer); // None becomes 0
    EXPECT_EQ(Host().Call(sfGuiInit).ToInteger(), 0);
    EXPECT_EQ(Host().EvalText("_inited"), "True");
    EXPECT_STREQ(ScriptFunctionName(sfGetWords), "GetWords");
    EXPECT_STREQ(ScriptFunctionName(sfAdvanceTranslate), "AdvanceTranslate");
    // The spelling is part of the contract with the scripts: the lookup uses this exact text, so
    // correcting it on one side only would leave the function unbound.
    EXPECT_STREQ(ScriptFunctionName(sfFontManagerGetPreviewFilname), "FontManagerGetPreviewFilname");
}

TEST_F(ScriptHostTest, ArgumentsArriveAsIntAndStr) {
    // Returns the type name with the text of each argument, so the result shows what Python
    // received and not only that the call succeeded.
    Host().ExecStatements("def GetWords(*a):\n    return [type(x).__name__ + ':' + str(x) for x in a]\n");
    Host().BindScriptFunctions();
    // Mixes the kinds of argument a call takes: integers, 8-bit text in UTF-8 and wide text. Both
    // sorts of text must arrive as str, so the two bytes C3 A9 become one character and turn back
    // into two bytes in ToText.
    const TScriptValue Result =
        Host().Call(sfGetWords, {7, std::string("caf\xC3\xA9"), QString::fromUtf8("\u6c49\u5b57"), -3});
    ASSERT_EQ(Result.Kind(), TScriptValue::TKind::Array);
    ASSERT_EQ(Result.AsArray().size(), 4u);
    EXPECT_EQ(Result.AsArray()[0].ToText(), "int:7");
    EXPECT_EQ(Result.AsArray()[1].ToText(), "str:caf\xC3\xA9");
    EXPECT_EQ(Result.AsArray()[2].ToWideText(), QString::fromUtf8("str:\u6c49\u5b57"));
    EXPECT_EQ(Result.AsArray()[3].ToText(), "int:-3");
}

TEST_F(ScriptHostTest, EightBitTextThatIsNotUtf8KeepsItsBytes) {
    Host().ExecStatements("def ExtractFilename(p):\n    return p.encode('utf-8', 'surrogateescape')\n");
    Host().BindScriptFunctions();
    // A lone byte E9 is not valid UTF-8. It reaches the script as the surrogate U+DCE9, and
    // encoding with surrogateescape turns it back into E9, so a file name in an old encoding
    // survives the round trip.
    const TScriptValue Result = Host().Call(sfExtractFilename, {std::string("/tmp/\xE9t\xE9.sym")});
    EXPECT_EQ(Result.Kind(), TScriptValue::TKind::Bytes);
    EXPECT_EQ(Result.ToText(), "/tmp/\xE9t\xE9.sym");
}

// A Python expression together with the kind and text its value must have on the C++ side.
// Expression is pasted after "return", so it has to fit on one line.
struct TConversionCase {
    const char* Name;
    const char* Expression;
    TScriptValue::TKind Kind;
    const char* Text; // nullptr: ToText raises
};

// Makes failures show the case's name in place of the bytes of its pointers.
void PrintTo(const TConversionCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ConversionTest : public ScriptHostTest, public ::testing::WithParamInterface<TConversionCase> {};

TEST_P(ConversionTest, ResultsConvertByTheTable) {
    const TConversionCase& Case = GetParam();
    // Redefines GetFontDesc for the case at hand. It takes any arguments, so the 0 passed below
    // has no influence on the result.
    Host().ExecStatements(std::string("import datetime\ndef GetFontDesc(*a):\n    return ") +
                          Case.Expression + "\n");
    Host().BindScriptFunctions();
    const TScriptValue Value = Host().Call(sfGetFontDesc, {0});
    // Compared as ints so that a mismatch is printed as two readable numbers.
    EXPECT_EQ(static_cast<int>(Value.Kind()), static_cast<int>(Case.Kind));
    if (Case.Text)
        EXPECT_EQ(Value.ToText(), Case.Text);
    else
        EXPECT_THROW(Value.ToText(), EScriptError);
}

// 2**62 fits a signed 64-bit integer, whose largest value is 2**63 - 1, and stays Integer. 2**70
// does not and becomes Float; being a power of two it is exact in a double, so all its digits come
// back. A date without a time reads as midnight. Dictionaries and plain objects have no
// counterpart and become Null with empty text, while sequences raise in ToText.
INSTANTIATE_TEST_SUITE_P(
    ScriptHost, ConversionTest,
    ::testing::Values(TConversionCase{"Float", "2.5", TScriptValue::TKind::Float, "2.5"},
                      TConversionCase{"BoolTrue", "True", TScriptValue::TKind::Bool, "True"},
                      TConversionCase{"Int", "-42", TScriptValue::TKind::Integer, "-42"},
                      TConversionCase{"Int64", "2**62", TScriptValue::TKind::Integer, "4611686018427387904"},
                      TConversionCase{"IntBeyond64Bits", "2**70", TScriptValue::TKind::Float,
                                      "1180591620717411303424"},
                      TConversionCase{"Str", "'\u6c49\u5b57'", TScriptValue::TKind::String, "\u6c49\u5b57"},
                      TConversionCase{"Bytes", "b'ab\\xff'", TScriptValue::TKind::Bytes, "ab\xff"},
                      TConversionCase{"DateTime", "datetime.datetime(2000, 1, 2, 12, 30, 15)",
                                      TScriptValue::TKind::DateTime, "2000-01-02 12:30:15"},
                      TConversionCase{"Date", "datetime.date(1899, 12, 30)", TScriptValue::TKind::DateTime,
                                      "1899-12-30 00:00:00"},
                      TConversionCase{"List", "[1, 'a']", TScriptValue::TKind::Array, nullptr},
                      TConversionCase{"Tuple", "()", TScriptValue::TKind::Array, nullptr},
                      TConversionCase{"NoneIsZero", "None", TScriptValue::TKind::Integer, "0"},
                      TConversionCase{"DictIsNull", "{1: 2}", TScriptValue::TKind::Null, ""},
                      TConversionCase{"ObjectIsNull", "object()", TScriptValue::TKind::Null, ""}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ScriptHostTest, DateTimeIsDaysSince1899WithTimeAsFraction) {
    Host().ExecStatements(
        "import datetime\ndef GetFontDesc(*a):\n    return datetime.datetime(2000, 1, 1, 18)\n");
    Host().BindScriptFunctions();
    // From 30 December 1899 to 1 January 2000 there are 36526 days, and 18 of 24 hours make 0.75.
    EXPECT_DOUBLE_EQ(Host().Call(sfGetFontDesc).AsFloat(), 36526.75);
}

TEST_F(ScriptHostTest, SequencesConvertElementWise) {
    Host().ExecStatements("def GetWords(w):\n    return [w, 1, 2.5, None, (True, b'x')]\n");
    Host().BindScriptFunctions();
    const TScriptValue Value = Host().Call(sfGetWords, {"word"});
    // A reference into Value, so Value has to stay alive while Items is used.
    const auto& Items = Value.AsArray();
    ASSERT_EQ(Items.size(), 5u);
    EXPECT_EQ(Items[0].AsString(), "word");
    EXPECT_EQ(Items[1].AsInteger(), 1);
    EXPECT_DOUBLE_EQ(Items[2].AsFloat(), 2.5);
    EXPECT_TRUE(Items[3].IsNull()); // only a function's own result None becomes 0
    // The tuple inside the list becomes an array of its own, so conversion goes down through
    // nested sequences.
    ASSERT_EQ(Items[4].AsArray().size(), 2u);
    EXPECT_TRUE(Items[4].AsArray()[0].AsBool());
    EXPECT_EQ(Items[4].AsArray()[1].Kind(), TScriptValue::TKind::Bytes);
}

TEST_F(ScriptHostTest, SelfContainingListIsAnErrorNotACrash) {
    Host().ExecStatements("def GetWords(w):\n    l = [w]\n    l.append(l)\n    return l\n");
    Host().BindScriptFunctions();
    // Converting goes into each element, and this list is its own second element, so it would
    // never end. The call must raise instead of exhausting the stack.
    EXPECT_THROW(Host().Call(sfGetWords, {"x"}), EScriptError);
    // EvalObject keeps a reference and converts nothing, so Python itself answers with two
    // elements and prints the inner list as [...].
    EXPECT_EQ(Host().EvalObject("GetWords('x')").Length(), 2); // the object itself is fine
    EXPECT_EQ(Host().EvalObject("GetWords('x')").ToText(), "['x', [...]]");
}

// Values built in C++ need no interpreter. The To functions convert between kinds where that makes
// sense and raise where it does not, while the As functions demand the exact kind, so AsString on
// an integer raises.
TEST(ScriptValue, HostConversions) {
    EXPECT_EQ(TScriptValue::Integer(-1).ToText(), "-1");
    EXPECT_EQ(TScriptValue::Integer(0).ToBool(), false);
    EXPECT_EQ(TScriptValue::Integer(5).ToBool(), true);
    EXPECT_EQ(TScriptValue::String(" 12 ").ToInteger(), 12);
    EXPECT_EQ(TScriptValue::String("true").ToBool(), true);
    EXPECT_EQ(TScriptValue::String("0").ToBool(), false);
    EXPECT_EQ(TScriptValue::Float(2.5).ToInteger(), 2); // half to even
    EXPECT_EQ(TScriptValue::Float(3.5).ToInteger(), 4);
    EXPECT_EQ(TScriptValue::Bool(true).ToInteger(), 1);
    EXPECT_EQ(TScriptValue::String("\xE6\xB1\x89").ToWideText(), QString::fromUtf8("\u6c49"));
    EXPECT_THROW(TScriptValue::String("abc").ToInteger(), EScriptError);
    EXPECT_THROW(TScriptValue().ToInteger(), EScriptError);
    EXPECT_THROW(TScriptValue::Integer(1).AsString(), EScriptError);
}

TEST_F(ScriptHostTest, ScriptErrorWritesTracebackThenRaises) {
    try {
        Host().ExecStatements("def f():\n    return 1 / 0\nf()\n", "gui");
        FAIL() << "no error";
    } catch (const EScriptError& E) {
        EXPECT_STREQ(E.what(), "ZeroDivisionError: division by zero");
    }
    const std::string Console = ConsoleText();
    EXPECT_NE(Console.find("Traceback (most recent call last):"), std::string::npos) << Console;
    EXPECT_NE(Console.find("File \"gui\", line 2, in f"), std::string::npos) << Console;
    ASSERT_FALSE(Events().Lines.empty());
    // The last console line equals the exception's text, so a caller that shows what() adds
    // nothing the console lacks.
    EXPECT_EQ(Events().Lines.back(), "ZeroDivisionError: division by zero");
    // The interpreter goes on.
    EXPECT_EQ(Host().EvalText("1 + 1"), "2");
}

TEST_F(ScriptHostTest, EveryKindOfScriptCallReportsItsError) {
    Host().ExecStatements("def GetWords(w):\n    raise ValueError('no words for ' + w)\n");
    Host().BindScriptFunctions();
    // One entry for each way into the interpreter, since each must both write the traceback and
    // raise EScriptError. The exit case shows that SystemExit becomes an error as well and does
    // not end the program.
    const struct {
        const char* Name;
        std::function<void()> Run;
        // A null pointer checks only that the call raises and leaves a traceback, not the wording.
        const char* Message;
    } Cases[] = {
        {"function", [&] { Host().Call(sfGetWords, {"cat"}); }, "ValueError: no words for cat"},
        {"expression", [&] { Host().EvalText("undefined_name"); },
         "NameError: name 'undefined_name' is not defined"},
        {"import", [&] { Host().Import("no_such_module_here"); },
         "ModuleNotFoundError: No module named 'no_such_module_here'"},
        {"syntax", [&] { Host().ExecStatements("x = = 1"); },
         "SyntaxError: invalid syntax (<string>, line 1)"},
        {"method", [&] { Host().Import("json").CallMethod("loads", {"{"}); }, nullptr},
        {"length", [&] { Host().EvalObject("5").Length(); }, "TypeError: object of type 'int' has no len()"},
        {"exit", [&] { Host().ExecStatements("raise SystemExit(3)"); }, "SystemExit: 3"},
    };
    for (const auto& Case : Cases) {
        // Without this the traceback of the case before would satisfy the check at the end of the
        // loop.
        Events().Clear();
        try {
            Case.Run();
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << Case.Name << ": no error";
        } catch (const EScriptError& E) {
            if (Case.Message) {
                EXPECT_STREQ(E.what(), Case.Message) << Case.Name;
            }
        }
        EXPECT_FALSE(Events().Lines.empty()) << Case.Name << ": no traceback";
    }
}

TEST_F(ScriptHostTest, ExpressionStatementAloneShowsNothing) {
    // Statements run as a module would, not as at an interactive prompt, so bare expressions are
    // not echoed.
    Host().ExecStatements("1 + 1\n'text'\n");
    EXPECT_TRUE(Events().Lines.empty());
    Host().ExecStatements("print('shown')\nprint('a' * 300)\nprint('partial', end='')");
    // The console cuts long output after 257 characters: 300 of them give one line of 257 and a
    // rest of 43. Text without a newline is not reported yet and waits in Pending.
    EXPECT_EQ(Events().Lines,
              (std::vector<std::string>{"shown", std::string(257, 'a'), std::string(43, 'a')}));
    EXPECT_EQ(Host().Console().Pending(), "partial");
    // The bare newline completes the waiting text, which is then reported as one line.
    Host().ExecStatements("print()");
    EXPECT_EQ(Events().Lines.back(), "partial");
}

TEST_F(ScriptHostTest, StandardErrorGoesToTheConsoleToo) {
    Host().ExecStatements("import sys\nsys.stderr.write('warn\\n')\nprint('to err', file=sys.stderr)");
    // The write and the print each end in one newline, so two lines arrive, by the same event as
    // standard output.
    EXPECT_EQ(Events().Lines, (std::vector<std::string>{"warn", "to err"}));
    // Code that looks for a file descriptor gets the io module's answer for streams without one.
    EXPECT_EQ(Outcome(Host(), "import io\ntry:\n    sys.stdout.fileno()\n    _outcome = 'fd'\n"
                              "except io.UnsupportedOperation:\n    _outcome = 'unsupported'"),
              "unsupported");
}

TEST_F(ScriptHostTest, StandardInputAsksTheWindow) {
    Events().Answer = QString::fromUtf8("\u6c49 text");
    EXPECT_EQ(Outcome(Host(), "_outcome = input()"), "\u6c49 text");
    ASSERT_EQ(Events().Queries.size(), 1u);
    // The recorder joins caption and prompt with a bar. Both texts come from the host, as input()
    // was given no prompt.
    EXPECT_EQ(Events().Queries[0], "Query for Python|Enter text");
    // Now the query returns no value, which the script must see as EOFError. It also leaves Answer
    // unset for later tests, since Clear does not touch it.
    Events().Answer.reset();
    try {
        Host().ExecStatements("input()");
        FAIL() << "no error";
    } catch (const EScriptError& E) {
        EXPECT_STREQ(E.what(), "EOFError: EOF when reading a line");
    }
}

TEST_F(ScriptHostTest, StatementsWithCrLfLineEndsRun) {
    // Script files may have Windows line ends. The indented line is the real test, because a stray
    // carriage return after the colon must not break the block.
    Host().ExecStatements("_a = 1\r\nif _a:\r\n    _b = 2\r\n", "gui");
    EXPECT_EQ(Host().EvalText("_b"), "2");
}

TEST_F(ScriptHostTest, FontManagerIsAHostVariableUntilTheScriptsBindTheirs) {
    // Puts back a fresh host variable, because an earlier test may have bound something else to
    // the name in the shared interpreter.
    Host().ExecStatements(
        "globals().pop('FontManager', None)\nFontManager = __import__('spam').HostVariable()");
    // The variable exists but holds nothing yet, and FontManager() reports its content, not the
    // variable object itself.
    EXPECT_TRUE(Host().FontManager().IsNone());
    EXPECT_EQ(Host().EvalText("type(FontManager).__name__"), "HostVariable");
    Host().ExecStatements("class _FM:\n    def GetCount(self):\n        return 3\n"
                          "    def GetPreviewFilname(self, i):\n        return '/p/%d.png' % i\n"
                          "FontManager = _FM()");
    const TScriptObject Manager = Host().FontManager();
    EXPECT_EQ(Manager.CallMethod("GetCount").ToValue().ToInteger(), 3);
    EXPECT_EQ(Manager.CallMethod("GetPreviewFilname", {2}).ToText(), "/p/2.png");
    EXPECT_EQ(Host().EvalText("FontManager.GetCount()"), "3");
    // A script that stores its manager in the variable instead works too.
    Host().ExecStatements("FontManager = __import__('spam').HostVariable()\nFontManager.Value = _FM()");
    // The host looks through its variable to the object stored in Value, so callers need not know
    // which of the two ways a script chose.
    EXPECT_EQ(Host().FontManager().CallMethod("GetCount").ToText(), "3");
}

TEST_F(ScriptHostTest, ObjectReferencesOfferAttributesCallsLengthAndNone) {
    Host().ExecStatements("class _Node:\n    def __init__(self, t, kids):\n        self.text = t\n"
                          "        self.childrens = kids\n"
                          "class _Tree:\n    nodes = [1, 2, 3]\n"
                          "    def get_child_node(self, node, i):\n"
                          "        return node.childrens[i] if i < len(node.childrens) else None\n"
                          "_root = _Node('\u6839', [_Node('a', []), _Node('b', [])])\n_tree = _Tree()\n");
    const TScriptObject Tree = Host().EvalObject("_tree");
    const TScriptObject Root = Host().EvalObject("_root");
    EXPECT_EQ(Tree.GetAttr("nodes").Length(), 3);
    EXPECT_EQ(Root.GetAttr("text").ToWideText(), QString::fromUtf8("\u6839"));
    // Root goes back into Python as the same object, so its childrens are found there. Index 1 is
    // below the length 2 and gives node 'b'; index 5 is not and gives None.
    const TScriptObject Child = Tree.CallMethod("get_child_node", {Root, 1});
    EXPECT_FALSE(Child.IsNone());
    EXPECT_EQ(Child.GetAttr("text").ToText(), "b");
    EXPECT_TRUE(Tree.CallMethod("get_child_node", {Root, 5}).IsNone());
    EXPECT_EQ(Root.GetAttr("childrens").GetItem(0).GetAttr("text").ToText(), "a");
    EXPECT_TRUE(Root.GetAttr("childrens").IsList());
    EXPECT_FALSE(Host().EvalObject("(1, 2)").IsList());
    // A reference that holds no object counts as None when asked, but reading an attribute through
    // it raises, so a check with IsNone covers both cases.
    TScriptObject Empty;
    EXPECT_TRUE(Empty.IsNone());
    EXPECT_THROW(Empty.GetAttr("x"), EScriptError);
    // Copies share the object; the last one releases it.
    const std::string Refs = "__import__('sys').getrefcount(_root)";
    // The count includes references made by the evaluation itself, so only the difference from
    // this first reading has a meaning.
    const std::int64_t Before = Host().EvalObject(Refs).ToValue().ToInteger();
    {
        // A and B each add one reference. The move hands B's over to C without adding another, so
        // the total is Before + 2 and not + 3.
        TScriptObject A = Root, B = A;
        TScriptObject C = std::move(B);
        EXPECT_EQ(Host().EvalObject(Refs).ToValue().ToInteger(), Before + 2);
    }
    EXPECT_EQ(Host().EvalObject(Refs).ToValue().ToInteger(), Before);
}

TEST_F(ScriptHostTest, SecondHostIsRefused) {
    TRecordingEvents Other;
    // The constructor must raise before it changes shared state, since the next line expects
    // Instance() still to be the first host.
    EXPECT_THROW(TScriptHost Second(Other), EScriptError);
    EXPECT_EQ(TScriptHost::Instance(), &Host());
}

TEST_F(ScriptHostTest, CompiledModulesGoToTheUserCacheNotTheProgramFolder) {
    // Makes sure the module is loaded even when this test runs alone; the lines below read it from
    // sys.modules.
    Host().Import("hostprobe");
    const std::string Cached = Host().EvalText("__import__('sys').modules['hostprobe'].__cached__");
    std::string Cache;
    // Follows the XDG rule that a relative path in the variable is ignored. With HOME set to
    // /home/u and no variable, the prefix becomes /home/u/.cache/glyphora/pycache/.
    if (const char* Xdg = std::getenv("XDG_CACHE_HOME"); Xdg && Xdg[0] == '/')
        Cache = Xdg;
    else
        Cache = std::string(std::getenv("HOME")) + "/.cache";
    const std::string Prefix = Cache + "/glyphora/pycache/";
    // Compares only as many characters as the prefix has, so zero means that the path starts with
    // it, whatever folders follow.
    EXPECT_EQ(Cached.compare(0, Prefix.size(), Prefix), 0) << Cached;
    EXPECT_TRUE(std::filesystem::exists(Cached)) << Cached;
    EXPECT_FALSE(std::filesystem::exists(TScriptHostEnvironment::Folder() / "Libs" / "__pycache__"));
    // The standard library keeps the system's compiled files: nothing of it is compiled again.
    const std::string Stdlib = Host().EvalText("__import__('json').__cached__");
    EXPECT_EQ(Stdlib.find(Prefix), std::string::npos) << Stdlib;
    // Python's own setting for this would move the compiled files of all modules, the standard
    // library's included, so it has to stay unset.
    EXPECT_EQ(Host().EvalText("str(__import__('sys').pycache_prefix)"), "None");
}
