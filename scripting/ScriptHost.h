// The embedded interpreter (CPython 3.11) and the host side of the script contract: start and stop,
// the module `spam` with the host functions, `MainForm`, `FontManager`, the script functions the host
// calls, value conversion, and the console redirection. Everything runs on the GUI thread.
//
// Start-up as the main window runs it (the window's own steps are the window's):
//
//   TScriptHost Host(Events);                   // interpreter start: settings, sys.path
//                                               // (+ "<folder>/Libs", "<folder>/runtime.dll"),
//                                               // stdin/stdout/stderr, spam (foo, CreateComponent,
//                                               // ShowProgress), __main__.FontManager
//   -- PyAfterInit --
//   ...window step 1 (scratch list, FTempFiles, FCurrentNode...)
//   -- RunStartupScripts --
//   FUpdating = true;
//   Host.SetMainForm(*this);                    // spam.MainForm, by reference
//   ...hide btntestbtn, float/close/hide dxDockPanel4, hide edFontName
//   FScriptText = Host.LoadScript("gui");  Host.ExecStatements(FScriptText, "gui");
//   RefreshFromScripts(); LabelReposition();
//   FScriptText = Host.LoadScript("crypto"); Host.ExecStatements(FScriptText, "crypto");
//   FScriptText.clear(); laDictResult caption = "";
//   -- back in PyAfterInit --
//   Host.RegisterTreeFunctions();               // spam.AddNode, AddSubNode, NodeMoveUp
//   Host.BindScriptFunctions();                 // the twenty names, in table order
//   FUpdating = false;
//   Host.Call(sfGuiInit);
//   QString Font = Host.Call(sfGetFontName, {0}).ToWideText();   // "-1" when undefined
//   ...
//
// Shutdown: call Host.Finalize() (or destroy the host) while the main window and its components still
// exist: it calls GuiFini, releases the script functions in the fixed order, then every other script
// object reference still held (PinyinModule, FSymbolTreeModule...), then finalises the interpreter.
// A TScriptObject that outlives the interpreter is empty and its destructor does nothing.
//
// Errors: a Python exception first writes the interpreter's traceback to the console (stderr), then
// raises EScriptError whose message is "<ExceptionType>: <text>", e.g.
// "ZeroDivisionError: division by zero". The interpreter stays usable. A start that fails (no
// interpreter) raises EScriptError "Python could not be properly initialized: ..." from the
// constructor; a missing or damaged script file raises EScriptFileError from LoadScript. During
// start-up either ends the program.
//
// FUpdating stays the window's. Set it around a host call that makes the scripts change controls with
// a scope guard, so that a failing script call clears it again (otherwise one script error would leave
// the panel dead for the rest of the run).
//
// The console: Events().ConsoleLine receives ended lines; the window appends them to Memo1 through a
// TConsoleLines (ConsoleSink.h), which keeps the last 1000.
#pragma once

#include "platform/Types.h"
#include "scripting/ConsoleSink.h"
#include "scripting/ScriptLoader.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;
struct _object; // the interpreter's object (PyObject)

// A script error (exception in a called function, an expression, statements or an import), or a
// result that cannot be converted as asked.
class EScriptError : public EGlyphora {
public:
    using EGlyphora::EGlyphora;
};

// A host value converted from an interpreter result.
//   float → Float (double)      bool → Bool           int → Integer (int64; larger ints → Float)
//   str → String (UTF-8 and UTF-16 accessors)          bytes/bytearray → Bytes (8-bit string)
//   datetime/date/time → DateTime (days since 1899-12-30, time of day as the fraction; the
//   value's own wall-clock fields, a time zone is ignored)
//   list/tuple → Array of converted elements, from 0 (nested at most 100 deep: a list that holds
//   itself raises EScriptError)                        anything else (and None) → Null
// A script function that returns None gives Integer 0; an undefined function gives Integer -1.
class TScriptValue {
public:
    enum class TKind { Null, Integer, Float, Bool, String, Bytes, DateTime, Array };

    TScriptValue() = default;
    static TScriptValue Integer(std::int64_t Value);
    static TScriptValue Float(double Value);
    static TScriptValue Bool(bool Value);
    static TScriptValue String(std::string Utf8);
    static TScriptValue Bytes(std::string Data);
    static TScriptValue DateTime(double Days);
    static TScriptValue Array(std::vector<TScriptValue> Items);

    TKind Kind() const { return FKind; }
    bool IsNull() const { return FKind == TKind::Null; }

    // Exact accessors; a different kind raises EScriptError.
    std::int64_t AsInteger() const;
    double AsFloat() const; // Float and DateTime
    bool AsBool() const;
    const std::string& AsString() const; // String (UTF-8) and Bytes (as they are)
    QString AsWideString() const;        // String
    const std::vector<TScriptValue>& AsArray() const;

    // The host's conversions.
    // ToText: Integer decimal ("-1"), Float shortest round-trip form, Bool "True"/"False", String and
    //   Bytes as they are, DateTime "YYYY-MM-DD HH:MM:SS", Null "". Array raises EScriptError.
    std::string ToText() const;
    QString ToWideText() const; // ToText as UTF-16 (Bytes decoded as UTF-8)
    // ToInteger: Integer; Bool 1/0; Float rounded half to even; String/Bytes holding a decimal integer
    //   (blanks around allowed). Anything else raises EScriptError.
    std::int64_t ToInteger() const;
    // ToBool: non-zero is true; a String "True"/"False" (any case) or a decimal integer.
    bool ToBool() const;

private:
    TKind FKind = TKind::Null;
    std::int64_t FInteger = 0;
    double FFloat = 0;
    std::string FString;
    std::vector<TScriptValue> FItems;
};

// A counted reference to an interpreter object. Copies share the object; the last one releases it
// (under the GIL). Empty when default-constructed, after Reset(), or once the interpreter has been
// finalised. Operations on an empty reference raise EScriptError, except IsEmpty and IsNone.
class TScriptArg;
class TScriptObject {
public:
    TScriptObject() noexcept = default;
    TScriptObject(const TScriptObject& Other);
    TScriptObject(TScriptObject&& Other) noexcept;
    TScriptObject& operator=(TScriptObject Other) noexcept;
    ~TScriptObject();

    bool IsEmpty() const { return FObject == nullptr; }
    explicit operator bool() const { return FObject != nullptr; }
    // True for None and for an empty reference (a node the scripts do not have).
    bool IsNone() const;
    // True for a list (not a tuple): the shutdown's GetTempFiles() result must be one.
    bool IsList() const;

    TScriptObject GetAttr(const std::string& Name) const;
    TScriptObject CallMethod(const std::string& Name, const std::vector<TScriptArg>& Args = {}) const;
    TScriptObject Call(const std::vector<TScriptArg>& Args = {}) const;
    TScriptObject GetItem(std::int64_t Index) const;
    std::int64_t Length() const; // len(); raises EScriptError for objects without a length

    TScriptValue ToValue() const; // the conversion table above; None → Null
    std::string ToText() const;   // str as it is, None "", numbers etc. through ToValue, else str(obj)
    QString ToWideText() const { return QString::fromUtf8(ToText()); }

    void Reset() noexcept;

    // For the bridge: takes over (Steal) or adds (Borrow) one reference to Object.
    static TScriptObject Steal(_object* Object) noexcept;
    static TScriptObject Borrow(_object* Object) noexcept;
    _object* Handle() const { return FObject; }

private:
    void Track() noexcept;
    void Untrack() noexcept;

    _object* FObject = nullptr;
};

// One argument of a call into the scripts. Integers become int; 8-bit strings (UTF-8, bytes that are
// not UTF-8 pass through as surrogate escapes) and wide strings both become str; objects pass as they are.
class TScriptArg {
public:
    enum class TKind { Integer, Float, Bool, Ansi, Wide, Object };

    TScriptArg(int Value) : FKind(TKind::Integer), FInteger(Value) {}
    TScriptArg(long Value) : FKind(TKind::Integer), FInteger(Value) {}
    TScriptArg(long long Value) : FKind(TKind::Integer), FInteger(Value) {}
    TScriptArg(double Value) : FKind(TKind::Float), FFloat(Value) {}
    TScriptArg(bool Value) : FKind(TKind::Bool), FInteger(Value) {}
    TScriptArg(const char* Ansi) : FKind(TKind::Ansi), FAnsi(Ansi ? Ansi : "") {}
    TScriptArg(std::string Ansi) : FKind(TKind::Ansi), FAnsi(std::move(Ansi)) {}
    TScriptArg(QString Wide) : FKind(TKind::Wide), FWide(std::move(Wide)) {}
    TScriptArg(TScriptObject Object) : FKind(TKind::Object), FObject(std::move(Object)) {}

    TKind Kind() const { return FKind; }
    std::int64_t Integer() const { return FInteger; }
    double Float() const { return FFloat; }
    const std::string& Ansi() const { return FAnsi; }
    const QString& Wide() const { return FWide; }
    const TScriptObject& Object() const { return FObject; }

private:
    TKind FKind;
    std::int64_t FInteger = 0;
    double FFloat = 0;
    std::string FAnsi;
    QString FWide;
    TScriptObject FObject;
};

// The script functions the host calls, in lookup order.
enum TScriptFunction : int {
    sfGetWords,
    sfSaveSymFile,
    sfLoadSymFile,
    sfExtractFilename,
    sfGetTempFileName,
    sfGetFontName,
    sfGuiInit,
    sfGuiFini,
    sfUpdateControl,
    sfRefreshControl,
    sfGetTempFiles,
    sfGetFontIndex,
    sfFontManagerGetCount,
    sfFontManagerGetPreviewFilname,
    sfSaveCurrentEffectAsDefaultEffect,
    sfApplyDefaultEffect,
    sfSyncToolBarToSettingsPanel,
    sfSyncSettingsPanelToToolBar,
    sfGetFontDesc,
    sfAdvanceTranslate,
    sfCount
};
// The name as the scripts define it in __main__ ("GetWords").
const char* ScriptFunctionName(TScriptFunction Function);

// What the scripts ask of the window. The main window implements it; the defaults do nothing (stdin
// reads give end of file). A C++ exception thrown here reaches the calling script as RuntimeError.
class TScriptHostEvents {
public:
    virtual ~TScriptHostEvents() = default;
    // One ended line of the interpreter's stdout/stderr (UTF-8, no line feed), for Memo1.
    virtual void ConsoleLine(const std::string& Line);
    // spam.foo: Text is the repr of the tuple of its arguments.
    virtual void ShowMessage(const QString& Text);
    // A read of stdin: Caption "Query for Python", Prompt "Enter text". nullopt when cancelled, which
    // the script sees as end of input (input() raises EOFError).
    virtual std::optional<QString> InputQuery(const QString& Caption, const QString& Prompt);
    // spam.AddNode / spam.AddSubNode with exactly four str arguments; other arguments never get here.
    virtual void AddNode(const QString& Caption, const QString& Symbol, const QString& Pinyin,
                         const QString& Meaning);
    virtual void AddSubNode(const QString& Caption, const QString& Symbol, const QString& Pinyin,
                            const QString& Meaning);
    // spam.NodeMoveUp (its arguments are not examined).
    virtual void NodeMoveUp();
    // spam.ShowProgress(text, percent): the scripts' first-run cache build reports its progress.
    virtual void ShowProgress(const QString& Text, int Percent);
};

struct TScriptHostOptions {
    // The program's folder: scripts, Libs/ and runtime.dll are found here. Empty: folder of
    // /proc/self/exe.
    std::filesystem::path ProgramFolder;
    // The program name given to the interpreter. Empty: /proc/self/exe.
    std::string ProgramPath;
    TScriptSettings Scripts;
};

// The interpreter, alive from construction to Finalize() (or destruction). One per process: a second
// construction raises EScriptError. Not copyable.
//
// What the scripts see:
//   spam.foo(*args)                 message box with repr(args); returns None
//   spam.CreateComponent(ComponentClass, Owner)  a new component of a registered class ("TAALabel"
//                                   is registered by the host; the window adds its own, e.g.
//                                   "TfrmGlyphora"); owned by Owner's object when that can own it,
//                                   else by the host until Finalize
//   spam.ShowProgress(text, percent)
//   spam.AddNode/AddSubNode(caption, symbol, pinyin, meaning), spam.NodeMoveUp()  after
//                                   RegisterTreeFunctions; AddNode/AddSubNode with anything but exactly
//                                   four str arguments do nothing and return None (no exception)
//   spam.MainForm                   after SetMainForm: the window by reference. Attributes: a
//                                   descendant QObject (widget, action...) by objectName, else a
//                                   property of the window.
//   components                      a label (TAALabel): its property table by dotted path
//                                   (AALabel1.Effect.FontEffect.Shadow.Blur = 30, .Font.Name, .Caption)
//                                   and the methods Paint() and SaveToFile(path). Other components:
//                                   Caption, Text, Checked, Down, Value, Visible, Enabled, Hint,
//                                   Width, Height, Left, Top, ItemIndex, Color mapped onto the Qt
//                                   properties, then any Qt property by its own name. Writes go through
//                                   the property's setter, so the control's change signals fire.
//                                   Unknown name: AttributeError naming component and attribute.
//   __main__.FontManager            a host variable (attribute Value, None) until the scripts bind
//                                   their font manager to the name
//   sys.stdout / sys.stderr         the console; sys.stdin reads call InputQuery
class TScriptHost {
public:
    explicit TScriptHost(TScriptHostEvents& Events, TScriptHostOptions Options = TScriptHostOptions());
    ~TScriptHost();
    TScriptHost(const TScriptHost&) = delete;
    TScriptHost& operator=(const TScriptHost&) = delete;

    // The running host, or nullptr.
    static TScriptHost* Instance();
    bool IsRunning() const { return FRunning; }
    const std::filesystem::path& ProgramFolder() const { return FOptions.ProgramFolder; }
    TScriptHostEvents& Events() const { return FEvents; }

    // --- start-up primitives -------------------------------------------------------------------
    // Stores the window in spam as MainForm (by reference: the script object never frees it).
    void SetMainForm(QObject& Window);
    // The text of script Name from the program folder (see ::LoadScript).
    std::string LoadScript(const std::string& Name) const;
    // Registers spam.AddNode, spam.AddSubNode, spam.NodeMoveUp.
    void RegisterTreeFunctions();
    // Looks the twenty names up in __main__, in table order; a missing name gives an empty reference.
    void BindScriptFunctions();

    // A factory for spam.CreateComponent. Owner is the wrapped owner's object or nullptr.
    using TComponentFactory = std::function<std::unique_ptr<QObject>(QObject* Owner)>;
    void RegisterComponentClass(const std::string& ClassName, TComponentFactory Factory);

    // After BindScriptFunctions: throws EScriptFileError ("The script \"gui\" is damaged: it lacks
    // LoadSymFile, GuiFini") when Script left any of the functions the host calls undefined, as a
    // truncated copy that still compiles does.
    void RequireScriptFunctions(const std::string& Script) const;

    // --- calls into the scripts ----------------------------------------------------------------
    bool HasFunction(TScriptFunction Function) const;
    // Calls a bound script function: Integer -1 without calling anything when the scripts do not
    // define it; None → Integer 0; otherwise the converted result.
    TScriptValue Call(TScriptFunction Function, const std::vector<TScriptArg>& Args = {});
    // Statements (one or more lines) in __main__; an expression statement alone shows nothing.
    // FileName names the code in tracebacks.
    void ExecStatements(const std::string& Text, const std::string& FileName = "<string>");
    // An expression in __main__, as an object or converted to text (str as it is, numbers in
    // decimal...).
    TScriptObject EvalObject(const std::string& Expression);
    std::string EvalText(const std::string& Expression);
    TScriptObject Import(const std::string& ModuleName);
    // __main__.FontManager; when the name still denotes the host variable, its Value.
    TScriptObject FontManager();

    // The console line builder behind stdout/stderr (the lines go to Events().ConsoleLine).
    TConsoleSink& Console() { return FConsole; }

    // --- shutdown ------------------------------------------------------------------------------
    // GuiFini (its errors go to the console only), the script functions released in the fixed order,
    // every other script object still referenced, then the interpreter. Idempotent; never throws.
    void Finalize() noexcept;

    // For spam.CreateComponent: a component of a registered class, owned by Owner when it can be (a
    // widget for a widget, an object for an object), else by the host until Finalize.
    QObject* CreateComponentForScripts(const std::string& ClassName, QObject* Owner);

private:
    void StartInterpreter();
    void InstallScriptCompiler(const std::string& LibsFolder);
    void InstallStandardStreams();

    TScriptHostEvents& FEvents;
    TScriptHostOptions FOptions;
    TConsoleSink FConsole;
    bool FRunning = false;
    TScriptObject FMain;           // the __main__ module
    TScriptObject FSpam;           // the spam module
    TScriptObject FFontManagerVar; // the host variable first bound to FontManager
    TScriptObject FFunctions[sfCount];
    bool FFunctionsBound = false;
    std::map<std::string, TComponentFactory> FFactories;
    std::vector<std::unique_ptr<QObject>> FOwnedComponents;
};
